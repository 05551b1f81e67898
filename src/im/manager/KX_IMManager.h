#pragma once
#include "im/manager/ImExtensionHooks.h"
#include "im/model/Message.h"
#include "im/platform/ImApplication.h"
#include "im/platform/MessageTypeRegistry.h"
#include "im/service/ImServiceAddresses.h"
#include "im/service/ImServiceContext.h"

#include "base/Clock.h"
#include "base/DispatchQueue.h"
#include "base/HttpClient.h"
#include "base/Notification.h"
#include "base/NotificationCenter.h"
#include "base/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class IMDataManager;
class ImGraphics;
class KX_NavConfigManager;
class XmppChatRoom;
class XmppImManager;
class ZarvoUserCacheManager;
struct XmppEventPayload;

// The owner of the signed-in session: it logs in and out through the XMPP
// layer, turns the layer's numbered events into stored messages, conversation
// rows, unread counts and named notifications (ImNotifications) for the
// screens, and offers the screens one operation for each thing they do.
//
// One object per process (sharedInstance); tests and tools make their own
// with create(). Its operations are defined across several sources by
// concern, as the comments below name them:
//   KX_IMManager.cpp               creation, work state, switches, account, caches
//   KX_IMManagerMySelfStatus.cpp   presence and reconnect forwarders
//   KX_IMManagerCommon.cpp         HTTP roots, client configuration, client address, sign-up
//   KX_IMManagerLogin.cpp          login, logout, the store, the post-login sync
//   KX_IMManagerLoginEvents.cpp    the login events (10, 201, 202, 235)
//   KX_IMManagerRegisterEvent.cpp  the event table and the small handlers, sounds
//   KX_IMManagerReceive.cpp        incoming one-to-one messages and notices
//   KX_IMManagerShake.cpp          the window shake
//   KX_IMManagerMessage.cpp        storing and creating messages
//   KX_IMManagerSend.cpp           sending, receipts, read marks, version check
//   KX_IMManagerShareLocation.cpp  live location sharing
//   KX_IMManagerUnread.cpp         unread counts and the badge
//   KX_IMManagerSession.cpp        conversation rows, pins, mentions, time rows
//   KX_IMManagerUsageEvents.cpp    usage events
//   KX_IMManagerQueries.cpp        local queries
//   KX_IMManagerChatId.cpp         customer-service chat ids
//   KX_IMManagerFriends.cpp        friend list
//   KX_IMManagerGroupMessages.cpp  incoming group messages, mentions, the group sound
//   KX_IMManagerFile.cpp           file messages and sending what an upload completed
//   KX_IMManagerGroup.cpp          group operations, the room list
//   KX_IMManagerGroupPrivate.cpp   the group head image, group history calls
//   KX_IMManagerGroupEvents.cpp    room events and the room card notification
//   KX_IMManagerPublicNumber.cpp   public-account messages and unread counts
//   KX_IMManagerPublicNumberCards.cpp  public-account cards, following, search
//   after login (the sync steps, cards, friends, organisation tree):
//   KX_IMManagerLocalQueries.cpp, KX_IMManagerPaging.cpp, KX_IMManagerHistory.cpp,
//   KX_IMManagerGroupHistory.cpp, KX_IMManagerReadState.cpp,
//   KX_IMManagerCloudSettings.cpp, KX_IMManagerPresence.cpp,
//   KX_IMManagerPushToken.cpp, KX_IMManagerRosterCache.cpp,
//   KX_IMManagerOrganization.cpp, KX_IMManagerVCard.cpp, KX_IMManagerProfile.cpp,
//   KX_IMManagerFriendRequests.cpp, KX_IMManagerSyncHooks.cpp
// Operations of extensions not in this library yet are reached through
// hooks() (ImExtensionHooks).
//
// Threads: the XMPP layer delivers every event on the main queue; handlers
// move their work to the manager's serial queues and announce results on the
// main queue. Every in-memory cache is guarded by one lock of the manager.
class KX_IMManager : public std::enable_shared_from_this<KX_IMManager> {
public:
    // What the manager works with. Anything left empty takes the process's
    // shared one.
    struct Dependencies {
        std::shared_ptr<XmppImManager> xmpp;
        base::ClockPtr clock;
        ZarvoUserCacheManager* settings = nullptr;
        KX_NavConfigManager* navConfig = nullptr;
        base::HttpClient* http = nullptr;
        std::shared_ptr<ImApplication> application;           // default: HeadlessApplication
        std::shared_ptr<const MessageTypeRegistry> messageTypes;  // default: no type has a cell
        ImServiceAddresses addresses = ImServiceAddresses::defaults();
        std::string appVersion;                               // default: the build's version
        std::shared_ptr<ImGraphics> graphics;                 // default: QtImGraphics
        // User names of the service's review accounts (a client setting; none
        // built in): while one is signed in, the public-account calls are
        // skipped.
        std::vector<std::string> reservedAccounts;
    };

    // Work states.
    enum WorkState : int32_t {
        kDisconnected = 0,
        kConnecting = 1,
        kSyncing = 2,
        kReady = 3,
        kNoNetwork = 4,
    };

    // Serial queues.
    static constexpr const char* kUpdateChatCardQueue = "_update_chat_card";
    static constexpr const char* kLoginComplateQueue = "loginComplateQueue";
    static constexpr const char* kUpdateGroupMemberInfoQueue = "Update Group Member Info Queue";
    static constexpr const char* kLoadUserStateQueue = "Load User State";
    static constexpr const char* kReceiveMsgQueue = "Receive Msg";
    static constexpr const char* kLoadUserHeaderQueue = "Load User Header";
    static constexpr const char* kSendLogQueue = "sendLogQueue";
    // Outgoing stanzas whose write a caller on the main queue would otherwise
    // wait for.
    static constexpr const char* kSendMsgQueue = "Send Msg";
    // History pages fetched for the paging (made on first use).
    static constexpr const char* kLoadHistoryQueue = "Load History";

    // The conversation of system notices.
    static constexpr const char* kSystemMessageJid = "SystemMessage";

    // The process's manager, made at the first call with the dependencies
    // given to configureShared (the defaults when none were given).
    static std::shared_ptr<KX_IMManager> sharedInstance();
    // What the process's manager will be made with: the application installs
    // its own at start-up. Throws std::logic_error once sharedInstance() has
    // been called, since the manager would not see them.
    static void configureShared(Dependencies deps);
    // A manager of its own, started (initManager has run).
    static std::shared_ptr<KX_IMManager> create(Dependencies deps);
    ~KX_IMManager();
    KX_IMManager(const KX_IMManager&) = delete;
    KX_IMManager& operator=(const KX_IMManager&) = delete;

    // Unbinds the manager from the XMPP layer and the notification centre
    // and lets its queues finish (tests and tools that make several).
    void shutdown();

