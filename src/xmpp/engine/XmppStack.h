#pragma once
#include "xmpp/engine/XMPPCompression.h"
#include "xmpp/rooms/XmppChatRoomDelegate.h"
#include "xmpp/engine/XmppIqManager.h"
#include "xmpp/engine/XmppStackDelegate.h"
#include "xmpp/engine/XmppVCardResult.h"
#include "xmpp/stream/XMPPAutoPing.h"
#include "xmpp/stream/XMPPMessageArchiving.h"
#include "xmpp/stream/XMPPMessageArchivingStorage.h"
#include "xmpp/stream/XMPPReconnect.h"
#include "xmpp/stream/XMPPReconnectDelegate.h"
#include "xmpp/stream/XMPPStream.h"
#include "xmpp/stream/XMPPStreamDelegate.h"

#include "base/Clock.h"
#include "base/DispatchQueue.h"
#include "base/Value.h"
#include "base/XmlElement.h"

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <vector>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>


class ChatRoomManager;
class XmppContact;
class XmppChatRoom;
// The protocol engine: owns the one XMPP stream to the chat service and its
// modules (reconnect, auto-ping, message archiving, compression), receives
// their reports on the serial queue "xmppRunningQueue" and reports the
// course of the session to its delegate.
//
// Always owned by a std::shared_ptr (going online keeps it alive while it
// runs on a background queue).
class XmppStack : public XMPPStreamDelegate,
                  public XMPPReconnectDelegate,
                  public XMPPMessageArchivingStorage,
                  public std::enable_shared_from_this<XmppStack> {
public:
    static constexpr const char* kQueueName = "xmppRunningQueue";
    static constexpr const char* kConnectedTimesNotification = "XmppstackConnectedTimes";
    static constexpr const char* kSendMessageFailedNotification = "kXmppStreamSendMessageFailed";
    static constexpr const char* kCapsNamespace = "http://jabber.org/protocol/caps";
    static constexpr const char* kDefaultLoginFailure = "帐号或密码错误！";
    // Numbers the session runs with.
    static constexpr double kPingInterval = 180.0;
    static constexpr double kPingTimeout = 10.0;
    static constexpr double kReconnectDelay = 2.0;
    static constexpr double kReconnectTimerInterval = 20.0;
    static constexpr double kPresenceTimeout = 30.0;
    static constexpr double kRetryConnectTimeout = 10.0;

    // The plain creation: queue, stream and modules (innerInit). A transport
    // factory replaces the socket under the stream (tests and replays).
    static std::shared_ptr<XmppStack> create(base::ClockPtr clock = base::Clock::shared(),
                                             XMPPTransportFactory transportFactory = nullptr);
    // innerInit, then the domain and the bare JID user@domain on the stream.
    static std::shared_ptr<XmppStack> initWithUserIdAndDomain(const std::string& userId, const std::string& domain,
                                                              base::ClockPtr clock = base::Clock::shared());
    // Queue and stream only (no modules); the stream's JID from the text.
    static std::shared_ptr<XmppStack> initWithUserUri(const std::string& uri,
                                                      base::ClockPtr clock = base::Clock::shared());
    // Queue and stream only; JID user@<default domain>/local.
    static std::shared_ptr<XmppStack> initWithUserIdAndPassword(const std::string& userId,
                                                                const std::string& password,
                                                                base::ClockPtr clock = base::Clock::shared());

    explicit XmppStack(base::ClockPtr clock = base::Clock::shared(), bool withModules = true,
                       XMPPTransportFactory transportFactory = nullptr);
    ~XmppStack() override;
    XmppStack(const XmppStack&) = delete;
    XmppStack& operator=(const XmppStack&) = delete;

    // Connects, or (on a connected stream) logs in. False without host or
    // port (no error then) or when the stream refuses (with its error).
    // Every login that ends without a session is reported once to the
    // delegate (loginFaildWithErrCode, with a reason text): a refused
    // authentication, no usable mechanism, a connection that cannot be
    // made, times out, fails its TLS handshake or stalls in negotiation. A
    // call while a connection is being set up joins that attempt.
    bool connectWithTimeout(double timeout, XMPPError* error);
    bool connectToHost(const std::string& host, int32_t port, double timeout, XMPPError* error);

    // Presences; each waits up to 30 s for its write.
    void goOnLine();
    void goAway();
    void goDnd();
    void goXa();
    void goChat();
    void goOffLine();
    // Goes online on a background queue, then reports loginComplate.
    void goOnlineWithXmppStream(const XMPPStreamPtr& stream);
    void sendLogout();
    // Unavailable presence, cancels pending IQs, no more reconnects, closes.
    void logout();
    void activeReconnect() {}
    void deactiveReconnect() {}
    // Asks the service for the messages kept while the user was away.
    void getOfflineMessage();

    base::QueuePtr getXmppQueue() const { return xmppQueue_; }
    bool isOnXmppQueue() const { return xmppQueue_ && xmppQueue_->isCurrent(); }
    void setLoginType(int32_t type);
    // The server's "allow unencrypted login" setting, handed to the stream:
    // without TLS, PLAIN, the RSA credential and the non-SASL login run only
    // when it is on (DIGEST-MD5 always may). Off by default.
    void setAllowUnencryptedLogin(bool allow);
    bool allowUnencryptedLogin() const;
    int32_t getMaType() const { return isFromMac() ? 1 : 2; }
    // The device name shown in the resource.
    std::string getMachine() const;
    XMPPStreamPtr innerStream() const { return xmppStream_; }
    XmppIqManager* iqmanager() const { return iqManager_.get(); }

    // Device name for a hardware model code, as getMachine maps it.
    static std::string deviceNameForModel(const std::string& model, const std::string& platform,
                                          const std::string& osVersion);
    // "V[version]_P[platform]_D[device]_ID[identifier]".
    static std::string resourceFor(const std::string& appVersion, const std::string& platform,
                                   const std::string& device, const std::string& identifier);
    // Code ("code" attribute or "") and message of a SASL failure element.
    static std::pair<std::string, std::string> loginFailureCodeAndMessage(const base::XmlElementPtr& failure);

    // Settings: the host whose reachability is watched before the first
    // connect, and the domain of initWithUserIdAndPassword.
    static std::string defaultReachabilityHost();
    static void setDefaultReachabilityHost(const std::string& host);
    static std::string defaultDomain();
    static void setDefaultDomain(const std::string& domain);

    // --- properties
    std::string domain() const;
    void setDomain(const std::string& v);
    std::string hostName() const;
    void setHostName(const std::string& v);
    int32_t port() const { return port_.load(); }
    void setPort(int32_t v) { port_.store(v); }
    int32_t productType() const { return productType_.load(); }
    void setProductType(int32_t v) { productType_.store(v); }
    std::string userId() const;
    void setUserId(const std::string& v);
    std::string password() const;
    void setPassword(const std::string& v);
    std::string appVersion() const;
    void setAppVersion(const std::string& v);
    std::string platform() const;
    void setPlatform(const std::string& v);
    bool isRegister() const { return isRegister_.load(); }
    void setIsRegister(bool v) { isRegister_.store(v); }
    bool isFromMac() const { return isFromMac_.load(); }
    void setIsFromMac(bool v) { isFromMac_.store(v); }
    bool startTLS() const { return startTLS_; }
    double beginTime() const { return beginTime_.load(); }
    std::shared_ptr<XmppStackDelegate> delegate() const;
    void setDelegate(const std::weak_ptr<XmppStackDelegate>& d);
    std::shared_ptr<XmppChatRoomDelegate> chatRoomDelegate() const;
    void setChatRoomDelegate(const std::weak_ptr<XmppChatRoomDelegate>& d);

    // Modules, for the room code and for tests.
    std::shared_ptr<XMPPReconnect> reconnector() const { return reconnector_; }
    std::shared_ptr<XMPPAutoPing> autoPing() const { return autoPing_; }
    std::shared_ptr<XMPPMessageArchiving> messageArchiving() const { return messageArchiving_; }
    std::shared_ptr<XMPPCompression> compression() const { return compression_; }

    // --- rooms (XmppStackRooms.cpp). The operations that send a synchronous
    // IQ must not be called on "xmppRunningQueue".
    // "conference." + domain: the service that hosts the rooms.
    std::string conferenceServiceJid() const;
    // Asks the service for the presences of all the user's rooms.
    void quickJoinAllGroup();
    void quickJoinAllGroupV2();
    // The known room of that name, else a new one registered with the
    // service (nullptr when the service refuses or does not answer).
    std::shared_ptr<XmppChatRoom> createRoom(const std::string& roomName);
    // autoJoin false: a room object only, nothing is sent.
    std::shared_ptr<XmppChatRoom> createRoomAutoJoin(const std::string& roomName, bool autoJoin);
    // The service's rooms as new (unregistered) room objects, or nothing.
    std::optional<std::vector<std::shared_ptr<XmppChatRoom>>> refreshChatRoom();
    // False only when the service answers that the room does not exist (404).
    bool hasGroup(const std::string& roomJid);
    // True when the room announces the password-protected feature.
    bool needGroupPassword(const std::string& roomJid);
    // A join presence without the password.
    void joinRoom(const std::shared_ptr<XmppChatRoom>& room, const std::string& nickName,
                  const std::string& password);
    // The registry that incoming room stanzas are routed to and new rooms
    // are entered in: the process-wide one unless the session was given one
    // of its own (several sessions in one process, as in tests).
    ChatRoomManager& roomRegistry() const;
    void setRoomRegistry(std::shared_ptr<ChatRoomManager> registry);

    // The peer helper for a user name at the stack's domain, made with the
    // stream and cached on first use; nullptr for an empty name.
    std::shared_ptr<XmppContact> chatUserWithUserId(const std::string& userName);

    // Room reports, handed at once to the chatRoomDelegate when it is set.
    using RoomText = std::optional<std::string>;
    void privateOnChatRoomJoined(const std::shared_ptr<XmppChatRoom>& room);
    void privateOnChatRoomMessageReceived();
    void privateOnChatRoomWithJoinMember(const std::shared_ptr<XmppChatRoom>& room, const base::Value& member);
    void privateOnChatRoomWithLeaveMember(const std::shared_ptr<XmppChatRoom>& room, const RoomText& nickName);
    void privateOnChatRoomWithMyJoinMember(const std::shared_ptr<XmppChatRoom>& room, const RoomText& nickName,
                                           const RoomText& affiliation);
    void privateOnChatRoomWithErrCode(const std::shared_ptr<XmppChatRoom>& room, const RoomText& errCode,
                                      const RoomText& errMsg);
    void privateOnMyLeaveChatRoom(const std::shared_ptr<XmppChatRoom>& room);
    void privateonInvateChatRoom(const std::shared_ptr<XmppChatRoom>& room);
    void privateOnChatRoomWithUpdateNickName(const std::shared_ptr<XmppChatRoom>& room, const RoomText& nickName,
                                             const RoomText& topic, std::optional<double> date);
    void privateOnChatRoomWithDestoryReason(const std::shared_ptr<XmppChatRoom>& room, const RoomText& reason,
                                            const RoomText& fromNickName);
    void privateOnChatRoomWithRemoveNickName(const std::shared_ptr<XmppChatRoom>& room,
                                             const RoomText& removeNickName, const RoomText& fromNickName,
                                             const RoomText& reason);
    void privateOnChatRoomWithRegisterDelUser(const std::shared_ptr<XmppChatRoom>& room, const RoomText& jid);
    void privateOnChatRoomWithRegisterInviteUser(const std::shared_ptr<XmppChatRoom>& room, const RoomText& jid);

    // --- XMPPMessageArchivingStorage: configured, keeps nothing.
    bool configureWithParent(XMPPMessageArchiving& parent) override { return true; }
    void archiveMessage(const base::XmlElementPtr& message, bool outgoing) override {}

    // --- XMPPStreamDelegate
    void xmppStreamWillConnect(XMPPStream& sender) override;
    void xmppStreamConnectDidTimeout(XMPPStream& sender) override;
    void xmppStreamDidConnect(XMPPStream& sender) override;
    void xmppStreamWillSecureWithSettings(XMPPStream& sender, base::Value& settings) override;
    void xmppStreamDidAuthenticate(XMPPStream& sender) override;
    void xmppStreamDidNotAuthenticate(XMPPStream& sender, const base::XmlElementPtr& error) override;
    void xmppStreamDidRegister(XMPPStream& sender) override;
    void xmppStreamDidNotRegister(XMPPStream& sender, const base::XmlElementPtr& error) override;
    bool xmppStreamDidReceiveIQ(XMPPStream& sender, const base::XmlElementPtr& iq) override;
    void xmppStreamDidReceiveError(XMPPStream& sender, const base::XmlElementPtr& error) override;
    void xmppStreamDidSendIQ(XMPPStream& sender, const base::XmlElementPtr& iq) override;
    void xmppStreamDidSendMessage(XMPPStream& sender, const base::XmlElementPtr& message) override;
    void xmppStreamDidSendPresence(XMPPStream& sender, const base::XmlElementPtr& presence) override;
    void xmppStreamDidFailToSendIQ(XMPPStream& sender, const base::XmlElementPtr& iq, const std::string& error) override;
    void xmppStreamDidFailToSendMessage(XMPPStream& sender, const base::XmlElementPtr& message,
                                        const std::string& error) override;
    void xmppStreamDidFailToSendPresence(XMPPStream& sender, const base::XmlElementPtr& presence,
                                         const std::string& error) override;
    void xmppStreamDidDisconnect(XMPPStream& sender, const std::string& error) override;

    // --- message stanzas (each waiting send waits up to 3000 s for the write
    // receipt; never call them on "xmppRunningQueue")
    static constexpr double kMessageReceiptTimeout = 3000.0;
    static std::string checkXmlmessage(const std::string& text);
    bool sendMessageToJid(const std::string& text, const std::string& to, const std::string& msgId,
                          const std::string& chatId);
    bool sendGroupMessageToJid(const std::string& text, const std::string& to,
                               const std::string& msgId, const std::string& chatId);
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
    bool sendShockMessage(const std::string& text, const std::string& to,
                          const std::string& msgId, const std::string& chatId);
    bool sendGroupShockMessage(const std::string& text, const std::string& to,
                               const std::string& msgId, const std::string& chatId);
    bool sendVoiceMsg(const std::string& json, const std::string& to, const std::string& msgId,
                      const std::string& chatId);
    bool sendGroupVoiceMsg(const std::string& json, const std::string& to,
                           const std::string& msgId, const std::string& chatId);
    bool sendImage(const std::string& url, const std::string& to, const std::string& msgId,
                   const std::string& chatId);
    bool sendGroupImage(const std::string& url, const std::string& to, const std::string& msgId,
                        const std::string& chatId);
    bool sendFileJson(const std::string& json, const std::string& to, const std::string& msgId,
                      const std::string& chatId);
    bool sendGroupFileJson(const std::string& json, const std::string& to,
                           const std::string& msgId, const std::string& chatId);
    bool sendAtuoReplyWithMessage(const std::string& text, const std::string& to,
                                  const std::string& msgId);
    void sendTypingToUserId(const std::string& to);
    bool revokeMessageId(const std::string& msgId, const std::string& message,
                         const std::string& to);
    bool revokeGroupMessageId(const std::string& msgId, const std::string& message,
                              const std::string& to);
    bool sendReplyMessageId(const std::string& replyMsgId, const std::string& replyUser,
                            const std::string& msgId, const std::string& message,
                            const std::string& groupId);
    void sendNoteToUserId(const std::string& to, const std::string& msgId,
                          const std::string& json, const std::string& chatId);
    bool sendClearAllMsgStateByReadMarkT(int64_t timeMs);
    bool sendReadStateWithMessagesIdArray(const std::string& json, const std::string& xmppId);
    bool sendReadStateWithMessageTime(int64_t timeMs, const std::string& groupName,
                                      const std::string& domain);
    bool joinShareLocationToUsers(const std::vector<std::string>& users,
                                  const std::string& shareId, int32_t msgType);
    bool sendMyLocationToUsers(const std::vector<std::string>& users,
                               const std::string& locationInfo, const std::string& shareId,
                               int32_t msgType);
    bool quitShareLocationToUsers(const std::vector<std::string>& users,
                                  const std::string& shareId, int32_t msgType);
    std::optional<std::string> beginChatWithStrId(const std::string& strId,
                                                  const std::string& pid, const std::string& ip,
                                                  const std::string& line,
                                                  const std::string& type,
                                                  const std::string& seatId);
    void endChatByChatId(const std::string& chatId, const std::string& userId);

    // --- account and contact IQs (synchronous; never on "xmppRunningQueue")
    std::optional<std::string> getRemoteLoginKey();
    std::optional<std::string> getMZPForPirun();
    std::optional<std::string> getDepInfoWithUin(const std::string& uin);
    std::optional<std::string> getUin();
    void checkInternalVersion(const std::string& clientName, int64_t version);
    std::optional<base::Value> queryRosterList();
    base::Value getRecentContact();
    void xmppContactsOnlineStatus(const std::vector<std::string>& contacts) {}
    void syncSendSearchPresence();
    void chatTransferFrom(const std::string& from, const std::string& to,
                          const std::string& user, const std::string& reson,
                          const std::string& chatId, const std::string& msgId);
    void receiveChatTransferToUser(const std::string& to, const std::string& msgId);
    void chatTransferTo(const std::string& to, const std::string& message,
                        const std::string& chatId);
    static std::optional<std::string> getJsonStringWithDictionary(const base::Value& dictionary);

    // --- friend protocol
    std::optional<base::Value> getVerifyFreindModeWithXmppId(const std::string& jid);
    bool setVerifyFreindMode(int32_t mode, const std::string& question,
                             const std::string& answer);
    // The friend list's JSON, or nothing when the request failed.
    std::optional<std::string> getFriendsJsonWithVersion(int32_t version);
    void addFriendPresenceWithXmppId(const std::string& jid, const std::string& answer);
    void validationFriendWihtXmppId(const std::string& jid, const std::string& reason);
    void agreeFriendRequestWithXmppId(const std::string& jid);
    void refusedFriendRequestWithXmppId(const std::string& jid);
    bool deleteFriendWithXmppId(const std::string& jid, int32_t mode);
    // The limit mode, or nothing (unknown) when the request failed.
    std::optional<int32_t> getReceiveMsgLimitWithXmppId(const std::string& jid);
    bool setReceiveMsgLimitWithMode(int32_t mode);
    void subscribePresenceToUser(const XMPPJID& jid);
    void addFriendSubscribe(const std::string& userName);
    void removeUser(const XMPPJID& jid);
    void removeFriendSubscribe(const std::string& userName);
    void agreeAddFriendSubscribe(const std::string& userName);

    // --- vCards, photo and push settings
    std::optional<XmppVCardResult> vcardWithJid(const std::string& jid);
    std::optional<XmppVCardResult> myVcard();
    bool updateMyVCardInfoWithPhoto(const std::optional<XmppVCardResult>& info,
                                    const std::string& photo);
    bool updateMyVCardInfoWithPhotoWithName(const std::optional<XmppVCardResult>& info,
                                            const std::optional<std::string>& photo,
                                            const std::string& name);
    bool updateMyVCardInfoWithName(const std::optional<XmppVCardResult>& info,
                                   const std::string& name) { return false; }
    bool updateMyPhoto(const std::string& photo);
    bool updateMyPhotoUrl(const std::string& url);
    static std::optional<std::string> photoWithElement(const base::XmlElementPtr& photo);
    std::optional<std::vector<std::string>> singlePushVoiceStates();
    bool singlePushVoiceState(const std::string& jid);
    bool updatesinglePushVoiceState(const std::string& jid, bool on);
    bool groupPushState(const std::string& roomJid);
    bool updateGroupPushState(const std::string& roomJid, bool on);

    // --- incoming stanzas
    // The room registry's say on group messages and presences (true: the
    // stanza was the room's); the session's room registry unless set.
    void setRoomFilters(std::function<bool(const base::XmlElementPtr&)> messageFilter,
                        std::function<bool(const base::XmlElementPtr&)> presenceFilter);
    void xmppStreamDidReceiveMessage(XMPPStream& sender, const base::XmlElementPtr& message) override;
    void xmppStreamDidReceivePresence(XMPPStream& sender, const base::XmlElementPtr& presence) override;

private:
    void innerInit(XMPPTransportFactory transportFactory);
    // connectWithTimeout; `login` is false for the engine's own retries,
    // which report no outcome of their own.
    bool connect(double timeout, XMPPError* error, bool login);
    // Reports the failure when a login is waiting for its outcome.
    void endLoginWithFailure(const std::string& code, const std::string& message);
    void reportLoginFailure(const std::string& code, const std::string& message);
    static XMPPStreamPtr makeStream(const base::ClockPtr& clock, XMPPTransportFactory transportFactory);
    // Registers or authenticates with the password on a connected stream.
    void loginOnConnectedStream();
    // A presence with show, status, priority 5 and caps; waits for its write.
    void sendShowPresence(const std::string& show, const std::string& status);
    void sendAndWait(const base::XmlElementPtr& element);
    // --- message, IQ and incoming helpers
    std::string myFullJid() const;
    std::string myBareJid() const;
    // Sends and waits up to kMessageReceiptTimeout for the write; false on
    // "xmppRunningQueue", where the wait would stall every incoming stanza.
    bool sendMessageAndWait(const base::XmlElementPtr& message);
    // Sends with a receipt that nobody waits for.
    void sendWithoutWaiting(const base::XmlElementPtr& element);
    // One live-location stanza per participant, each waited for.
    bool shareLocationToUsers(const std::vector<std::string>& users, const std::string& shareId,
                              int32_t msgType, const std::string& text);
    // The IQ manager's synchronous call keyed by the IQ's id; nothing on
    // "xmppRunningQueue".
    base::XmlElementPtr syncIq(const base::XmlElementPtr& iq);
    void dispatchIncoming(const base::XmlElementPtr& stanza, bool isPresence);

    base::ClockPtr clock_;
    XMPPStreamPtr xmppStream_;
    std::shared_ptr<XMPPReconnect> reconnector_;
    std::shared_ptr<XMPPAutoPing> autoPing_;
    std::shared_ptr<XMPPMessageArchiving> messageArchiving_;
    std::shared_ptr<XMPPCompression> compression_;
    std::unique_ptr<XmppIqManager> iqManager_;
    std::atomic<double> beginTime_{0};
    base::QueuePtr xmppQueue_;
    bool startTLS_ = false;
    std::atomic<bool> isRegister_{false};
    std::atomic<bool> isFromMac_{false};
    std::atomic<int32_t> port_{0};
    std::atomic<int32_t> productType_{0};
    // Held while compression is armed and a connect started, and while it
    // is taken off after a disconnect, so that a late disconnect report
    // never disarms the connection that followed it.
    std::mutex connectMutex_;
    // A connect timed out: connect again once the socket is closed.
    std::atomic<bool> retryAfterTimeout_{false};
    // A login was asked for and has neither a session nor a reported
    // failure yet. Changed under connectMutex_ where a connect starts and a
    // disconnect is handled.
    std::atomic<bool> loginPending_{false};

    mutable std::mutex mutex_;  // guards the strings and delegates below
    std::string domain_;
    std::string userId_;
    std::string password_;
    std::string hostName_;
    std::string appVersion_;
    std::string platform_;
    std::weak_ptr<XmppStackDelegate> delegate_;
    std::weak_ptr<XmppChatRoomDelegate> chatRoomDelegate_;
    std::shared_ptr<ChatRoomManager> roomRegistry_;  // null: the process-wide one
    // Bare JID -> peer helper, filled by chatUserWithUserId only.
    std::map<std::string, std::shared_ptr<XmppContact>> chatUserMappings_;
    std::function<bool(const base::XmlElementPtr&)> roomMessageFilter_;
    std::function<bool(const base::XmlElementPtr&)> roomPresenceFilter_;
};
