/*
 * Turns each engine or room report into an event number and a payload: a base::Value that is null,
 * a text or a dictionary with fixed keys, plus the room for room events. Each builder starts a
 * fresh dictionary, fills it from optional texts, and hands it to make, which packs the event
 * number, value and room into an XmppEventRaise. Builders that return an optional drop any report
 * whose required texts are missing or empty, as judged by present, and the caller then raises
 * nothing. Missing dates become the current clock time through dateOrNow, and missing texts mostly
 * become "" through orEmpty.
 */
#include "xmpp/facade/XmppEventPayloadBuilder.h"

#include "xmpp/facade/XmppEventType.h"

#include "base/Clock.h"

namespace {

using Text = XmppEventPayloadBuilder::Text;

// A missing text and a present empty text both come out as "", so handlers cannot tell the two
// apart in keys written this way.
std::string orEmpty(const Text& text) { return text.value_or(std::string()); }

// The defaults give a null value and no room; that is how the events that carry nothing, or carry
// only the room, are built.
XmppEventRaise make(int32_t event, base::Value value = nullptr,
                    std::shared_ptr<XmppChatRoom> room = nullptr) {
    return XmppEventRaise{event, XmppEventPayload{std::move(value), std::move(room)}};
}

// A dictionary that begins empty (and stays a dictionary when nothing is added).
base::Value dictionary() { return base::Value::object(); }

}  // namespace

// The stanza's own stamp wins; only when it is absent is the shared clock read, so two payloads
// built without a date at different moments carry different stamps.
double XmppEventPayloadBuilder::dateOrNow(std::optional<double> date) {
    return date ? *date : base::Clock::shared()->now();
}

void XmppEventPayloadBuilder::safeSaveDic(base::Value& dic, const Text& value,
                                          const std::string& key) {
    // Only an absent value or an empty key is skipped; a present empty text is still stored, so ""
    // can appear under a key written this way.
    if (!value || key.empty()) return;
    dic[key] = *value;
}

// --- session

XmppEventRaise XmppEventPayloadBuilder::loginComplate() { return make(XmppEventLoginComplate); }

// Both keys are always present, as "" when the engine gave no code or message.
XmppEventRaise XmppEventPayloadBuilder::loginFaild(const Text& errCode, const Text& errMsg) {
    base::Value v = dictionary();
    v["errCode"] = orEmpty(errCode);
    v["errMsg"] = orEmpty(errMsg);
    return make(XmppEventLoginFaild, std::move(v));
}

// Raises the same event number as a failed login, with an empty code and a fixed non-empty
// message, so every handler of login failure also hears of this logout.
XmppEventRaise XmppEventPayloadBuilder::logout() {
    base::Value v = dictionary();
    v["errCode"] = "";
    v["errMsg"] = "网络断开,登录失败。";
    return make(XmppEventLoginFaild, std::move(v));
}

XmppEventRaise XmppEventPayloadBuilder::registerSuccess() { return make(XmppEventRegisterSuccess); }

XmppEventRaise XmppEventPayloadBuilder::registerFaild() { return make(XmppEventRegisterFaild); }

// SystemTime is stored as the integer passed in, not turned into a date in seconds.
XmppEventRaise XmppEventPayloadBuilder::configWithRemoteKey(const Text& key, int64_t systemTime) {
    base::Value v = dictionary();
    v["RemoteKey"] = orEmpty(key);
    v["SystemTime"] = systemTime;
    return make(XmppEventRemoteKeyAndSystemTime, std::move(v));
}

XmppEventRaise XmppEventPayloadBuilder::userMucList(const Text& mucList) {
    base::Value v = dictionary();
    v["MucListStr"] = orEmpty(mucList);
    return make(XmppEventUserMucList, std::move(v));
}

// --- messages