    // ---- creation, work state and switches (KX_IMManager.cpp) -------------
    void initManager();
    int32_t appWorkState() const { return appWorkState_.load(); }
    // Any queue; "kAppWorkStateChange" follows on the main queue on a change.
    void setAppWorkState(int32_t state);
    int32_t getServerTimeDiff() const { return serverTimeDiff_.load(); }
    bool isNewMsgNotify();
    void setNewMsgNotify(bool on);
    bool isAutoLogin();
    void setAutoLogin(bool on);
    void setCurrentSessionUserId(const std::optional<std::string>& jid);
    std::optional<std::string> currentSessionUserId() const;
    // PLAIN, RSA and legacy logins over a stream without TLS (off by default;
    // DIGEST-MD5 is always allowed).
    void setAllowUnencryptedLogin(bool allow);
    bool allowUnencryptedLogin() const { return allowUnencryptedLogin_.load(); }

    // ---- account and session accessors (KX_IMManager.cpp) ------------------
    std::optional<std::string> getLastUserName();
    std::optional<std::string> getLastPassword();
    std::string getLastJid();
    std::string getDomain();
    std::string getAppVersion() const { return appVersion_; }
    bool hasGroupList() const { return true; }
    std::string remoteKey();
    std::string myRemotelogginKey() { return remoteKey(); }
    void setRemoteKey(const std::string& key);
    // The key asked afresh of the XMPP layer, and stored.
    std::string updateRemoteLoginKey();
    std::string getName();
    bool isBackgroupLogin() const { return isBackgroundLogin_.load(); }
    void updateLastMsgTime();
    int64_t lastMsgTime() const { return lastMsgTime_.load(); }
    void clearLogginUser();
    void sendNoPush();
    bool isIPad() const { return isIPad_.load(); }
    void setIsIPad(bool on) { isIPad_.store(on); }
    bool isMerchant() const { return isMerchant_.load(); }
    void setIsMerchant(bool on) { isMerchant_.store(on); }
    bool isPirunManager() const { return isPirunManager_.load(); }
    void setIsPirunManager(bool on) { isPirunManager_.store(on); }
    ImImagePtr defaultHeaderImage();
    void setDefaultHeaderImage(ImImagePtr image);
    ImImagePtr groupDefaultImage() const;
    // The signed-in agent's display name for customers.
    std::string webName() const;
    void setWebName(const std::string& name);
    // The device clock minus the server-time difference, whole seconds.
    int64_t correctedNow() const;

    // ---- cache clearing (KX_IMManager.cpp) -------------------------------
    void checkClearCache();
    void clearcache();
    void initGroupDefaultImage();
    // The nine 40-point tiles of the 122-point group image.
    static std::vector<ImApplication::Rect> groupDefaultImageTiles();

    // ---- presence and reconnect (KX_IMManagerMySelfStatus.cpp) -------------
    void goOnline();
    void goAway();
    void goDnd();
    void goOffline();
    void activeReconnect();
    void deactiveReconnect();
    void synchServerTime();

    // ---- HTTP roots, client configuration, sign-up (KX_IMManagerCommon.cpp)
    void updateNavigationConfig();
    std::string httpRootHost() const;
    std::string innerFileHost() const;
    ImServiceAddresses serviceAddresses() const;
    // Points the manager at another service (the shared manager, made with
    // the production addresses, in the application's tests).
    void setServiceAddresses(ImServiceAddresses addresses);
    void initClientConfig();
    base::Value clinetConfigDic() const;
    std::optional<std::string> redPackageUrlHost() const;
    std::optional<std::string> aaCollectionUrlHost() const;
    std::optional<std::string> redPackageBalanceUrl() const;
    std::optional<std::string> myRedpackageUrl() const;
    std::string getClientIp();
    base::Value pirunRegisterWithNickName(const std::optional<std::string>& nickName,
                                          const std::optional<std::string>& password,
                                          const std::optional<std::string>& mobile,
                                          const std::optional<std::string>& deviceName,
                                          const std::optional<std::string>& userMac,
                                          const std::optional<std::string>& vcode);
    base::Value pirunSendVcodeWithMobile(const std::optional<std::string>& mobile);
    base::Value pirunResetpwdWithMobile(const std::optional<std::string>& mobile,
                                        const std::optional<std::string>& userMac,
                                        const std::optional<std::string>& vcode,
                                        const std::optional<std::string>& password);
    base::Value pirunRetrievepwdWithMobile(const std::optional<std::string>& mobile,
                                           const std::optional<std::string>& userMac);
    // A form body from a dictionary, values percent-encoded.
    static std::string getFormStringByDiction(const base::Value& dictionary);

    // ---- login, logout and session start (KX_IMManagerLogin.cpp) -----------
    void saveUserInfoWithName(const std::string& name, const std::string& password);
    void registerWithUserName(const std::string& name, const std::string& password);
    void loginWithUserName(const std::string& name, const std::string& password);
    bool isLogin() const { return isLogin_.load(); }
    void relogin();
    bool forgelogin();
    void quitLogin();
    void resetIP(const std::string& host, int32_t port, const std::string& domain,
                 const std::string& httpServer, const std::string& fileServer);
    // The customer-service login ticket request; the reply, or null.
    base::Value PirunLoginWithUserId(const std::string& userId, const std::string& rsaPassword,
                                     const std::string& type);
    void initDB();
    bool addSkipBackupAttributeToItemAtURL(const std::string& path);
    void loginComplate();
    // Documents/<own jid> and the folders the first sync makes in it.
    std::string accountFolder();
    std::string imageCachePath() const;
    std::string downLoadFile() const;
    std::string groupHeaderImageCachePath() const;
    std::string configPath() const;

    // ---- the login events (KX_IMManagerLoginEvents.cpp) ---------------------
    void beenConnected();
    void loginFaild(const base::Value& payload);
    void registerComplate();
    void registerFaild();
    void configForRemoteKeyAndSystemTime(const base::Value& payload);
    // Replaces the service's login cookies of the last login ("_u" and "_k"
    // in the HTTP client and the web pages) with these; an empty value sets
    // none. Main thread.
    void replaceWebCookies(const std::string& user, const std::string& key);

    // ---- event table and small handlers (KX_IMManagerRegisterEvent.cpp) ----
    void registerEvent();
    void onTyping(const base::Value& payload);
    // A revoke runs on "Receive Msg" after the messages received before it;
    // one whose message is not stored yet is kept until it arrives (live or
    // through a history sync). Only the message's sender, its room nick for
    // a group, or my own account may revoke.
    void onRevoke(const base::Value& payload);
    // How many revokes wait for their messages at most (the oldest go first).
    static constexpr size_t kPendingRevokeLimit = 10000;
    size_t pendingRevokeCount() const;
    void onReadState(const base::Value& payload);
    void onTransferChat(const base::Value& payload);
    void receiveTransferChat(const base::Value& payload);
    void onMessageSendSuccess(const base::Value& object);
    void onMessageSendFaild(const base::Value& object);
    void xmppStackConnectedTimesNotify(const base::Value& object);
    void playSound();
    void playHongBaoSound();

