/*
 * Declares the base that turns engine and room reports into numbered events. Each report method
 * builds one event and hands it to one of the two protected raise overloads. Those overloads
 * deliver the event through registry_, the registry passed in at construction. Because the
 * registry is shared, a subclass (the facade) and this base reach the same set of registered
 * handlers. The room methods here are not virtual and take plain Text arguments; a subclass that
 * also implements the room delegate declares its own forms of the same names.
 */
#pragma once
#include "xmpp/facade/XmppEventRaise.h"
#include "xmpp/facade/XmppEventRegistry.h"
#include "xmpp/engine/XmppStackMessageDelegate.h"

#include <memory>
#include <optional>

class XmppChatRoom;

// Turns every report of the engine about incoming stanzas, and every report
// of the rooms, into its numbered event: builds the payload and delivers it
// through the registry (on the main queue, after the reporter returns).
class XmppEventReporter : public XmppStackMessageDelegate {
public:
    // Keeps the shared registry for all later raises; registry() dereferences it without a check,
    // so a null registry must not be passed.
    explicit XmppEventReporter(std::shared_ptr<XmppEventRegistry> registry);

    // Returns the registry by reference; the facade uses it for addTarget and removeEvent and to
    // raise event 10 without a payload builder.
    XmppEventRegistry& registry() const { return *registry_; }

    // --- incoming messages and presences
    void onMessageReceivedDomain(const Text& fromUser, const Text& domain, int32_t messageType,
                                 int32_t platformType, const Text& message,
                                 const base::XmlElementPtr& originalMsg, const Text& messageId,
                                 uint64_t direction, double stamp, const Text& extendInfo,
                                 const Text& autoReply, const Text& chatId) override;
    using XmppStackMessageDelegate::onMessageReceivedWithDomain;
    // The six-argument form (raises 212 with "fromId", "domain", "msg").
    void onMessageReceivedWithDomain(const Text& fromUser, const Text& domain,
                                     int32_t messageType, int32_t platformType,
                                     const Text& message, const Text& messageId);
    // Unlike the one-to-one report, a group message carries a sender nickname and the id and user
    // of the message it replies to, but no direction.
    void onGroupMessageReceived(const Text& roomName, const Text& domain, const Text& nickName,
                                int32_t messageType, int32_t platformType, const Text& message,
                                const base::XmlElementPtr& originalMsg, const Text& messageId,
                                double stamp, const Text& extendInfo, const Text& replyMsgId,
                                const Text& replyUser, const Text& chatId) override;
    void onShareLocationMessageReceived(const Text& fromUser, const Text& domain,
                                        const Text& shareId, int32_t messageType,
                                        int32_t platformType, const Text& message, double stamp,
                                        const Text& extendInfo) override;
    void onReadStateReceived(const Text& readType, const Text& jid, const Text& infoStr,
                             const Text& fromBareJid) override;
    void onSystemMsgReceived(const Text& message, const Text& messageId, double stamp) override;
    // Typing, pirun and revoke reports name the sender by a std::string bare JID instead of Text.
    void onTypingReceived(const std::string& fromBareJid) override;
    void onPirunNoteReceived(const Text& message, const std::string& fromBareJid,
                             double stamp) override;
    void onPirunEndReceivedFrom(const std::string& fromBareJid, double stamp) override;
    void onRevokeReceived(const std::string& fromBareJid, const Text& messageId, const Text& message,
                          const Text& nickName) override;
    // The only message report that arrives as one parsed value rather than as separate texts.
    void onReceivePublicNumberMsg(const base::Value& dic) override;
    void receTransferChatWithFrom(const std::string& fromBareJid, const Text& msgId) override;
    void onTransferChatWithFrom(const std::string& fromBareJid, int32_t msgType,
                                const Text& chatId, const Text& msgId, const Text& json) override;
    void userMucList(const Text& mucList) override;
    void configWithRemoteKey(const Text& key, int64_t systemTime) override;
    void validationFriendFromUserId(const Text& fromBareJid, const Text& body) override;
    // Here direction is an int32_t, while the one-to-one message report carries it as uint64_t.
    void verifyFriendPresenceWithFrom(const Text& from, const Text& to, int32_t direction,
                                      const Text& result, const Text& reason) override;
    void onUserPresenceChange(const std::string& bareJid) override;

    // --- rooms
    using Room = std::shared_ptr<XmppChatRoom>;
    // Each room report takes the room as a shared pointer, plus the texts its event needs.
    void onChatRoomJoined(const Room& room);
    // Empty body: a room message report raises nothing here.
    void onChatRoomMessageReceived() {}
    void onChatRoomWithJoinMember(const Room& room, const base::Value& member);
    void onChatRoomWithLeaveMember(const Room& room, const Text& nickName);
    void onChatRoomWithMyJoin(const Room& room, const Text& nickName, const Text& affiliation);
    void onChatRoomWithErrCode(const Room& room, const Text& errCode, const Text& errMsg);
    void onChatRoomMyLeave(const Room& room);
    void onInviteChatRoom(const Room& room);
    // The date is optional, so a topic or nickname change can be reported without a timestamp.
    void onChatRoomWithUpdateNickName(const Room& room, const Text& nickName, const Text& topic,
                                      std::optional<double> date);
    void onChatRoomWithDestroyReason(const Room& room, const Text& reason,
                                     const Text& fromNickName);
    void onChatRoomWithRemoveNickName(const Room& room, const Text& removeNickName,
                                      const Text& fromNickName, const Text& reason);
    void onChatRoomWithRegisterDelUser(const Room& room, const Text& jid);
    void onChatRoomWithRegisterInviteUser(const Room& room, const Text& jid);

protected:
    // Hands one built event to the shared registry.
    void raise(const XmppEventRaise& raise) const;
    // Accepts an optional event, so callers can pass a builder's result straight through without
    // unpacking it.
    void raise(const std::optional<XmppEventRaise>& raise) const;

private:
    // Shared ownership of the registry, set by the constructor.
    std::shared_ptr<XmppEventRegistry> registry_;
};
