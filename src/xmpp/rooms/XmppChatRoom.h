#pragma once
#include "xmpp/rooms/ChatRoomGroupDelegate.h"
#include "xmpp/rooms/XmppChatroomConfig.h"
#include "xmpp/stream/XMPPElementReceipt.h"
#include "xmpp/stream/XMPPJID.h"

#include "base/DispatchQueue.h"
#include "base/Value.h"
#include "base/XmlElement.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class XmppStack;

// The client object of one multi-user chat room: its JID, the user's nick in
// it, whether the user has joined, and the members seen. Builds every stanza
// that acts on the room and reads the presences and messages the room sends,
// reporting what it learns through the engine's room reports.
//
// The presence and message filters run on the stream's queue; reports go out
// on the room's own serial queue in arrival order (the own join on the global
// queue, kicks and destroys at once). Operations that send a synchronous IQ
// or wait for a write must not be called on the stream's queue.
class XmppChatRoom : public std::enable_shared_from_this<XmppChatRoom> {
public:
    using JoinedBlock = std::function<void(const std::shared_ptr<XmppChatRoom>&)>;
    using ConfigTable = std::map<std::string, std::shared_ptr<XmppChatroomConfig>>;

    static constexpr const char* kMucNamespace = "http://jabber.org/protocol/muc";
    static constexpr const char* kMucUserNamespace = "http://jabber.org/protocol/muc#user";
    static constexpr const char* kMucAdminNamespace = "http://jabber.org/protocol/muc#admin";
    static constexpr const char* kMucOwnerNamespace = "http://jabber.org/protocol/muc#owner";
    static constexpr const char* kMucRegisterNamespace = "http://jabber.org/protocol/muc#register";
    static constexpr const char* kMucDelRegisterNamespace = "http://jabber.org/protocol/muc#del_register";
    static constexpr const char* kMucInviteNamespace = "http://jabber.org/protocol/muc#invite";
    static constexpr const char* kMucVcardUpdateNamespace = "http://jabber.org/protocol/muc#vcard_update";
    static constexpr const char* kMucUserMucsNamespace = "http://jabber.org/protocol/muc#user_mucs";
    static constexpr const char* kMucTrafficNode = "http://jabber.org/protocol/muc#traffic";
    static constexpr const char* kDiscoInfoNamespace = "http://jabber.org/protocol/disco#info";
    static constexpr const char* kDiscoItemsNamespace = "http://jabber.org/protocol/disco#items";
    static constexpr const char* kConferenceNamespace = "jabber:x:conference";
    static constexpr const char* kPasswordProtectedFeature = "muc_passwordprotected";
    static constexpr const char* kProfileChangedNotification = "ChatRoomProfileChangedNotification";
    static constexpr const char* kPasswordProtectNotification = "kGroupChatRommPassworProtect";
    static constexpr const char* kRemoveReason = "Sorry,I don't like you!";
    // Waits of the sends: the write of a message, the write of the leave
    // presence, and the room's confirmation of the leave.
    static constexpr double kMessageWriteTimeout = 3000.0;
    static constexpr double kQuitWriteTimeout = 2000.0;
    static constexpr double kQuitConfirmTimeout = 40.0;

    // initChatRoomWithXmppStack:domain:groupJid:. Joined from the start when
    // the room's own join was confirmed before in this process.
    static std::shared_ptr<XmppChatRoom> initChatRoomWithXmppStack(const std::shared_ptr<XmppStack>& stack,
                                                                   const std::string& domain,
                                                                   const std::string& groupJid);
    ~XmppChatRoom();
    XmppChatRoom(const XmppChatRoom&) = delete;
    XmppChatRoom& operator=(const XmppChatRoom&) = delete;

    void setNewStack(const std::shared_ptr<XmppStack>& stack);

    // --- state
    bool isJoined() const { return joined_.load(); }
    bool isPasswordProtected() const { return passwordProtected_.load(); }
    int32_t memberMaxCount() const { return memberMaxCount_.load(); }
    base::QueuePtr runningQueue() const { return chatroomQueue_; }
    const std::string& groupId() const { return groupId_; }
    const XMPPJID& groupJid() const { return groupJid_; }
    // Refreshes the members (the room traffic when none is known, then the
    // registered members) and returns a copy: member key -> member entry.
    base::Value members();
    // The members as they are, without asking the room.
    base::Value knownMembers() const;