    // ---- incoming one-to-one messages (KX_IMManagerReceive.cpp) -------------
    void receiveMsg(const base::Value& payload);
    void receiveImage(const base::Value& payload);
    void receiveFile(const base::Value& payload);
    void receiveShock(const base::Value& payload);
    void receiveSystemMsg(const base::Value& payload);
    void receivePirunNoteMsg(const base::Value& payload);
    void receivePirunEndMsg(const base::Value& payload);

    // ---- window shake (KX_IMManagerShake.cpp) --------------------------------
    void shockWindow(int32_t step);
    void shockWindow() { shockWindow(0); }
    MessagePtr sendShockToUserId(const std::string& jid);
    MessagePtr sendGroupShockToGroupId(const std::string& groupJid);

    // ---- storing and creating (KX_IMManagerMessage.cpp) -----------------------
    // Whether the message is in the store now (false: no store, or the write
    // failed and was rolled back).
    bool saveMsg(const Message& message, const std::string& jid);
    // An incoming message into the store ("Receive Msg"): a revoke kept for
    // it is applied first, a failed write is tried again; false when it
    // could not be stored (it is then not announced).
    bool storeIncoming(Message& message, const std::string& jid);
    static constexpr int kIncomingStoreAttempts = 3;
    void updateMsg(const Message& message, const std::string& jid);
    void deleteMsg(const Message& message, const std::string& jid);
    MessagePtr createMessageWithMsg(const std::string& text,
                                    const std::optional<std::string>& extendInfo,
                                    const std::string& userId, int32_t userType, int32_t msgType);
    MessagePtr createImageDefaultMessageToUserId(const std::string& text, const std::string& jid);
    MessagePtr createImageDefaultMessageToGroupId(const std::string& text, const std::string& groupJid);

    // ---- sending (KX_IMManagerSend.cpp) ---------------------------------------
    // The senders that wait for the stanza's write do so on the caller's
    // queue, except on the main queue: there the write (and what follows it)
    // goes to the "Send Msg" queue, in call order, and the message comes back
    // at once.
    MessagePtr sendMessageToUserId(const MessagePtr& message, const std::string& jid);
    MessagePtr sendMessageWithInfoToUserIdWihtMsgType(const std::string& text, const std::string& info,
                                                      const std::string& jid, int32_t msgType);
    MessagePtr sendImageMessageToUserId(const MessagePtr& message, const std::string& jid);
    MessagePtr sendImageMessageToGroupId(const MessagePtr& message, const std::string& groupJid);
    MessagePtr sendMessageToGroupId(const std::string& text, const std::string& groupJid);
    MessagePtr sendMessageWithInfoToGroupIdWihtMsgType(const std::string& text, const std::string& info,
                                                       const std::string& groupJid, int32_t msgType);
    MessagePtr sendMessageWithInfoToGroupIdWihtMsgTypeWithMsgId(const std::string& text,
                                                                const std::string& info,
                                                                const std::string& groupJid,
                                                                int32_t msgType,
                                                                const std::string& msgId);
    MessagePtr sendVoiceUrl(const std::string& url, const std::string& voiceName, int32_t seconds,
                            const std::string& jid);
    MessagePtr sendGroupVoiceUrl(const std::string& url, const std::string& voiceName, int32_t seconds,
                                 const std::string& groupJid);
    void sendFileJsonToUserIdWithMsgId(const std::string& json, const std::string& jid,
                                       const std::string& msgId);
    void sendFileJsonToGroupIdWihtMsgId(const std::string& json, const std::string& groupJid,
                                        const std::string& msgId);
    MessagePtr sendShareLocationMessage(const std::string& text, const std::string& info,
                                        const std::string& jid, int32_t msgType);
    void sendTypingToUserId(const std::string& jid);
    void revokeMessageWithMessageId(const std::string& msgId, const std::string& text,
                                    const std::string& jid);
    void revokeGroupMessageWithMessageId(const std::string& msgId, const std::string& text,
                                         const std::string& groupJid);
    bool sendReplyMessageId(const std::string& replyMsgId, const std::string& replyUser,
                            const std::string& msgId, const std::string& text,
                            const std::string& groupJid);
    bool sendReadStateWithMessagesIdArray(const std::vector<MessagePtr>& messages,
                                          const std::string& jid);
    bool sendReadstateWithGroupLastMessageTime(int64_t seconds, const std::string& groupJid);
    base::Value checkVersion(int64_t version);
    // {"HttpUrl": url, "FileName": name, "Seconds": n} with a blank after
    // each comma, the texts escaped as JSON.
    static std::string voiceBody(const std::string& url, const std::string& voiceName, int32_t seconds);

    // ---- live location sharing (KX_IMManagerShareLocation.cpp) --------------
    MessagePtr beginShareLocationToUserId(const std::string& jid, const std::string& shareId);
    MessagePtr beginShareLocationToGroupId(const std::string& groupJid, const std::string& shareId);
    bool joinShareLocationToUsers(const std::vector<std::string>& users, const std::string& shareId);
    bool sendMyLocationToUsers(const std::vector<std::string>& users, const std::string& locationInfo,
                               const std::string& shareId);
    bool quitShareLocationToUsers(const std::vector<std::string>& users, const std::string& shareId);
    std::optional<std::string> getShareLocationIdByJid(const std::string& jid) const;
    std::optional<std::string> getShareLocationFromIdByShareLocationId(const std::string& shareId) const;
    std::optional<std::vector<std::string>> getShareLocationUsersByShareLocationId(
        const std::string& shareId) const;

    // ---- unread counts and the badge (KX_IMManagerUnread.cpp) ----------------
    void updateNotReadCountCacheByJid(const std::string& jid);
    int64_t getNotReadMsgCountByJid(const std::optional<std::string>& jid);
    int64_t getNotReadMsgCountByGroupId(const std::optional<std::string>& groupJid) {
        return getNotReadMsgCountByJid(groupJid);
    }
    base::Value getNotReadMsg() const;
    void updateAppNotReaderCount();
    int64_t getAppNotReaderCount();
    int32_t getExploreNotReaderCount();
    std::string thirdpartKeywithValue(int64_t t);
    void clearNotReadMsgByJid(const std::string& jid);
    void clearNotReadMsgByGroupId(const std::string& groupJid);
    void clearSystemMsgNotReadWithJid(const std::string& jid);
    void clearAllNoRead();

