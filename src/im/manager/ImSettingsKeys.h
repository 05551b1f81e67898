#pragma once

// Keys of the settings store that the IM manager reads and writes, and the
// items it keeps in the keychain.
namespace ImSettingsKeys {

// --- application scope
inline constexpr const char* kNewMsgNotify = "NewMsgNotify";
inline constexpr const char* kAutoLogin = "AutoLogin";
inline constexpr const char* kClearCacheCheck = "kClearCacheCheck";
inline constexpr const char* kLastUserId = "kLastUserId";
inline constexpr const char* kGetSingleHistoryMsgError = "kGetSingleHistoryMsgError";
inline constexpr const char* kTokenSaved = "tokenSaved";
inline constexpr const char* kCollectionCacheKey = "kCollectionCacheKey";
inline constexpr const char* kChatColorInfo = "kChatColorInfo";
inline constexpr const char* kReadMarkClearMsg = "ReadMarkClearMsg";
inline constexpr const char* kFixBuddyError000 = "fixBuddyError000";
inline constexpr const char* kClearUserDescInfo = "clearUserDescInfo";

// --- per-user scope
inline constexpr const char* kStickJidDic = "kStickJidDic";
inline constexpr const char* kNotReadMsgCount = "kNotReadMsgCount";
inline constexpr const char* kNotReadGroupMsgCount = "kNotReadGroupMsgCount";
inline constexpr const char* kNotReadPublicNumberMsgCount = "kNotReadPublicNumberMsgCount";
inline constexpr const char* kUserBigHeaderDic = "kUserBigHeaderDic";
inline constexpr const char* kNotSendTextDic = "kNotSendTextDic";
inline constexpr const char* kClinetConfigDic = "kClinetConfigDic";
inline constexpr const char* kClinetConfigVersion = "kClinetConfigVersion";
inline constexpr const char* kChatIdInfoDic = "kChatIdInfoDic";
inline constexpr const char* kLastUpdateServiceConfig = "kLastUpdateServiceConfig";

// --- plain user default (outside the settings store's scopes)
inline constexpr const char* kSyncUsernameForKeychain = "sync_username_for_keychain";

// --- keychain items (service: the application's keychain service)
inline constexpr const char* kKeychainPassword = "kLastPassword";

}  // namespace ImSettingsKeys