std::optional<XmppEventRaise> XmppEventPayloadBuilder::onMessageReceived(
    const XmppChatMessageArgs& a) {
    // A chat message needs a non-empty sender and a non-empty domain; without them nothing is
    // raised, whatever the message type.
    if (!present(a.fromUser) || !present(a.domain)) return std::nullopt;

    int32_t event = XmppEventChatMsg;
    bool voice = false;
    bool autoReply = false;
    // Example: type 2 stays a chat event and gains msgtype "msgVoice"; type 3 becomes the image
    // event; types 5 and 10 also need a non-empty message; any other type, such as 1, stays a chat
    // event and is the only case that gets an "autoReply" key.
    switch (a.messageType) {
    case 2: voice = true; break;
    case 3: event = XmppEventChatImage; break;
    case 5:
        if (!present(a.message)) return std::nullopt;
        event = XmppEventChatFile;
        break;
    case 10:
        if (!present(a.message)) return std::nullopt;
        event = XmppEventChatShock;
        break;
    default: autoReply = true; break;
    }

    base::Value v = dictionary();
    v["fromId"] = *a.fromUser;
    v["domain"] = *a.domain;
    v["msg"] = orEmpty(a.message);
    // Seconds since 1970 with fractions; without a stamp this is the time of building.
    v["stamp"] = dateOrNow(a.stamp);
    // The direction is stored as an unsigned 64-bit number.
    v["direction"] = static_cast<uint64_t>(a.direction);
    v["msgId"] = orEmpty(a.messageId);
    if (voice) v["msgtype"] = "msgVoice";
    // The platform type goes under the key "payformType"; handlers read it by that exact spelling.
    v["payformType"] = a.platformType;
    v["msgType"] = a.messageType;
    v["extendInfo"] = orEmpty(a.extendInfo);
    // A missing autoReply becomes the text "false", not a boolean.
    if (autoReply) v["autoReply"] = a.autoReply.value_or("false");
    v["chatId"] = orEmpty(a.chatId);
    return make(event, std::move(v));
}

// Never dropped: exactly the three keys, each "" when the engine gave nothing.
XmppEventRaise XmppEventPayloadBuilder::onMessageReceivedWithDomain(const Text& fromUser,
                                                                    const Text& domain,
                                                                    const Text& message) {
    base::Value v = dictionary();
    v["fromId"] = orEmpty(fromUser);
    v["domain"] = orEmpty(domain);
    v["msg"] = orEmpty(message);
    return make(XmppEventChatMsg, std::move(v));
}

std::optional<XmppEventRaise> XmppEventPayloadBuilder::onGroupMessageReceived(
    const XmppGroupMessageArgs& a) {
    base::Value v = dictionary();
    // Voice (type 2) is raised even with a missing or empty message, and its msgType is written as
    // the constant 2.
    if (a.messageType == 2) {
        v["fromId"] = orEmpty(a.roomName);
        v["domain"] = orEmpty(a.domain);
        v["nickName"] = orEmpty(a.nickName);
        v["msg"] = orEmpty(a.message);
        v["stamp"] = dateOrNow(a.stamp);
        v["msgId"] = orEmpty(a.messageId);
        v["msgtype"] = "msgVoice";
        v["payformType"] = a.platformType;
        v["msgType"] = 2;
        v["extendInfo"] = orEmpty(a.extendInfo);
        v["chatId"] = orEmpty(a.chatId);
        return make(XmppEventGroupMsg, std::move(v));
    }
    // Every group message other than voice needs a non-empty message; otherwise nothing is raised.
    if (!present(a.message)) return std::nullopt;

    // The value 0 marks a type other than 3, 5 or 10 and sends the message to the fallback branch
    // below.
    int32_t event = 0;
    switch (a.messageType) {
    case 3: event = XmppEventGroupImage; break;
    case 5: event = XmppEventGroupFile; break;
    case 10: event = XmppEventGroupShock; break;
    default: break;
    }
    // Image, file and shock messages get every key, with "" for missing texts and the current time
    // for a missing stamp.
    if (event != 0) {
        v["fromId"] = orEmpty(a.roomName);
        v["domain"] = orEmpty(a.domain);
        v["nickName"] = orEmpty(a.nickName);
        v["msg"] = *a.message;
        v["stamp"] = dateOrNow(a.stamp);
        v["msgId"] = orEmpty(a.messageId);
        v["payformType"] = a.platformType;
        v["msgType"] = a.messageType;
        v["extendInfo"] = orEmpty(a.extendInfo);
        v["chatId"] = orEmpty(a.chatId);
        return make(event, std::move(v));
    }

    // Every other type: only what the stanza carries.
    safeSaveDic(v, a.roomName, "fromId");
    safeSaveDic(v, a.domain, "domain");
    safeSaveDic(v, a.nickName, "nickName");
    safeSaveDic(v, a.message, "msg");
    // In this branch a missing stamp leaves the key out instead of using the current time, unlike
    // the other branches.
    if (a.stamp) v["stamp"] = *a.stamp;
    safeSaveDic(v, a.messageId, "msgId");
    v["payformType"] = a.platformType;
    v["msgType"] = a.messageType;
    safeSaveDic(v, a.extendInfo, "extendInfo");
    // The reply fields appear only in this branch, and only when the stanza carries them.
    safeSaveDic(v, a.replyMsgId, "replyMsgId");
    safeSaveDic(v, a.replyUser, "replyUser");
    safeSaveDic(v, a.chatId, "chatId");
    // Example: type 1 with message "hi", no stamp and no reply fields gives msg "hi", payformType
    // and msgType 1, but no "stamp", "replyMsgId" or "replyUser" key, under the group message
    // event.
    return make(XmppEventGroupMsg, std::move(v));
}