    // ---- conversation rows, pins, mentions, time rows (KX_IMManagerSession.cpp)
    void setStickWithJid(const std::string& jid, int32_t chatType);
    void removeStickWithJid(const std::string& jid, int32_t chatType);
    bool isStickWithJid(const std::string& jid) const;
    void addAtALLByJid(const std::string& groupJid, const std::string& msgId, const std::string& text,
                       const std::string& nickName);
    void removeAtAllByJid(const std::string& groupJid);
    base::Value getAtAllInfoByJid(const std::string& groupJid) const;
    void addAtMeByJid(const std::string& groupJid, const std::string& nickName);
    void removeAtMeByJid(const std::string& groupJid);
    base::Value getHasAtMeByJid(const std::string& groupJid) const;
    void checkMsgaTimeWithJid(const std::string& jid, int64_t date, bool group);
    void openChatSessionByUserId(const std::string& jid, const std::string& name);
    void openGroupSessionByGroupId(const std::string& groupJid, const std::string& name);
    void addSessionByType(int32_t chatType, const std::string& jid,
                          const std::optional<std::string>& msgId, int64_t time);
    base::Value getMemberMessageList() const;
    // "Time Zoriz <UTC date>" for a time row stamped at `date`.
    static std::string timeRowId(int64_t date);
    // A group's conversation: its jid is a room at the "conference." host.
    static bool isGroupConversation(const std::string& jid);

    // ---- usage events (KX_IMManagerUsageEvents.cpp) --------------------------
    base::Value addLogEventWithDescription(const std::string& description, int32_t eventId,
                                           int32_t eventType, const base::Value& eventValue);
    base::Value addDevLogEventWithDescription(const std::string& description, int32_t eventId,
                                              int32_t eventType, const base::Value& eventValue);
    void sendLogHttpWithEvents(const base::Value& events);
    void sendDevLogHttpWithEvents(const base::Value& events);
    // The pending events, taken out of the list (which is left empty).
    base::Value takeLogEvents();
    base::Value logEvents() const;

    // ---- local queries (KX_IMManagerQueries.cpp) ----------------------------
    base::Value getUserInfoByUserId(const std::string& jid);
    // A message from a row of the store ("MsgId", "From", "To", "Content",
    // "Platform", "MsgType", "MsgState", "MsgDirection", "MsgDateTime").
    static MessagePtr messageFromStoreRow(const base::Value& row);

    // ---- customer-service chat ids (KX_IMManagerChatId.cpp) ------------------
    void saveChatId(const std::string& chatId, const std::string& jid);
    std::optional<std::string> getChatIdByUserId(const std::string& jid) const;

    // ---- friends (KX_IMManagerFriends.cpp) -------------------------------------
    // Nothing when the request failed (never an empty list in its place).
    std::optional<std::string> getFriendsJsonWithVersion(int32_t version);
    // Nothing when the request failed (never 0 in its place).
    std::optional<int32_t> getReceiveMsgLimitWithXmppId(const std::string& jid);
    void updateFriendList();

    // ---- incoming group messages (KX_IMManagerGroupMessages.cpp) -------------
    void receiveGroupMsg(const base::Value& payload);
    void receiveGroupImage(const base::Value& payload);
    void receiveGroupFile(const base::Value& payload);
    void receiveGroupShock(const base::Value& payload);
    // 0 when the nick is my own room nick (my user name), else 1.
    int32_t getGroupMsgDirectionWithNickName(const std::string& nickName);
    // Seconds a group's new-message sound waits for the next message.
    static constexpr double kGroupSoundDelay = 0.1;

    // ---- live location stanzas (KX_IMManagerShareLocation.cpp) ---------------
    void receiveShareLocationMsg(const base::Value& payload);

    // ---- file messages (KX_IMManagerFile.cpp) ----------------------------------
    // The JSON body of a file message, to a group when the jid's domain
    // begins with "conference", else to a user.
    void sendFile(const std::string& json, const std::string& jid, const std::string& msgId);
    // Sends a message whose file an upload stored: to a public account with
    // `publicText` as its body when `toPublicNumber`, else as a chat or group
    // message (stored first). `done`, on the main queue, hears whether the
    // stanza was written.
    void sendUploadedMessage(const MessagePtr& message, const std::string& jid, bool toPublicNumber,
                             const std::string& publicText, std::function<void(bool written)> done);
    // What the file transfers and the service calls get of this manager (its
    // HTTP client, account, file root, download folder, addresses, clock,
    // pictures, settings and sendUploadedMessage), holding it weakly: made
    // with the manager (KX_IMManagerServiceContext.cpp).
    std::shared_ptr<const ImServiceContext> serviceContext() const { return serviceContext_; }

    // ---- group operations (KX_IMManagerGroup.cpp) --------------------------------
    using RoomPtr = std::shared_ptr<XmppChatRoom>;
    using GroupCompletion = std::function<void(bool success, RoomPtr room)>;
    void createGroupByGroupName(const std::string& roomName, const std::string& myNickName,
                                const std::vector<std::string>& members, const base::Value& setting,
                                const std::string& desc, const std::string& groupNickName,
                                GroupCompletion completion);
    static base::Value defaultGroupSetting();
    void joinGroupWithBuddies(const std::string& groupId, const std::string& groupName,
                              const std::vector<std::string>& members, std::function<void()> callback);
    bool joinGroupId(const std::string& groupId, const std::optional<std::string>& nickName);
    bool joinGroupId(const std::string& groupId, const std::optional<std::string>& nickName,
                     const std::optional<std::string>& password);
    bool quitGroupId(const std::string& groupId);
    bool inviteMember(const base::Value& members, const std::string& groupId);
    bool setMucVcardForGroupId(const std::string& groupId, const std::string& nickName, const std::string& title,
                               const std::string& desc, const std::string& headerSrc);
    base::Value getGroupCardByGroupId(const std::string& groupId);
    bool updateGroupCardByGroupId(const std::string& groupId);
    void updateMyGroupListCards(const std::vector<std::string>& groupIds);
    base::Value getMyGroupList();
    // The composed head image, else the stored file, else the default one.
    ImImagePtr getGroupImageByGroupId(const std::string& groupId);
    bool isGroupOwner(const std::string& groupId);
    std::string getGroupNickNameByGroupId(const std::string& groupId);
    bool hasGroup(const std::string& groupId);
    bool needGroupPassword(const std::string& groupId);
    void addGroupMemberChange(const std::string& groupId);
    void removeGroupMemberChange(const std::string& groupId);
    bool isGroupMemberChangeByGroupId(const std::string& groupId) const;
    RoomPtr chatroomWithGroupId(const std::string& groupId) const;
    bool updateGroupTopic(const std::string& topic, const std::string& groupId);
    // Rebuilds the room list from the rooms the XMPP layer knows.
    void updateChatRoomList();

    // ---- group head image and history calls (KX_IMManagerGroupPrivate.cpp) ----
    // Composes the group's head image on "getGroupImageByGroupId"; then
    // "kGroupHeaderImageUpdate".
    void updateGroupImageByGroupId(const std::string& groupId);
    // One page of history as the service sends it, or null.
    base::Value userChatlogWithFrom(const std::string& from, const std::string& to, int64_t version, int32_t count,
                                    int32_t direction);
    base::Value grouplogWithGroupName(const std::optional<std::string>& groupName, int64_t version, int32_t count,
                                      int32_t direction);
    static constexpr const char* kGroupImageQueue = "getGroupImageByGroupId";