    // --- properties
    bool autoConfirmAddGroup() const { return autoConfirmAddGroup_.load(); }
    void setAutoConfirmAddGroup(bool v) { autoConfirmAddGroup_.store(v); }
    int32_t roomState() const { return roomState_.load(); }
    void setRoomState(int32_t v) { roomState_.store(v); }
    std::string nickName() const;
    void setNickName(const std::string& v);
    std::string password() const;
    void setPassword(const std::string& v);
    std::string roomName() const;
    void setRoomName(const std::string& v);
    std::string headerUrl() const;
    void setHeaderUrl(const std::string& v);
    std::string topic() const;
    void setTopic(const std::string& v);
    std::string topicMessage() const;
    void setTopicMessage(const std::string& v);
    JoinedBlock onChatroomJoined() const;
    void setOnChatroomJoined(JoinedBlock block);
    std::shared_ptr<ChatRoomGroupDelegate> delegate() const;
    void setDelegate(const std::weak_ptr<ChatRoomGroupDelegate>& d);

    // --- joining and leaving
    // The join presence, then the registration IQ. Always true.
    bool joinWithNickName(const std::string& nickName);
    // The join presence; the registration IQ only when asked for.
    bool jonWithNickName(const std::string& nickName, bool needRegister);
    // The join presence, with the password when one is given.
    bool joinWithNickNameWithPassword(const std::string& nickName, const std::string& password);
    // Registers the user as a member of the room (no wait). Always true.
    bool registerGroup();
    // Leaves the membership, then (when joined) the room: writes the leave
    // presence and waits for the room's confirmation. False when the leave
    // presence could not be written in time.
    bool quit();
    // The leave-membership IQ alone.
    void quitGroup();

    // --- acting on the room
    bool updateGroupTopic(const std::string& topic, const std::string& myNickName);
    // A mediated invitation, then the invitation registration.
    bool inviteUser(const std::string& jid);
    bool inviteRegisterUser(const std::string& jid);
    bool setAdmin(const std::string& nickName, const std::string& jid, bool flag);
    bool removeMember(const std::string& nickName, const std::string& jid);
    void kickUser(const std::string& nickName);
    bool destoryChatRoomWithReason(const std::string& reason);
    // The room's feature names; learns whether it is password protected.
    std::set<std::string> queryInfo();
    // The owner configuration form, field by key; learns the member maximum.
    std::optional<ConfigTable> configure();
    void fetchMembers();
    void fetchExtraMembers();
    // The user's registered rooms at the service: {"groupId", "roomName"}.
    static base::Value queryAllRegisterdRoom(const std::string& serviceJid, const std::shared_ptr<XmppStack>& stack);

    // No effect.
    void fetchRoomInfo() {}
    void changePassword(const std::string& password) {}
    static void syncQuitGroupWithStack(const std::shared_ptr<XmppStack>& stack) {}
    bool setMyroomHide() { return false; }

    // --- routed stanzas (the stream's queue)
    // Always true: the presence is consumed.
    bool filterRoomPresence(const base::XmlElementPtr& presence);
    // True when the message is an ordinary group message.
    bool filterRoomMessage(const base::XmlElementPtr& message);

    // Whether the room's own join was ever confirmed in this process.
    static bool isInJoinedRoomSet(const std::string& groupId);

private:
    XmppChatRoom(const std::shared_ptr<XmppStack>& stack, const std::string& domain, const std::string& groupJid);

    void innerFilterRoomPresence(const base::XmlElementPtr& presence);
    void fetchMembersOnQueue();
    void fetchExtraMembersOnQueue();
    std::string displayNameFor(const std::string& jid, const std::string& user, const std::string& domain,
                               int32_t productType, const std::string& stackDomain) const;
    void runOnRoomQueue(const std::function<void()>& task);
    void reportOnRoomQueue(std::function<void(XmppStack&, const std::shared_ptr<XmppChatRoom>&)> report);
    void reportNow(const std::function<void(XmppStack&, const std::shared_ptr<XmppChatRoom>&)>& report);
    bool sendPresenceJoin(const std::string& nickName, const std::string& password);
    base::XmlElementPtr syncIq(const base::XmlElementPtr& iq);
    bool waitForWrite(const base::XmlElementPtr& element, double seconds);
    std::string myFullJid() const;
    double now() const;
    std::shared_ptr<XmppStack> stack() const;

    XMPPJID groupJid_;
    std::string domain_;
    mutable std::mutex mutex_;  // guards the fields below that have no atomic
    std::weak_ptr<XmppStack> internalStack_;
    XMPPElementReceiptPtr quitSignal_;
    std::atomic<bool> joined_{false};
    base::Value members_ = base::Value::object();
    base::QueuePtr chatroomQueue_;
    std::atomic<bool> passwordProtected_{false};
    std::atomic<int32_t> memberMaxCount_{0};
    std::atomic<bool> autoConfirmAddGroup_{true};
    std::atomic<int32_t> roomState_{0};
    std::string nickName_;
    std::string password_;
    std::string roomName_;
    std::string groupId_;
    std::string headerUrl_;
    std::string topic_;
    std::string topicMessage_;
    JoinedBlock onChatroomJoined_;
    std::weak_ptr<ChatRoomGroupDelegate> delegate_;
};
