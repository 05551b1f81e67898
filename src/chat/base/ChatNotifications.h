#pragma once

// The notifications the chat screens and their cells pass among themselves
// (the IM manager's are ImNotifications, the cells' own are on
// ZarvoMsgBaloonBaseCell).
namespace ChatNotifications {

// Posted by the chat screen about once a second while a voice plays (object
// none); user info {kNotifyPlayVoiceTimeTime: seconds played (number),
// kNotifyPlayVoiceTimeMsgId: the playing message's id}.
inline constexpr const char* kNotifyPlayProcess = "kNotifyPlayProcess";
inline constexpr const char* kNotifyPlayVoiceTimeTime = "kNotifyPlayVoiceTimeTime";
inline constexpr const char* kNotifyPlayVoiceTimeMsgId = "kNotifyPlayVoiceTimeMsgId";
// Posted by the chat screen as a voice downloads (object none); user info
// {kNotifyDownloadProgressProgress: 0 to 1, kNotifyDownloadProgressMsgId}.
inline constexpr const char* kNotifyDownloadProgress = "kNotifyDownloadProgress";
inline constexpr const char* kNotifyDownloadProgressProgress = "kNotifyDownloadProgressProgress";
inline constexpr const char* kNotifyDownloadProgressMsgId = "kNotifyDownloadProgressMsgId";
// Posted by the burn-after-read viewer when it closes (sender: the Message,
// user info {"message": its fields}).
inline constexpr const char* kBurnAfterReadMsgDestruction = "kBurnAfterReadMsgDestruction";

}  // namespace ChatNotifications