    // ---- room events (KX_IMManagerGroupEvents.cpp) ------------------------------
    void onUserPresenceChange(const base::Value& payload);
    void onNewGroup(const XmppEventPayload& payload);
    void onJoinChatRoom(const XmppEventPayload& payload);
    void onLeaveChatRoom(const XmppEventPayload& payload);
    void onMyJoinChatRoom(const XmppEventPayload& payload);
    void onMyLeaveChatRoom(const XmppEventPayload& payload);
    void onChatRoomFaild(const XmppEventPayload& payload);
    void onInviteChatRoom(const XmppEventPayload& payload);
    void onChatRoomTopicChange(const XmppEventPayload& payload);
    void onChatRoomDestroy(const XmppEventPayload& payload);
    void onChatRoomRemoveMember(const XmppEventPayload& payload);
    void onChatRoomResgisterDelUser(const XmppEventPayload& payload);
    void onChatRoomResgisterInviteUser(const XmppEventPayload& payload);
    void userMucList(const base::Value& payload);
    // The room card notification: its object is the room, its user info the
    // changed card (or nothing).
    void groupCardUpdate(const RoomPtr& room, const base::Value& card);
    base::Value getUserInfoByGroupName(const std::string& text);

    // ---- public-account messages (KX_IMManagerPublicNumber.cpp) ---------------
    void receivePublicNumberMsg(const base::Value& payload);
    MessagePtr createPublicNumberMessageWithMsg(const std::string& text, const std::string& extendInfo,
                                                const std::string& publicNumberJid, int32_t msgType);
    // Blocks until the server's receipt came or its wait ended.
    MessagePtr sendMessageToPublicNumberId(const std::string& text, const std::string& publicNumberJid,
                                           const std::string& msgId, int32_t msgType);
    void checkPNMsgTimeWithJid(const std::string& jid, int64_t date);
    std::vector<MessagePtr> getPublicNumberMsgListById(const std::string& jid, int32_t limit, int32_t offset);
    int32_t getNotReaderMsgCountByPublicNumberId(const std::string& jid) const;
    void setNotReaderMsgCountForPublicNumberId(int32_t count, const std::string& jid);
    void clearNotReadMsgByPublicNumberId(const std::string& jid);

    // ---- public-account cards (KX_IMManagerPublicNumberCards.cpp) ---------------
    bool focusOnPublicNumberId(const std::optional<std::string>& publicNumberId);
    bool cancelFocusOnPublicNumberId(const std::string& publicNumberId);
    void updatePublicNumberList();
    void updateAllPublicNumberCard();
    // The cards of the reply (stored when `needUpdate`), or null.
    base::Value updatePublicNumberCardByIds(const base::Value& entries, bool needUpdate);
    base::Value searchRobotByKeyStr(const std::string& keyword);
    base::Value recommendRobot();
    base::Value getPublicNumberCardByJid(const std::string& jid);
    base::Value getPublicNumberList();
    ImImagePtr getPublicNumberHeaderImageByFileName(const std::string& fileName);
    void registerPublicNumber();
    static base::Value getZarvoRobotDic();
    static base::Value getNoticeRobotDic();
    static base::Value getOrderRobotDic();
    static base::Value getNewsRobotDic();
    // Whether the signed-in user is one of the review accounts.
    bool isReservedAccount();
    void setReservedAccounts(std::vector<std::string> userNames);
    // ==== after login: bringing the store up to date, cards, friends and the
    // ==== organisation tree (one source per concern, named below)

    // ---- local queries and conversation paging (KX_IMManagerLocalQueries.cpp,
    // KX_IMManagerPaging.cpp)
    // A reply thread: the replied message and its replies.
    struct MessageThread {
        MessagePtr mainMsg;
        std::vector<MessagePtr> replyMsgList;
    };
    using PageCompletion = std::function<void(std::vector<MessagePtr>)>;
    // One page of a conversation, oldest first; returns at once. The
    // completion runs on the main queue exactly once. A short page is topped
    // up from the service in the background ("Load History"); an empty one
    // is filled from it before the completion runs.
    void getMsgListByUserId(const std::string& jid, int limit, int offset, PageCompletion completion);
    // The same, read on the calling thread (a worker's, never the main
    // thread): for a task that reads other things beside the page.
    void readMsgListByUserId(const std::string& jid, int limit, int offset, PageCompletion completion);
    base::Value getSessionList();
    std::vector<MessagePtr> getMgsListByUserId(const std::string& jid);
    std::vector<MessagePtr> getMsgsForMsgType(int32_t msgType);
    std::vector<MessageThread> getFSMsgByXmppId(const std::string& groupJid);
    std::optional<MessageThread> getFSMsgByMsgId(const std::string& msgId);
    base::Value getNotReaderMsgList();
    void removeSessionById(const std::string& jid);
    void deleteSessionList();
    base::Value sessionInfoByUserId(const std::string&) const { return nullptr; }
    base::Value searchUserListBySearchStr(const std::string& text);
    base::Value searchGroupUserBySearchStr(const std::string& text, const std::string& groupJid);
    base::Value getUserInfoByRTX(const std::string& userId);
    base::Value getUserSearchDicByRTX(const std::string& userId) { return getUserInfoByRTX(userId); }
    ImImagePtr getUserHeaderImageByUserId(const std::string& jid);
    ImImagePtr getUserHeaderImageByName(const std::optional<std::string>& name);
    base::Value getFriendListDict() const;
    base::Value getGroupList() const;
    base::Value getGroupMembersByGroupId(const std::string& groupJid);
    std::string getGroupMyNickNameByGroupId(const std::string& groupJid = {});
    std::optional<std::string> getGroupTopicByGroupId(const std::string& groupJid);
    bool isGroupMemberByGroupId(const std::string& groupJid);
    // 0 away, 1 busy, 2 anything else; the presence's status text through
    // `status` when given.
    int32_t getUserPrecenseStatus(const std::string& jid, std::string* status = nullptr);
    // A message from a row of an import (no "To" for group rows).
    static MessagePtr messageFromImportRow(const base::Value& row);

    // ---- one-to-one history (KX_IMManagerHistory.cpp) -------------------------
    void updateOfflineMessages();
    void updateOfflineMessagesV2();
    // The history items since `since`; nothing on any failure (which leaves
    // the resume mark).
    std::optional<base::Value> getUserChatlogSince(double since);
    std::optional<base::Value> getUserChatlogWithFrom(const std::string& from, const std::string& to,
                                                      int64_t version, int32_t count, int32_t direction);

    // ---- group history (KX_IMManagerGroupHistory.cpp) --------------------------
    void updateGroupMsgMaxTime(bool overwrite);
    void getMucHistory();
    // {"Time", "Msg"} of the reply; nothing on any failure.
    std::optional<base::Value> getMucMsgListWihtGroupId(const std::string& groupJid, int32_t direction,
                                                        int32_t limit, int64_t version);
    base::Value groupMsgMaxVersion() const;

    // ---- read states and the store age check (KX_IMManagerReadState.cpp) -----
    void updateMessageState();
    void checkMessageState();