// Never dropped: every text defaults to "" and the stamp to now.
XmppEventRaise XmppEventPayloadBuilder::onShareLocationMessageReceived(
    const XmppShareLocationArgs& a) {
    base::Value v = dictionary();
    v["fromId"] = orEmpty(a.fromUser);
    v["domain"] = orEmpty(a.domain);
    v["msg"] = orEmpty(a.message);
    v["stamp"] = dateOrNow(a.stamp);
    v["shareId"] = orEmpty(a.shareId);
    v["payformType"] = a.platformType;
    v["msgType"] = a.messageType;
    v["extendInfo"] = orEmpty(a.extendInfo);
    return make(XmppEventShareLocationMsg, std::move(v));
}

XmppEventRaise XmppEventPayloadBuilder::onSystemMsgReceived(const Text& message,
                                                            const Text& messageId,
                                                            std::optional<double> stamp) {
    // All three keys are always present; "msgId" is "" when the engine gave none.
    base::Value v = dictionary();
    v["msg"] = orEmpty(message);
    v["stamp"] = dateOrNow(stamp);
    v["msgId"] = orEmpty(messageId);
    return make(XmppEventSystemMsg, std::move(v));
}

XmppEventRaise XmppEventPayloadBuilder::onTypingReceived(const Text& fromBareJid) {
    // "fromId" is the only key, "" when the sender is missing.
    base::Value v = dictionary();
    v["fromId"] = orEmpty(fromBareJid);
    return make(XmppEventTyping, std::move(v));
}

XmppEventRaise XmppEventPayloadBuilder::onReadStateReceived(const Text& readType, const Text& jid,
                                                            const Text& infoStr,
                                                            const Text& fromBareJid) {
    base::Value v = dictionary();
    v["readType"] = orEmpty(readType);
    v["jid"] = orEmpty(jid);
    v["infoStr"] = orEmpty(infoStr);
    v["fromId"] = orEmpty(fromBareJid);
    return make(XmppEventReadState, std::move(v));
}

// The note text travels as "infoStr"; a missing date falls back to now.
XmppEventRaise XmppEventPayloadBuilder::onPirunNoteReceived(const Text& infoStr,
                                                            const Text& fromBareJid,
                                                            std::optional<double> stamp) {
    base::Value v = dictionary();
    v["fromId"] = orEmpty(fromBareJid);
    v["infoStr"] = orEmpty(infoStr);
    v["stamp"] = dateOrNow(stamp);
    return make(XmppEventPirunNote, std::move(v));
}

XmppEventRaise XmppEventPayloadBuilder::onPirunEndReceived(const Text& fromBareJid,
                                                           std::optional<double> stamp) {
    // Only sender and stamp; the stamp falls back to now.
    base::Value v = dictionary();
    v["fromId"] = orEmpty(fromBareJid);
    v["stamp"] = dateOrNow(stamp);
    return make(XmppEventPirunEnd, std::move(v));
}

