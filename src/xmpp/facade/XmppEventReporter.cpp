/*
 * Receives engine and room callbacks with loose arguments, has XmppEventPayloadBuilder (aliased B)
 * build the event and payload, and raises the result through the registry. Methods with many
 * arguments first pack them into the engine's argument structs; the rest forward directly. A
 * nullopt from the builder is dropped by the optional overload of raise, so a report missing a
 * required text reaches no handler.
 */
#include "xmpp/facade/XmppEventReporter.h"

#include "xmpp/facade/XmppEventPayloadBuilder.h"

using B = XmppEventPayloadBuilder;

// Without a registry, the reporter creates its own, which delivers on the main queue.
XmppEventReporter::XmppEventReporter(std::shared_ptr<XmppEventRegistry> registry)
    : registry_(registry ? std::move(registry) : std::make_shared<XmppEventRegistry>()) {}

// The registry's raise takes the payload by value, so it is copied here; the returned count of
// queued deliveries is discarded.
void XmppEventReporter::raise(const XmppEventRaise& r) const { registry_->raise(r.event, r.payload); }

// nullopt is the builder's signal that the report raises nothing.
void XmppEventReporter::raise(const std::optional<XmppEventRaise>& r) const {
    if (r) raise(*r);
}

void XmppEventReporter::onMessageReceivedDomain(const Text& fromUser, const Text& domain,
                                                int32_t messageType, int32_t platformType,
                                                const Text& message,
                                                const base::XmlElementPtr& originalMsg,
                                                const Text& messageId, uint64_t direction,
                                                double stamp, const Text& extendInfo,
                                                const Text& autoReply, const Text& chatId) {
    // The stamp is a plain double here and is always set, so the builder's fallback to the current
    // time never applies on this path.
    XmppChatMessageArgs a;
    a.fromUser = fromUser;
    a.domain = domain;
    a.messageType = messageType;
    a.platformType = platformType;
    a.message = message;
    a.originalMsg = originalMsg;
    a.messageId = messageId;
    a.direction = direction;
    a.stamp = stamp;
    a.extendInfo = extendInfo;
    a.autoReply = autoReply;
    a.chatId = chatId;
    raise(B::onMessageReceived(a));
}

// The payload holds only sender, domain and message.
void XmppEventReporter::onMessageReceivedWithDomain(const Text& fromUser, const Text& domain,
                                                    int32_t, int32_t, const Text& message,
                                                    const Text&) {
    raise(B::onMessageReceivedWithDomain(fromUser, domain, message));
}

void XmppEventReporter::onGroupMessageReceived(const Text& roomName, const Text& domain,
                                               const Text& nickName, int32_t messageType,
                                               int32_t platformType, const Text& message,
                                               const base::XmlElementPtr& originalMsg,
                                               const Text& messageId, double stamp,
                                               const Text& extendInfo, const Text& replyMsgId,
                                               const Text& replyUser, const Text& chatId) {
    // Packed so the builder can pick voice, media or fallback by messageType; the stamp is always
    // present, so even the fallback branch writes it.
    XmppGroupMessageArgs a;
    a.roomName = roomName;
    a.domain = domain;
    a.nickName = nickName;
    a.messageType = messageType;
    a.platformType = platformType;
    a.message = message;
    a.originalMsg = originalMsg;
    a.messageId = messageId;
    a.stamp = stamp;
    a.extendInfo = extendInfo;
    a.replyMsgId = replyMsgId;
    a.replyUser = replyUser;
    a.chatId = chatId;
    raise(B::onGroupMessageReceived(a));
}

void XmppEventReporter::onShareLocationMessageReceived(const Text& fromUser, const Text& domain,
                                                       const Text& shareId, int32_t messageType,
                                                       int32_t platformType, const Text& message,
                                                       double stamp, const Text& extendInfo) {
    // All fields are copied as given; the stamp is always set, so it reaches the payload
    // unchanged.
    XmppShareLocationArgs a;
    a.fromUser = fromUser;
    a.domain = domain;
    a.shareId = shareId;
    a.messageType = messageType;
    a.platformType = platformType;
    a.message = message;
    a.stamp = stamp;
    a.extendInfo = extendInfo;
    raise(B::onShareLocationMessageReceived(a));
}

void XmppEventReporter::onReadStateReceived(const Text& readType, const Text& jid,
                                            const Text& infoStr, const Text& fromBareJid) {
    // Forwards the sender so handlers can tell the user's own devices from a peer.
    raise(B::onReadStateReceived(readType, jid, infoStr, fromBareJid));
}

void XmppEventReporter::onSystemMsgReceived(const Text& message, const Text& messageId,
                                            double stamp) {
    // The stamp always arrives, so the payload carries it unchanged.
    raise(B::onSystemMsgReceived(message, messageId, stamp));
}

void XmppEventReporter::onTypingReceived(const std::string& fromBareJid) {
    // The std::string becomes a present Text, so "fromId" is the given text, empty or not.
    raise(B::onTypingReceived(fromBareJid));
}

void XmppEventReporter::onPirunNoteReceived(const Text& message, const std::string& fromBareJid,
                                            double stamp) {
    // The note text is forwarded as the builder's infoStr.
    raise(B::onPirunNoteReceived(message, fromBareJid, stamp));
}