    // ---- per-user cloud settings (KX_IMManagerCloudSettings.cpp) -------------
    void updateUserServiceConfig();
    std::optional<base::Value> getConfigValuesForKeys(const base::Value& queries);
    bool setConfigForKeyValues(const base::Value& keyValues);

    // ---- presence and online states (KX_IMManagerPresence.cpp) ---------------
    static constexpr double kOnlinePollSeconds = 150;
    // One refresh on "Load User State", then again every 150 s while logged in.
    void loadOnlineUsers();
    void updateUserStatus();
    bool isUserOnline(const std::optional<std::string>& jid) const;
    std::optional<std::string> userOnlineStatus(const std::string& jid) const;
    void PirunGetUserStatus(const std::vector<std::string>& userIds);
    void loadOnlineList();
    std::optional<base::Value> userStatusWithUserStrings(const std::string& users);

    // ---- push token and the group list (KX_IMManagerPushToken.cpp) -----------
    void sendPushtokenWithKey(const std::string& key);
    void sendServer(const std::optional<std::string>& token, const std::string& userName,
                    const std::string& paramU, const std::string& paramK);
    void quickLoginAllGroup();
    void updateMyGroupList();
    void checkGroupList(const base::Value& rooms);

    // ---- roster and organisation caches (KX_IMManagerRosterCache.cpp) --------
    void checkRosterList(bool skipRefresh);
    static std::optional<std::string> DESEncrypt(const std::string& data, const std::string& key);
    static std::optional<std::string> DESDecrypt(const std::string& data, const std::string& key);
    base::Value friendDescDic() const;

    // ---- organisation tree (KX_IMManagerOrganization.cpp) ----------------------
    // The reply body, for the cache; nothing for a non-merchant or a failure.
    std::optional<std::string> updateOrganizationalStructure();
    void updatePirunUserList(const base::Value& tree);
    static void decodeTreeWithDic(const base::Value& tree, base::Value& rosterList, const std::string& descInfo);
    std::optional<std::string> updateUserSuoXie() { return std::nullopt; }
    std::optional<std::string> updateRosterList() { return std::nullopt; }

    // ---- user and group cards, head images (KX_IMManagerVCard.cpp) -----------
    static constexpr int kHeadThumbnailSide = 120;
    std::optional<base::Value> updateUserCard(const std::vector<std::string>& jids);
    std::optional<base::Value> updateUserCardByUserVersions(const base::Value& versions);
    std::optional<base::Value> getUserCardsForGroup(const base::Value& versions) {
        return updateUserCardByUserVersions(versions);
    }
    bool updateGroupCard(const std::vector<std::string>& groupIds);
    void updateMyCard();
    ImImagePtr updateUserHeaderImageWithXmppId(const std::string& jid);
    std::optional<std::string> getUserBigHeaderImageUrlWihtUserId(const std::string& userId);
    std::optional<std::string> getUserBigHeaderImageSrcWihtUserId(const std::string& userId);
    void updateUserBigHeaderImageUrl(const std::string& url, const std::string& version, const std::string& userId);
    base::Value userBigHeaderDic() const;
    std::string myNickname();
    ImImagePtr myHeaderImage();
    ImImagePtr myLastHeaderImage();
    bool updateMyPhoto(const std::string& jpeg);
    std::optional<base::Value> searchVelkoUserBySearchStr(const std::string& text);
    // The address of a head-image thumbnail for a card's "H" (the user name
    // and key only for addresses on the file root); nothing for an empty "H".
    std::optional<std::string> headImageThumbnailUrl(const std::string& h);
    // The thumbnail's bytes (fitted into 120 x 120 points when wider);
    // nothing unless the download answered 200 with a body. A download from
    // an address off the file root is capped (PictureDownloadLimit).
    std::optional<std::string> fetchHeadImageThumbnail(const std::string& h);
    // Downloaded head-image bytes as they are stored: unchanged when they are
    // no picture or one at most 120 wide, else fitted into 120 x 120 points
    // and encoded as JPEG (nothing when that fails).
    std::optional<std::string> headThumbnailBytes(const std::string& bytes);
    // Whether an absolute address lies below the service's file root.
    bool isOnFileRoot(const std::string& address);
    // The picture in a file, decoded by the manager's picture code.
    ImImagePtr imageFromFile(const std::string& path);
    // A plain file name inside the image cache: not empty, ".", "..", and no
    // "/" or "\\".
    static bool isSafeFileName(const std::string& name);

    // ---- user profiles and customer-service helpers (KX_IMManagerProfile.cpp)
    void updateUserInfoWithWebName(const std::string& webName);
    void updateUserInfoForPirun(const base::Value& info);
    // True when the service took the signature (and the cached profile has it).
    bool updateUserSignatureForUser(const std::string& jid, const std::string& signature);
    std::optional<base::Value> getUserProfileForUserIds(const std::vector<std::string>& jids);
    base::Value getPirunUserInfoForUser(const std::string& userOrJid);
    base::Value getUserInfoForPirun();
    base::Value getMZPForPirun();
    void removeMZPForPirun();
    std::optional<std::string> beginChatWithStrId(const std::string& strId, const std::string& pid,
                                                  const std::string& ip, const std::string& line,
                                                  const std::string& type, const std::string& seatId);
    void endChatByChatId(const std::string& chatId, const std::string& userId);
    void chatTransferTo(const std::string& jid, const std::string& text, const std::string& chatId);
    void chatTransferFrom(const std::string& from, const std::string& to, const std::string& user,
                          const std::string& reason, const std::string& chatId, const std::string& msgId);
    MessagePtr sendNoteToUserId(const std::string& jid, const std::optional<std::string>& line,
                                const std::optional<std::string>& type, const std::optional<std::string>& url,
                                const std::optional<std::string>& ip, const base::Value& productInfo);
    void sendBigClientPushWithStrid(const std::optional<std::string>& strid,
                                    const std::optional<std::string>& merchant,
                                    const std::optional<std::string>& uid, const std::optional<std::string>& gid,
                                    const std::optional<std::string>& pid, const std::optional<std::string>& vid,
                                    const std::optional<std::string>& clientVersion);
    base::Value getUserInfoByName(const std::string& text);

    // ---- friends, requests, drafts (KX_IMManagerFriendRequests.cpp) ----------
    std::optional<base::Value> getVerifyFreindModeWithXmppId(const std::string& jid);
    bool setVerifyFreindMode(int32_t mode, const std::string& question, const std::string& answer);
    void addFriendPresenceWithXmppId(const std::string& jid, const std::optional<std::string>& answer);
    void validationFriendWihtXmppId(const std::string& jid, const std::string& reason);
    void agreeFriendRequestWithXmppId(const std::string& jid);
    void refusedFriendRequestWithXmppId(const std::string& jid);
    bool deleteFriendWithXmppId(const std::string& jid, int32_t mode);
    bool setReceiveMsgLimitWithMode(int32_t mode);
    void updateFriendInviteList();
    void friendValidation(const base::Value& payload);
    void friendPresence(const base::Value& payload);
    base::Value getNotSendTextByJid(const std::string& jid) const;
    void setNotSendText(const std::optional<std::string>& text, const base::Value& inputItems,
                        const std::string& jid);
    std::optional<std::string> getDownloadFilePath() const;
    base::Value getRecentContact();