std::optional<XmppEventRaise> XmppEventPayloadBuilder::onRevokeReceived(const Text& fromBareJid,
                                                                        const Text& messageId,
                                                                        const Text& message,
                                                                        const Text& nickName) {
    // Sender and message text must both be non-empty; a missing messageId only becomes "".
    if (!present(fromBareJid) || !present(message)) return std::nullopt;
    base::Value v = dictionary();
    v["fromId"] = *fromBareJid;
    v["messageId"] = orEmpty(messageId);
    v["message"] = *message;
    // "nickName" is left out unless non-empty, so handlers can test for the key itself.
    if (present(nickName)) v["nickName"] = *nickName;
    return make(XmppEventRevoke, std::move(v));
}

std::optional<XmppEventRaise> XmppEventPayloadBuilder::onReceivePublicNumberMsg(
    const base::Value& dic) {
    // Only a null value is dropped; any other value, dictionary or not, is passed through
    // unchanged as the payload.
    if (dic.is_null()) return std::nullopt;
    return make(XmppEventPublicNumberMsg, dic);
}

XmppEventRaise XmppEventPayloadBuilder::onUserPresenceChange(const Text& bareJid) {
    // The payload value is the bare JID text itself, not a dictionary.
    return make(XmppEventUserPresenceChange, base::Value(orEmpty(bareJid)));
}

std::optional<XmppEventRaise> XmppEventPayloadBuilder::onTransferChat(const Text& fromBareJid,
                                                                      int32_t msgType,
                                                                      const Text& chatId,
                                                                      const Text& msgId,
                                                                      const Text& json) {
    // Sender and JSON text are required; "ChatId" and "MsgId" are added whenever the engine
    // supplied them, even as empty texts.
    if (!present(fromBareJid) || !present(json)) return std::nullopt;
    base::Value v = dictionary();
    v["MsgType"] = msgType;
    safeSaveDic(v, chatId, "ChatId");
    safeSaveDic(v, msgId, "MsgId");
    v["Json"] = *json;
    v["From"] = *fromBareJid;
    return make(XmppEventTransferChat, std::move(v));
}

std::optional<XmppEventRaise> XmppEventPayloadBuilder::receTransferChat(const Text& fromBareJid,
                                                                        const Text& msgId) {
    // Both sender and message id must be non-empty, or nothing is raised.
    if (!present(fromBareJid) || !present(msgId)) return std::nullopt;
    base::Value v = dictionary();
    v["MsgId"] = *msgId;
    v["From"] = *fromBareJid;
    return make(XmppEventReceiveTransferChat, std::move(v));
}

// --- friends

XmppEventRaise XmppEventPayloadBuilder::verifyFriendPresence(const Text& from, const Text& to,
                                                             int32_t direction, const Text& result,
                                                             const Text& reason) {
    // All five keys are always present; direction is stored as the integer given.
    base::Value v = dictionary();
    v["from"] = orEmpty(from);
    v["to"] = orEmpty(to);
    v["direction"] = direction;
    v["result"] = orEmpty(result);
    v["reason"] = orEmpty(reason);
    return make(XmppEventFriendPresence, std::move(v));
}

XmppEventRaise XmppEventPayloadBuilder::validationFriend(const Text& from, const Text& body) {
    base::Value v = dictionary();
    // Both keys are always present, "" when missing.
    v["from"] = orEmpty(from);
    v["body"] = orEmpty(body);
    return make(XmppEventFriendValidation, std::move(v));
}

// --- rooms

XmppEventRaise XmppEventPayloadBuilder::onChatRoomJoined(const Room& room) {
    // A null value: the room alone is the payload.
    return make(XmppEventChatRoomJoined, nullptr, room);
}

XmppEventRaise XmppEventPayloadBuilder::onChatRoomWithJoinMember(const Room& room,
                                                                 const base::Value& member) {
    // A member that is not a dictionary, null included, becomes an empty dictionary, so handlers
    // always find a dictionary beside the room.
    base::Value v = member.is_object() ? member : dictionary();
    return make(XmppEventChatRoomJoinMember, std::move(v), room);
}

