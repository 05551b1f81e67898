/*
 * Declares the facade between callers and the XMPP engine. It is at once the engine's delegate,
 * the rooms' delegate and an event reporter. It must live in a shared_ptr, because login hands
 * shared_from_this to the engine; the constructor is private, so create and sharedInstance build
 * it. Connection settings live in atomics or in texts under mutex_, and they reach the engine when
 * loginwithName copies them in. Most other public methods pass one call on to the engine, and room
 * reports come back through the room delegate overrides.
 */
#pragma once
#include "xmpp/rooms/XmppChatRoomDelegate.h"
#include "xmpp/facade/XmppEventMethod.h"
#include "xmpp/facade/XmppEventRegistry.h"
#include "xmpp/facade/XmppEventReporter.h"
#include "xmpp/engine/XmppStackDelegate.h"
#include "xmpp/engine/XmppVCardResult.h"

#include "base/DispatchQueue.h"
#include "base/Value.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class XmppStack;

// The one entry point of the XMPP layer: owns the engine, keeps the
// connection settings and the credentials of the current login, forwards
// every operation to the engine and turns the engine's reports into
// numbered events delivered to registered handlers on the main queue.
class XmppChatRoom;

// enable_shared_from_this needs the object to be owned by a shared_ptr before loginwithName runs.
// The reporter base itself derives from the engine's message delegate, so every message report
// also lands here.
class XmppImManager : public XmppStackDelegate,
                      public XmppChatRoomDelegate,
                      public XmppEventReporter,
                      public std::enable_shared_from_this<XmppImManager> {
public:
    // Notification names posted by beginToConnect and disconnectedEvent, for listeners outside the
    // event registry.
    static constexpr const char* kConnectingNotification = "ONXMPPConnecting";
    static constexpr const char* kDisconnectedNotification = "ONXMPPDisconnected";

    // One process-wide facade with its own new engine, created on the first call.
    static std::shared_ptr<XmppImManager> sharedInstance();
    // A facade of its own (tests, tools): the given engine or a new one.
    static std::shared_ptr<XmppImManager> create(std::shared_ptr<XmppStack> stack = nullptr);
    ~XmppImManager() override;

    // Returns the shared engine, so callers can drive it directly without going through the
    // facade's stored settings.
    std::shared_ptr<XmppStack> xmppStack() const { return xmppStack_; }
    // Asks the engine on each call; the facade keeps no queue of its own.
    base::QueuePtr getXmppQueue() const;

    // --- configuration (reaches the engine at login; product and login
    // type at once)
    void setHostName(const std::string& host);
    void setDomain(const std::string& domain);
    void setPort(int32_t port);
    void setAppVersion(const std::string& version);
    void setPlatform(const std::string& platform);
    void setProductType(int32_t type);
    void setLoginType(int32_t type);
    // The per-server setting "allow unencrypted login" (off by default): on a
    // stream without TLS, logins that would reveal the credential (PLAIN,
    // the RSA credential, the non-SASL login) run only when it is on;
    // DIGEST-MD5 runs either way. Reaches the engine at once.
    void setAllowUnencryptedLogin(bool allow);
    // Reads the facade's stored flag, not the engine's.
    bool allowUnencryptedLogin() const { return allowUnencryptedLogin_.load(); }
    // Sets host, port and domain together; like the separate setters, this takes effect at the
    // next login.
    void resetIP(const std::string& host, int32_t port, const std::string& domain);
    void setUin(const std::string& uin);
    std::string hostName() const;
    std::string domain() const;
    // Atomic, so it is read without mutex_; it is 0 until set.
    int32_t port() const { return port_.load(); }
    std::string appVersion() const;
    std::string platform() const;
    int32_t productType() const { return productType_.load(); }
    int32_t loginType() const { return loginType_.load(); }
    // True from a successful loginComplate or registerSuccess until the next relogin, disconnect,
    // onDisconnect, registerFaild or logout.
    bool isLogin() const { return isLogin_.load(); }

    // --- login and logout
    // Copies the settings into the engine, becomes its delegates, keeps the
    // pair when both are given and connects (10 s). Outcome: events 235 or
    // 201.
    void loginwithName(const std::optional<std::string>& name,
                       const std::optional<std::string>& password);
    // Clears isLogin_, then logs in again with the kept pair; without a pair it only clears the
    // flag.
    void relogin();
    // Connects again with the kept pair (15 s); false without one.
    bool forgelogin();
    // Asks the engine to log out; this keeps the stored pair and leaves isLogin_ as it is.
    void quitLogin();
    // Forgets the kept pair, so relogin does nothing and forgelogin returns false until a login
    // supplies both.
    void clearThePwdUserName(const std::string& unused = {});
    // Takes the engine offline; the logout event is raised first only when not logged in.
    void disconnect();

    // --- event registry
    void addTarget(std::shared_ptr<void> target, XmppEventMethod method, int32_t event);
    // Removes one event's handler through the shared registry; the target is named only by its
    // address.
    void removeEvent(int32_t event, const void* target);
    void removeTargaet(const void* target) {}
    // Event 10; nothing in the engine reports it.
    void beenConnected();

    // --- XmppStackDelegate
    void beginToConnect() override;
    // Raises the login-complete event only when isLogin_ flips from false to true.
    void loginComplate() override;
    // Raises the failure event with the engine's code and message and leaves isLogin_ unchanged.
    void loginFaildWithErrCode(const std::string& code, const std::string& message) override;
    // Posts kDisconnectedNotification; no numbered event is raised.
    void disconnectedEvent() override;
    // Only clears isLogin_.
    void onDisconnect() override;
    // Marks the facade logged in, clears the engine's register flag, then raises the register
    // event.
    void registerSuccess() override;
    // Clears isLogin_ and raises the failure event; the error text is not passed on.
    void registerFaild(const std::string& error) override;
    // The facade's own logout (reached from disconnect): event 201.
    void logout() override;
    // Friend changes and failure reports from the engine raise nothing here.
    void addNewFriend(const std::string& user) override {}
    void delFriend(const std::string& user) override {}
    void onFailed(const base::Value& object) override {}

    // --- forwarded to the engine (see XmppStack for each)
    void goAway();
    void goDnd();
    void goChat();
    void goXa();
    void deactiveReconnect();
    void activeReconnect();
    std::optional<std::string> getRemoteLoginKey();
    void checkInternalVersion(const std::string& clientName, int64_t version);
    base::Value getRecentContact();
    std::optional<std::string> getDepInfoWithUin(const std::string& uin);
    std::optional<std::string> getMZPForPirun();
    std::optional<std::string> getUin();
    std::optional<base::Value> rosterList();
    void chatTransferTo(const std::string& to, const std::string& message,
                        const std::string& chatId);
    void chatTransferFrom(const std::string& from, const std::string& to,
                          const std::string& user, const std::string& reson,
                          const std::string& chatId, const std::string& msgId);
    void receiveChatTransferToUser(const std::string& to, const std::string& msgId);
    std::optional<base::Value> getVerifyFreindModeWithXmppId(const std::string& jid);
    bool setVerifyFreindMode(int32_t mode, const std::string& question,
                             const std::string& answer);
    std::optional<std::string> getFriendsJsonWithVersion(int32_t version);
    void addFriendPresenceWithXmppId(const std::string& jid, const std::string& answer);
    void validationFriendWihtXmppId(const std::string& jid, const std::string& reason);
    void agreeFriendRequestWithXmppId(const std::string& jid);
    void refusedFriendRequestWithXmppId(const std::string& jid);
    bool deleteFriendWithXmppId(const std::string& jid, int32_t mode);
    std::optional<int32_t> getReceiveMsgLimitWithXmppId(const std::string& jid);
    bool setReceiveMsgLimitWithMode(int32_t mode);
    std::optional<XmppVCardResult> vcardWithJid(const std::string& jid);
    std::optional<XmppVCardResult> myVcard();
    bool updateMyVCardInfoWithPhotoWithName(const std::optional<XmppVCardResult>& info,
                                            const std::optional<std::string>& photo,
                                            const std::string& name);
    bool updateVCardInfoWithPhoto(const std::optional<XmppVCardResult>& info,
                                  const std::string& photo);
    void updateMyPhotoUrl(const std::string& url);
    bool groupPushState(const std::string& roomJid);
    bool updateGroupPushState(const std::string& roomJid, bool on);
    bool updatesinglePushVoiceState(const std::string& jid, bool on);
    bool singlePushVoiceState(const std::string& jid);
    void sendTypingToUserId(const std::string& to);
    bool sendMessageToJid(const std::string& text, const std::string& to,
                          const std::string& msgId, const std::string& chatId);
    bool sendGroupMessageToJid(const std::string& text, const std::string& to,
                               const std::string& msgId, const std::string& chatId);
    bool sendFile(const std::string& json, const std::string& to, const std::string& msgId,
                  const std::string& chatId);
    bool sendGroupFile(const std::string& json, const std::string& to, const std::string& msgId,
                       const std::string& chatId);
    bool sendImage(const std::string& url, const std::string& to, const std::string& msgId,
                   const std::string& chatId);
    bool sendGroupImage(const std::string& url, const std::string& to, const std::string& msgId,
                        const std::string& chatId);
    bool sendVoiceMsg(const std::string& json, const std::string& to, const std::string& msgId,
                      const std::string& chatId);
    bool sendGroupVoiceMsg(const std::string& json, const std::string& to,
                           const std::string& msgId, const std::string& chatId);
    bool sendShockMessage(const std::string& text, const std::string& to,
                          const std::string& msgId, const std::string& chatId);
    bool sendGroupShockMessage(const std::string& text, const std::string& to,
                               const std::string& msgId, const std::string& chatId);
    bool sendAtuoReplyWithMessage(const std::string& text, const std::string& to,
                                  const std::string& msgId);
    bool sendMessageWithInfo(const std::string& text, const std::string& info,
                             const std::string& to, const std::string& msgId, int32_t msgType,
                             const std::string& chatId);
    bool sendGroupMessageWithInfo(const std::string& text, const std::string& info,
                                  const std::string& to, const std::string& msgId,
                                  int32_t msgType, const std::string& chatId);
    bool sendShareLocationMessage(const std::string& text, const std::string& info,
                                  const std::string& to, const std::string& msgId,
                                  int32_t msgType, const std::string& chatId);
    bool sendPublicNumberMessage(const std::string& text, const std::string& info,
                                 const std::string& to, const std::string& msgId,
                                 int32_t msgType);
    bool joinShareLocationToUsers(const std::vector<std::string>& users,
                                  const std::string& shareId, int32_t msgType);
    bool quitShareLocationToUsers(const std::vector<std::string>& users,
                                  const std::string& shareId, int32_t msgType);
    bool sendMyLocationToUsers(const std::vector<std::string>& users,
                               const std::string& locationInfo, const std::string& shareId,
                               int32_t msgType);
    bool revokeMessageId(const std::string& msgId, const std::string& message,
                         const std::string& to);
    bool revokeGroupMessageId(const std::string& msgId, const std::string& message,
                              const std::string& to);
    bool sendReplyMessageId(const std::string& replyMsgId, const std::string& replyUser,
                            const std::string& msgId, const std::string& message,
                            const std::string& groupId);
    bool sendClearAllMsgStateByReadMarkT(int64_t timeMs);
    bool sendReadStateWithMessagesIdArray(const std::string& json, const std::string& xmppId);
    bool sendReadStateWithMessageTime(int64_t timeMs, const std::string& groupName,
                                      const std::string& domain);
    void sendNoteToUserId(const std::string& to, const std::string& msgId,
                          const std::string& json, const std::string& chatId);
    std::optional<std::string> beginChatWithStrId(const std::string& strId,
                                                  const std::string& pid, const std::string& ip,
                                                  const std::string& line,
                                                  const std::string& type,
                                                  const std::string& seatId);
    void endChatByChatId(const std::string& chatId, const std::string& userId);
    // --- rooms (XmppImManagerRooms.cpp)
    std::shared_ptr<XmppChatRoom> chatroomWithGroupName(const std::string& roomName, const std::string& domain);
    std::shared_ptr<XmppChatRoom> chatroomWithGroupId(const std::string& groupId);
    // Merges the service's room list into the registry; every room known.
    std::vector<std::shared_ptr<XmppChatRoom>> chatRooms();
    // The object to use from now on for that room.
    std::shared_ptr<XmppChatRoom> mergeGlobalChatRoom(const std::shared_ptr<XmppChatRoom>& room);
    // The user's registered rooms: [{"groupId", "roomName"}].
    base::Value queryAllRegisterdRooms();
    void quickJoinAllGroup();
    void quickJoinAllGroupV2();
    std::shared_ptr<XmppChatRoom> createRoom(const std::string& roomName);
    std::shared_ptr<XmppChatRoom> createRoomWithAutoJoin(const std::string& roomName, bool autoJoin);
    bool hasGroup(const std::string& roomJid);
    bool needGroupPassword(const std::string& roomJid);

    // --- XmppChatRoomDelegate: each room report raises its event
    void onChatRoomJoined(const std::shared_ptr<XmppChatRoom>& room) override;
    // Room message reports raise nothing.
    void onChatRoomMessageReceived() override {}
    // Room texts arrive here as optionals. Declaring these names in this class hides the
    // reporter's Text-taking room methods of the same names from lookup on the facade.
    void onChatRoomWithJoinMember(const std::shared_ptr<XmppChatRoom>& room, const base::Value& member) override;
    void onChatRoomWithLeaveMember(const std::shared_ptr<XmppChatRoom>& room,
                                   const std::optional<std::string>& nickName) override;
    void onChatRoomWithMyJoin(const std::shared_ptr<XmppChatRoom>& room, const std::optional<std::string>& nickName,
                              const std::optional<std::string>& affiliation) override;
    void onChatRoomWithErrCode(const std::shared_ptr<XmppChatRoom>& room, const std::optional<std::string>& errCode,
                               const std::optional<std::string>& errMsg) override;
    void onChatRoomMyLeave(const std::shared_ptr<XmppChatRoom>& room) override;
    void onInviteChatRoom(const std::shared_ptr<XmppChatRoom>& room) override;
    void onChatRoomWithUpdateNickName(const std::shared_ptr<XmppChatRoom>& room,
                                      const std::optional<std::string>& nickName,
                                      const std::optional<std::string>& topic, std::optional<double> date) override;
    void onChatRoomWithDestroyReason(const std::shared_ptr<XmppChatRoom>& room, const std::optional<std::string>& reason,
                                     const std::optional<std::string>& fromNickName) override;
    void onChatRoomWithRemoveNickName(const std::shared_ptr<XmppChatRoom>& room,
                                      const std::optional<std::string>& removeNickName,
                                      const std::optional<std::string>& fromNickName,
                                      const std::optional<std::string>& reason) override;
    void onChatRoomWithRegisterDelUser(const std::shared_ptr<XmppChatRoom>& room,
                                       const std::optional<std::string>& jid) override;
    void onChatRoomWithRegisterInviteUser(const std::shared_ptr<XmppChatRoom>& room,
                                          const std::optional<std::string>& jid) override;

    // Nothing: the session list is not kept here.
    base::Value chatSessionList() const { return nullptr; }

private:
    // Private, so only create, and sharedInstance through it, builds the facade; it therefore
    // always lives in a shared_ptr.
    explicit XmppImManager(std::shared_ptr<XmppStack> stack);

    // Set in the constructor; create never passes null. It is shared with callers through
    // xmppStack().
    std::shared_ptr<XmppStack> xmppStack_;
    // Written from engine callbacks and caller methods without mutex_; loginComplate updates it by
    // compare_exchange.
    std::atomic<bool> isLogin_{false};
    // Port, login type and product type are atomics, so their setters and getters take no lock.
    std::atomic<int32_t> port_{0};
    std::atomic<int32_t> loginType_{0};
    std::atomic<int32_t> productType_{0};
    // Mirrored into the engine by its setter and again at each loginwithName.
    std::atomic<bool> allowUnencryptedLogin_{false};

    // Non-recursive, so code that holds it must not call the text getters. relogin and forgelogin
    // copy the pair under it and release it before connecting.
    mutable std::mutex mutex_;  // guards the texts below
    // Empty optionals mean no kept pair. loginwithName sets both together and clearThePwdUserName
    // clears both together.
    std::optional<std::string> userName_;
    std::optional<std::string> pwd_;
    std::string uin_;
    // Host, domain, version and platform are empty until set, and are copied into the engine at
    // each loginwithName.
    std::string domain_;
    std::string hostName_;
    std::string appVersion_;
    std::string platform_;
};