    // Fills the extension slots of the login sync and the other extensions
    // with the operations above (KX_IMManagerSyncHooks.cpp).
    void installSyncHooks();

    // ---- collaborators ----------------------------------------------------------
    ImExtensionHooks& hooks() { return hooks_; }
    const std::shared_ptr<XmppImManager>& xmpp() const { return xmpp_; }
    const std::shared_ptr<ImApplication>& application() const { return application_; }
    const base::ClockPtr& clock() const { return clock_; }
    const std::shared_ptr<ImGraphics>& graphics() const { return graphics_; }
    base::HttpClient& http() const { return *http_; }
    ZarvoUserCacheManager& settings() const { return *settings_; }
    // One of the manager's serial queues by label (made on first use for
    // those that are), or nullptr.
    base::QueuePtr queueNamed(const std::string& label);
    // The open store, or nullptr.
    std::shared_ptr<IMDataManager> store() const;

private:
    // The context serviceContext() hands out, over `manager` held weakly.
    static std::shared_ptr<const ImServiceContext> makeServiceContext(const std::shared_ptr<KX_IMManager>& manager);
    explicit KX_IMManager(Dependencies deps);

    // --- posting
    // On the main queue: now when the caller is on it, else queued.
    void postOnMain(base::Notification note);
    void postOnMain(const std::string& name, base::Value object = nullptr);
    // Queued on the main queue, always after the caller returns.
    void postLaterOnMain(base::Notification note);
    void onMain(std::function<void()> task);
    // A task for one of the manager's queues that holds the manager weakly.
    std::function<void()> guarded(std::function<void(KX_IMManager&)> task);
    void runOn(const std::string& queue, std::function<void(KX_IMManager&)> task);
    // A page read on the calling thread, answered through `answer`.
    class PageAnswer;
    void readPage(const std::string& jid, int limit, int offset, const std::shared_ptr<PageAnswer>& answer);
    // An incoming message's (or revoke's) work on "Receive Msg". What comes
    // before the user's store is open (the service can deliver what waited
    // before the login's own steps have run) waits, in order, until the
    // store opens; a logout drops what still waits.
    void runOnReceiveQueue(std::function<void(KX_IMManager&)> task);
    // Once the store is open and ready for this login's messages: runs what
    // waited, on "Receive Msg", and lets what comes run at once.
    void releaseWaitingIncoming();
    static constexpr size_t kWaitingIncomingLimit = 100000;
    std::mutex waitingMutex_;
    bool incomingReady_ = false;  // under waitingMutex_
    std::vector<std::function<void(KX_IMManager&)>> waitingIncoming_;
    // initDB without letting incoming messages in.
    void openStore();

    // --- core
    void networkChanged(const base::Value& status);
    void restorePersistentCaches();
    void storeUserCache(const char* key, const base::Value& value);

    // --- login
    // `session` is the number of logouts when the sync was queued: a logout
    // meanwhile ends the sync (it must not mark the next login as a relogin).
    void postLoginSync(uint64_t session);
    void fullPathSync(double start, uint64_t session);
    // Messages still sending when a login starts its sync never had their
    // receipt: they fail, and the screens showing them hear of it.
    void failMessagesLeftSending();
    void shortPathSync(double start, uint64_t session);
    bool sessionEnded(uint64_t session) const { return logouts_.load() != session; }
    void makeAccountFolders();
    void timed(const char* description, int32_t eventId, const std::function<void()>& step);

    // --- receive
    struct IncomingChat;
    void handleIncomingChat(const IncomingChat& incoming);
    void announceIncoming(const MessagePtr& message, const std::string& jid, int32_t chatType,
                          bool countAndSound, bool redPacketSound);
    bool isOwnJid(const std::string& jid);
    void playResourceSound(const char* name, const char* type);

    // --- send
    // Runs `task` where a send may wait: inline, or on "Send Msg" from the
    // main queue.
    void sendWhereItMayWait(std::function<void(KX_IMManager&)> task);
    MessagePtr newOutgoingMessage(const std::string& text, int32_t msgType) const;

    void setOutgoingState(const std::string& msgId, int32_t state);
    // Incoming messages in flight per conversation (between the event and
    // its announcement): a conversation row requested meanwhile is left to
    // the message's own, later request. A message dropped on the way hands
    // the row it held back to the queue.
    void beginIncoming(const std::string& jid);
    void endIncoming(const std::string& jid, bool requestsRow);
    // The unread count of a conversation, counted in the store and cached.
    int64_t countUnreadOf(const std::string& jid);
    // The badge recount and "kMsgNotReadCountChange", on the main queue.
    void announceUnreadCountOf(const std::string& jid);

    // --- read marks of other devices and peers
    void applyPeerReadMark(const base::Value& list, const std::string& conversation);
    // Every listed message ({"id"}) gets state 16; the conversations of the
    // stored ones, in list order.
    std::vector<std::string> markListedMessagesRead(const base::Value& list);

    // --- revokes (KX_IMManagerRevoke.cpp)
    struct RevokeRequest {
        std::string from;     // bare jid: the peer, the room, or my own account
        std::string nick;     // the sender's room nick (group revokes)
        std::string content;  // what the message becomes
    };
    // Whether the request may revoke a message of `conversation` sent by
    // `sender` (the stored "From": a peer's jid, a room nick) in `direction`.
    bool mayRevoke(const RevokeRequest& request, const std::string& conversation, const std::string& sender,
                   int32_t direction);
    // A kept revoke of this message, taken out; applied to it when allowed.
    void applyPendingRevoke(Message& message, const std::string& conversation);
    // The same for rows a history sync stored (import rows, changed in place
    // and in the store).
    void resolvePendingRevokes(base::Value& rows, const std::string& conversation);
    std::optional<RevokeRequest> takePendingRevoke(const std::string& msgId);
    mutable std::mutex revokeMutex_;
    std::map<std::string, RevokeRequest> pendingRevokes_;
    std::vector<std::string> pendingRevokeOrder_;

    // --- live location: an invitation from another member (a chat message
    // of type 8192) files its share and is announced
    void recordShareInvitation(const std::string& conversation, const std::string& extendInfo);
    // A share this user started: open for joins.
    void recordOwnShare(const std::string& shareId);
    // Forgets every share (at logout).
    void clearShareLocations();