XmppEventRaise XmppEventPayloadBuilder::onChatRoomWithLeaveMember(const Room& room,
                                                                  const Text& nickName) {
    base::Value v = dictionary();
    // Always a dictionary with "NickName", "" when missing.
    v["NickName"] = orEmpty(nickName);
    return make(XmppEventChatRoomLeaveMember, std::move(v), room);
}

XmppEventRaise XmppEventPayloadBuilder::onChatRoomWithMyJoin(const Room& room,
                                                             const Text& nickName,
                                                             const Text& affiliation) {
    base::Value v = dictionary();
    v["NickName"] = orEmpty(nickName);
    v["Affiliation"] = orEmpty(affiliation);
    return make(XmppEventChatRoomMyJoin, std::move(v), room);
}

XmppEventRaise XmppEventPayloadBuilder::onChatRoomMyLeave(const Room& room) {
    // An empty dictionary rather than null, so this payload differs from the room-only ones such
    // as joined and invite.
    return make(XmppEventChatRoomMyLeave, dictionary(), room);
}

XmppEventRaise XmppEventPayloadBuilder::onChatRoomWithErrCode(const Room& room,
                                                              const Text& errCode,
                                                              const Text& errMsg) {
    // Both error keys are always present, as "" when missing.
    base::Value v = dictionary();
    v["errCode"] = orEmpty(errCode);
    v["errMsg"] = orEmpty(errMsg);
    return make(XmppEventChatRoomError, std::move(v), room);
}

XmppEventRaise XmppEventPayloadBuilder::onInviteChatRoom(const Room& room) {
    // Like the joined event, a null value with the room beside it.
    return make(XmppEventInviteChatRoom, nullptr, room);
}

std::optional<XmppEventRaise> XmppEventPayloadBuilder::onChatRoomWithUpdateNickName(
    const Room& room, const Text& nickName, const Text& topic, std::optional<double> date) {
    // A missing or empty nickname drops the report; the topic may be empty and becomes "" when
    // missing.
    if (!present(nickName)) return std::nullopt;
    base::Value v = dictionary();
    v["NickName"] = *nickName;
    v["Topic"] = orEmpty(topic);
    // A missing date falls back to now.
    v["Date"] = dateOrNow(date);
    return make(XmppEventChatRoomTopicChange, std::move(v), room);
}

std::optional<XmppEventRaise> XmppEventPayloadBuilder::onChatRoomWithDestroyReason(
    const Room& room, const Text& reason, const Text& fromNickName) {
    // The only builder that checks the room: a destroy without a room raises nothing.
    if (!room) return std::nullopt;
    base::Value v = dictionary();
    v["Reason"] = orEmpty(reason);
    v["FromNickName"] = orEmpty(fromNickName);
    return make(XmppEventChatRoomDestroy, std::move(v), room);
}

XmppEventRaise XmppEventPayloadBuilder::onChatRoomWithRemoveNickName(const Room& room,
                                                                     const Text& removeNickName,
                                                                     const Text& fromNickName,
                                                                     const Text& reason) {
    // Never dropped: all three texts default to "", and the room is passed on even when null.
    base::Value v = dictionary();
    v["Reason"] = orEmpty(reason);
    v["RemoveNickName"] = orEmpty(removeNickName);
    v["FromNickName"] = orEmpty(fromNickName);
    return make(XmppEventChatRoomRemoveMember, std::move(v), room);
}

XmppEventRaise XmppEventPayloadBuilder::onChatRoomWithRegisterDelUser(const Room& room,
                                                                      const Text& jid) {
    // Only "Jid" beside the room, "" when missing.
    base::Value v = dictionary();
    v["Jid"] = orEmpty(jid);
    return make(XmppEventChatRoomRegisterDelUser, std::move(v), room);
}

XmppEventRaise XmppEventPayloadBuilder::onChatRoomWithRegisterInviteUser(const Room& room,
                                                                         const Text& jid) {
    // Same shape as the delete event: only "Jid", "" when missing.
    base::Value v = dictionary();
    v["Jid"] = orEmpty(jid);
    return make(XmppEventChatRoomRegisterInviteUser, std::move(v), room);
}