void XmppEventReporter::onPirunEndReceivedFrom(const std::string& fromBareJid, double stamp) {
    raise(B::onPirunEndReceived(fromBareJid, stamp));
}

void XmppEventReporter::onRevokeReceived(const std::string& fromBareJid, const Text& messageId,
                                         const Text& message, const Text& nickName) {
    // The sender becomes a present Text, but an empty one still fails the builder's check and
    // raises nothing.
    raise(B::onRevokeReceived(fromBareJid, messageId, message, nickName));
}

void XmppEventReporter::onReceivePublicNumberMsg(const base::Value& dic) {
    // A null value raises nothing; any other value is raised as it is.
    raise(B::onReceivePublicNumberMsg(dic));
}

void XmppEventReporter::receTransferChatWithFrom(const std::string& fromBareJid,
                                                 const Text& msgId) {
    // Both sender and msgId must be non-empty for anything to be raised.
    raise(B::receTransferChat(fromBareJid, msgId));
}

void XmppEventReporter::onTransferChatWithFrom(const std::string& fromBareJid, int32_t msgType,
                                               const Text& chatId, const Text& msgId,
                                               const Text& json) {
    // Nothing is raised unless sender and JSON text are both non-empty.
    raise(B::onTransferChat(fromBareJid, msgType, chatId, msgId, json));
}

void XmppEventReporter::userMucList(const Text& mucList) { raise(B::userMucList(mucList)); }

void XmppEventReporter::configWithRemoteKey(const Text& key, int64_t systemTime) {
    // The remote key becomes "" when missing; the time is passed as the integer given.
    raise(B::configWithRemoteKey(key, systemTime));
}

void XmppEventReporter::validationFriendFromUserId(const Text& fromBareJid, const Text& body) {
    // The sender's bare JID goes under "from".
    raise(B::validationFriend(fromBareJid, body));
}

void XmppEventReporter::verifyFriendPresenceWithFrom(const Text& from, const Text& to,
                                                     int32_t direction, const Text& result,
                                                     const Text& reason) {
    raise(B::verifyFriendPresence(from, to, direction, result, reason));
}

void XmppEventReporter::onUserPresenceChange(const std::string& bareJid) {
    // The payload value is the JID text itself.
    raise(B::onUserPresenceChange(bareJid));
}

// The room alone is the payload, with a null value.
void XmppEventReporter::onChatRoomJoined(const Room& room) { raise(B::onChatRoomJoined(room)); }

void XmppEventReporter::onChatRoomWithJoinMember(const Room& room, const base::Value& member) {
    // A member that is not a dictionary reaches handlers as an empty dictionary.
    raise(B::onChatRoomWithJoinMember(room, member));
}

void XmppEventReporter::onChatRoomWithLeaveMember(const Room& room, const Text& nickName) {
    raise(B::onChatRoomWithLeaveMember(room, nickName));
}

void XmppEventReporter::onChatRoomWithMyJoin(const Room& room, const Text& nickName,
                                             const Text& affiliation) {
    // Nickname and affiliation become "" when missing.
    raise(B::onChatRoomWithMyJoin(room, nickName, affiliation));
}

void XmppEventReporter::onChatRoomWithErrCode(const Room& room, const Text& errCode,
                                              const Text& errMsg) {
    // The room's error code and message become "" when missing.
    raise(B::onChatRoomWithErrCode(room, errCode, errMsg));
}

// Handlers get an empty dictionary beside the room.
void XmppEventReporter::onChatRoomMyLeave(const Room& room) { raise(B::onChatRoomMyLeave(room)); }

void XmppEventReporter::onInviteChatRoom(const Room& room) { raise(B::onInviteChatRoom(room)); }

void XmppEventReporter::onChatRoomWithUpdateNickName(const Room& room, const Text& nickName,
                                                     const Text& topic,
                                                     std::optional<double> date) {
    // A missing or empty nickname raises nothing; a missing date becomes now.
    raise(B::onChatRoomWithUpdateNickName(room, nickName, topic, date));
}

void XmppEventReporter::onChatRoomWithDestroyReason(const Room& room, const Text& reason,
                                                    const Text& fromNickName) {
    // A null room raises nothing.
    raise(B::onChatRoomWithDestroyReason(room, reason, fromNickName));
}

void XmppEventReporter::onChatRoomWithRemoveNickName(const Room& room, const Text& removeNickName,
                                                     const Text& fromNickName,
                                                     const Text& reason) {
    // All three texts default to "" in the payload.
    raise(B::onChatRoomWithRemoveNickName(room, removeNickName, fromNickName, reason));
}

void XmppEventReporter::onChatRoomWithRegisterDelUser(const Room& room, const Text& jid) {
    // The payload holds only "Jid" beside the room.
    raise(B::onChatRoomWithRegisterDelUser(room, jid));
}

void XmppEventReporter::onChatRoomWithRegisterInviteUser(const Room& room, const Text& jid) {
    // The payload holds only "Jid" beside the room, "" when missing.
    raise(B::onChatRoomWithRegisterInviteUser(room, jid));
}