    // --- groups
    struct IncomingGroup;
    void handleIncomingGroup(const IncomingGroup& incoming);
    void markMentions(const std::string& groupJid, const Message& message);
    // Plays the group sound 0.1 s after the last request (main thread).
    void requestGroupSound(bool redPacket);
    // My nick in every room: my user name.
    std::string myRoomNick();
    // The room object of a group: the manager's, else the XMPP layer's
    // registry's, else a new one merged into it (kept by the manager).
    RoomPtr takeOrMakeRoom(const std::string& groupId);
    void rememberRoom(const RoomPtr& room);
    void forgetGroup(const std::string& groupId, bool messagesToo);
    void loadGroupMembers(const RoomPtr& room, const std::string& userName);
    void refreshMemberHeadImages(const RoomPtr& room, const base::Value& members);
    std::string groupImagePath(const std::string& groupId) const;
    bool postPublicNumberJson(const char* endpoint, const base::Value& body, base::Value* reply);
    // The public-account send, with whether the server's receipt came.
    MessagePtr sendToPublicNumber(const std::string& text, const std::string& jid, const std::string& msgId,
                                  int32_t msgType, bool* written);
    // --- after-login sync helpers
    // API addresses with the common parameters in their two spellings:
    // "?server=&c=zarvo&u=&k=&p=iphone&v=" and "?u=&k=&platform=iphone&version=".
    std::string serverQueryUrl(const std::string& path);
    std::string platformQueryUrl(const std::string& path);
    // Imports one page of older history of a conversation (top-up or first
    // fill); the rows written, or nothing when the service sent nothing.
    std::optional<base::Value> fetchOlderPage(const std::string& jid, int limit, bool firstFill);
    // Writes a payload into a roster cache file (encrypted, gzipped, 0600).
    void packCacheFile(const std::string& name, const std::optional<std::string>& payload);
    std::optional<base::Value> unpackCacheFile(const std::string& name);
    void scheduleOnlinePoll(const char* key, double seconds, void (KX_IMManager::*next)());
    // Writes head-image bytes into the image cache under a safe name.
    bool writeImageCacheFile(const std::string& name, const std::string& bytes);
    std::string imageCacheFolder();
    // Card rows from a card reply; nothing unless "ret" is true.
    std::optional<base::Value> readCardReply(const base::HttpResponse& response, bool withType);
    std::optional<base::Value> postCardRequest(const base::Value& entries, bool withType);
    void saveUserBigHeaderDic();

    // --- usage events
    base::Value makeLogEvent(const std::string& description, int32_t eventId, int32_t eventType,
                             const base::Value& eventValue) const;
    void uploadLogEvents(const base::Value& events, const std::string& collector);

    // Collaborators.
    std::shared_ptr<XmppImManager> xmpp_;
    base::ClockPtr clock_;
    ZarvoUserCacheManager* settings_;
    KX_NavConfigManager* navConfig_;
    base::HttpClient* http_;
    std::shared_ptr<ImApplication> application_;
    std::shared_ptr<const MessageTypeRegistry> messageTypes_;
    std::shared_ptr<ImGraphics> graphics_;
    mutable std::mutex addressesMutex_;
    ImServiceAddresses addresses_;
    ImExtensionHooks hooks_;
    std::string appVersion_;
    std::shared_ptr<const ImServiceContext> serviceContext_;

    // Binding to the XMPP layer and the notification centre.
    std::shared_ptr<int> eventTarget_;
    bool started_ = false;

    // Queues.
    std::mutex queueMutex_;
    std::map<std::string, base::QueuePtr> queues_;

    // Session state.
    std::atomic<int32_t> appWorkState_{kDisconnected};
    std::atomic<int32_t> serverTimeDiff_{0};
    std::atomic<bool> isLogin_{false};
    std::atomic<uint64_t> logouts_{0};
    std::atomic<bool> isBackgroundLogin_{false};
    std::atomic<int64_t> lastMsgTime_{0};
    std::atomic<bool> isIPad_{false};
    std::atomic<bool> isMerchant_{false};
    std::atomic<bool> isPirunManager_{false};
    std::atomic<bool> allowUnencryptedLogin_{false};
    std::atomic<bool> keychainNameSynced_{false};
    std::atomic<bool> badgeCountQueued_{false};
    std::atomic<uint64_t> rowRequests_{0};

    // Texts and caches, all under cacheMutex_.
    mutable std::mutex cacheMutex_;
    std::string remoteKey_;
    // The web cookies ("_u", "_k") the last login set, as {domain, name}:
    // the next login deletes them before it sets its own.
    std::vector<std::pair<std::string, std::string>> webCookies_;
    std::string myName_;
    std::string webName_;
    std::optional<std::string> currentSessionUserId_;
    std::optional<std::string> clientIp_;
    std::string httpRootHost_;
    std::string innerFileHost_;
    std::string imageCachePath_;
    std::string configPath_;
    ImImagePtr defaultHeaderImage_;
    ImImagePtr groupDefaultImage_;
    // persistent (per-user settings)
    base::Value stickJidDic_ = base::Value::object();
    base::Value notReadMsgDic_ = base::Value::object();
    base::Value notReadMsgByPublicNumberDic_ = base::Value::object();
    base::Value userBigHeaderDic_ = base::Value::object();
    base::Value notSendTextDic_ = base::Value::object();
    base::Value clinetConfigDic_ = base::Value::object();
    base::Value chatIdInfoDic_ = base::Value::object();
    // memory only
    base::Value notReadMsgByGroupDic_ = base::Value::object();
    base::Value timeStempDic_ = base::Value::object();
    base::Value hasAtMeDic_ = base::Value::object();
    base::Value hasAtAllDic_ = base::Value::object();
    base::Value friendInfoDic_ = base::Value::object();
    base::Value friendDescDic_ = base::Value::object();
    base::Value groupList_ = base::Value::array();
    std::map<std::string, std::shared_ptr<XmppChatRoom>> groupInfoDic_;
    base::Value groupMemberChangerDic_ = base::Value::object();
    base::Value memberMessageArray_ = base::Value::array();
    base::Value lastLoginTimeDic_ = base::Value::object();
    std::map<std::string, ImImagePtr> groupHeaderImageDic_;
    std::vector<std::string> reservedAccounts_;
    // the pending group sounds (main thread only)
    uint64_t pendingGroupSound_ = 0;
    uint64_t pendingRedPacketSound_ = 0;
    base::Value shareLocationDic_ = base::Value::object();
    base::Value shareLocationUserDic_ = base::Value::object();
    base::Value shareLocationFromIdDic_ = base::Value::object();
    std::unordered_map<std::string, std::string> onlineTables_;  // jid -> status text
    base::Value groupMsgMaxVersion_ = base::Value::object();
    std::map<std::string, uint64_t> latestRowRequest_;  // conversation -> its newest row request
    struct HeldRow {
        int32_t chatType;
        std::optional<std::string> msgId;
        int64_t time;
    };
    std::map<std::string, int> incomingInFlight_;
    std::map<std::string, HeldRow> heldRows_;
    // after-login sync: my nickname in groups, one run of the roster caches
    // at a time, one read-modify-write of the cloud-setting versions at a time
    std::string myNickName_;
    std::mutex rosterMutex_;
    std::mutex serviceConfigMutex_;
    // usage events
    base::Value logsArray_ = base::Value::array();
    base::Value devLogsArray_ = base::Value::array();
};
