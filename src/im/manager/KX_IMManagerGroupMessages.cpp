// The receiving end of group chats: text and every other type (213), images
// (215), files (217) and window shakes (219). Each moves its payload to the
// "Receive Msg" queue, decides the direction by the sender's room nick (the
// room sends my own messages back to me), stores and announces the message,
// marks mentions of everyone and of me, and plays the new-message sound once
// for a burst of group messages.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"

#include "store/IMDataManager.h"

#include "base/MainQueue.h"

#include <algorithm>
#include <cmath>

using base::Value;

namespace {

// Format string that ImPayload::format fills with the sender's nick to make the text of a shake
// message.
constexpr const char* kGroupShockReceived = "%@给您发送了一个窗口抖动。";
// Prefix that markMentions accepts, besides "all" in any case, as a mention of everyone.
constexpr const char* kAllMembers = "全体成员";
// Text msgType for which an incoming message also calls recordShareInvitation.
constexpr int32_t kShareLocationInvitation = 8192;

int64_t groupDateOf(const Value& payload) {
    if (!payload.is_object() || !payload.contains("stamp") || !payload["stamp"].is_number()) return 0;
    // The stamp is truncated toward zero: 1700000000.9 gives 1700000000. A missing or non-number
    // stamp gives 0.
    return static_cast<int64_t>(std::trunc(payload["stamp"].get<double>()));
}

std::string groupJidOf(const Value& payload) {
    // The result is built even from missing fields: an empty fromId and domain give "@".
    return ImPayload::text(payload, "fromId") + "@" + ImPayload::text(payload, "domain");
}

bool beginsWith(const std::string& text, const std::string& prefix) {
    // An empty prefix never matches, so an empty own nick can never trigger a mention of me.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// Unit of work for handleIncomingGroup: kind selects the branch, and payload is copied into the
// receive-queue closure.
struct KX_IMManager::IncomingGroup {
    enum Kind { Text, Image, File, Shock };
    Kind kind;
    Value payload;
};

std::string KX_IMManager::myRoomNick() { return getLastUserName().value_or(""); }

int32_t KX_IMManager::getGroupMsgDirectionWithNickName(const std::string& nickName) {
    // The room nick decides: every room is joined with my user name. A member
    // whose nick merely equals my display name is another member.
    const std::string mine = myRoomNick();
    // The comparison ignores case, so "Alice" and "alice" give kMine. With no login name every
    // message is incoming.
    return !mine.empty() && ImPayload::lowerCased(nickName) == ImPayload::lowerCased(mine) ? Message::kMine
                                                                                           : Message::kIncoming;
}

void KX_IMManager::receiveGroupMsg(const Value& payload) {
    if (payload.is_null()) return;
    // Text, image and file call beginIncoming here. Every later path of theirs calls endIncoming,
    // with false for a duplicate, a rejected notice or a storage failure, and with true after
    // posting.
    beginIncoming(groupJidOf(payload));
    // The payload is captured by value because the receive queue runs after this call has
    // returned.
    runOnReceiveQueue([payload](KX_IMManager& self) { self.handleIncomingGroup({IncomingGroup::Text, payload}); });
}

void KX_IMManager::receiveGroupImage(const Value& payload) {
    if (payload.is_null()) return;
    beginIncoming(groupJidOf(payload));
    runOnReceiveQueue([payload](KX_IMManager& self) { self.handleIncomingGroup({IncomingGroup::Image, payload}); });
}

void KX_IMManager::receiveGroupFile(const Value& payload) {
    if (payload.is_null()) return;
    beginIncoming(groupJidOf(payload));
    runOnReceiveQueue([payload](KX_IMManager& self) { self.handleIncomingGroup({IncomingGroup::File, payload}); });
}

void KX_IMManager::receiveGroupShock(const Value& payload) {
    if (payload.is_null()) return;
    // A shake calls no beginIncoming because its branch never calls endIncoming.
    runOnReceiveQueue([payload](KX_IMManager& self) { self.handleIncomingGroup({IncomingGroup::Shock, payload}); });
}

void KX_IMManager::handleIncomingGroup(const IncomingGroup& incoming) {
    const Value& p = incoming.payload;
    const std::string groupJid = groupJidOf(p);
    const int64_t date = groupDateOf(p);
    const std::string nickName = ImPayload::text(p, "nickName");
    const std::string msgId = ImPayload::text(p, "msgId");
    const int32_t direction = getGroupMsgDirectionWithNickName(nickName);
    auto db = store();

    auto message = std::make_shared<Message>();
    message->from = groupJid;
    message->to = getLastJid();
    message->chatType = Message::kGroupChat;
    message->messageDirection = direction;
    message->nickName = nickName;
    message->messageDate = date;

    if (incoming.kind == IncomingGroup::Shock) {
        // Announced every time, never stored.
        message->setMessageId(msgId);
        message->messageType = 10;
        message->message = ImPayload::format(kGroupShockReceived, nickName);
        // A shake counts toward unread only when it is incoming and its group is not the open
        // session. Own shakes and shakes in the open group are still posted and filed.
        const bool counted = direction == Message::kIncoming && currentSessionUserId() != groupJid;
        onMain(guarded([message, groupJid, counted](KX_IMManager& self) {
            if (counted) {
                self.updateNotReadCountCacheByJid(groupJid);
                self.requestGroupSound(false);
            }
            base::NotificationCenter::defaultCenter().post(ImNotifications::messageNotification(
                ImNotifications::kNotificationMessageUpdate, groupJid, message));
            self.addSessionByType(Message::kGroupChat, groupJid, message->messageId(), message->messageDate);
        }));
        return;
    }

    // Duplicate check by msgId. A known id ends the incoming state with false. It runs after each
    // kind's own filters, so a rejected notice never reaches the store check.
    auto stored = [&] {
        const bool known = db && db->checkMsgId(msgId);
        if (known) endIncoming(groupJid, false);
        return known;
    };

    // Voice is recognised by the string key "msgtype", while other text types come from the
    // integer key "msgType".
    const bool voice = incoming.kind == IncomingGroup::Text && ImPayload::text(p, "msgtype") == "msgVoice";
    if (voice) {
        if (stored()) return;
        message->messageType = 2;
    } else if (incoming.kind == IncomingGroup::Text) {
        const int32_t type = static_cast<int32_t>(ImPayload::integer(p, "msgType"));
        const std::string extendInfo = ImPayload::text(p, "extendInfo");
        // The invitation is recorded before the duplicate check, so it is recorded even when the
        // message turns out to be stored already.
        if (type == kShareLocationInvitation && direction == Message::kIncoming) {
            recordShareInvitation(groupJid, extendInfo);
        }
        // Types 1024 and 1025 are kept only when extendInfo's From_User equals my login name. An
        // empty or unparsable extendInfo gives an empty owner, and the message is dropped.
        if (type == 1024 || type == 1025) {
            Value notice = Value::parse(extendInfo, nullptr, false);
            const std::string owner = ImPayload::text(notice, "From_User");
            if (owner.empty() || owner != getLastUserName().value_or("")) {
                endIncoming(groupJid, false);
                return;
            }
        }
        if (stored()) return;
        message->messageType = type;
        message->extendInformation = extendInfo;
        message->replyMsgId = ImPayload::text(p, "replyMsgId");
        message->replyUser = ImPayload::text(p, "replyUser");
    } else {
        if (stored()) return;
        // Images are stored as type 1 and files as type 5.
        message->messageType = incoming.kind == IncomingGroup::Image ? 1 : 5;
    }
    checkMsgaTimeWithJid(groupJid, date, true);
    message->setMessageId(msgId);
    message->message = ImPayload::text(p, "msg");
    // When storage fails, nothing is posted, counted or filed.
    if (!storeIncoming(*message, groupJid)) {
        endIncoming(groupJid, false);
        return;
    }

    const bool counted = direction == Message::kIncoming && currentSessionUserId() != groupJid;
    // The unread count is raised here on the receive queue. announceUnreadCountOf publishes it
    // later on the main thread.
    if (counted) countUnreadOf(groupJid);
    // Mentions are checked only for non-voice text. A text of type 512 asks for the red-packet
    // sound instead of the group sound.
    const bool mentions = incoming.kind == IncomingGroup::Text && !voice;
    const bool redPacket = mentions && message->messageType == 512;
    onMain(guarded([message, groupJid, counted, mentions, redPacket](KX_IMManager& self) {
        base::NotificationCenter::defaultCenter().post(
            ImNotifications::messageNotification(ImNotifications::kNotificationMessageUpdate, groupJid, message));
        // endIncoming(true) runs only after the update notification has been posted.
        self.endIncoming(groupJid, true);
        self.addSessionByType(Message::kGroupChat, groupJid, message->messageId(), message->messageDate);
        // My own messages and messages in the open group are posted and filed but get no mention
        // marks, no unread announcement and no sound.
        if (!counted) return;
        if (mentions) self.markMentions(groupJid, *message);
        self.announceUnreadCountOf(groupJid);
        self.requestGroupSound(redPacket);
    }));
}

void KX_IMManager::markMentions(const std::string& groupJid, const Message& message) {
    const std::string& text = message.message;
    if (text.find('@') == std::string::npos) return;
    // The nick comes from hooks_.myNickname when it is set, else from getName().
    const std::string me = hooks_.myNickname ? hooks_.myNickname() : getName();
    // The pieces after each at sign, in order; the first that names everyone
    // or me sets its marker.
    size_t at = text.find('@');
    // For example, with me "bob", the text "hi @bob @all" yields the piece "bob " first, so
    // addAtMeByJid runs and the @all is never reached.
    while (at != std::string::npos) {
        const size_t next = text.find('@', at + 1);
        const std::string piece = text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        // Only the first three characters are lowercased, so "ALL" and "All" also mark everyone.
        if (ImPayload::lowerCased(piece.substr(0, 3)) == "all" || beginsWith(piece, kAllMembers)) {
            addAtALLByJid(groupJid, message.messageId(), text, message.nickName);
            return;
        }
        if (beginsWith(piece, me)) {
            addAtMeByJid(groupJid, message.nickName);
            return;
        }
        at = next;
    }
}

// The group sound and the red-packet sound keep separate pending slots, so a burst of one kind
// does not cancel the other.
void KX_IMManager::requestGroupSound(bool redPacket) {
    // A newer request of the same sound replaces the pending one: a burst
    // sounds once, 0.1 s after its last message. Main thread only.
    uint64_t& pending = redPacket ? pendingRedPacketSound_ : pendingGroupSound_;
    // The earlier schedule is cancelled before the new one is stored in the same slot.
    if (pending != 0) clock_->cancel(pending);
    pending = clock_->schedule(kGroupSoundDelay, base::MainQueue::shared(), guarded([redPacket](KX_IMManager& self) {
        if (redPacket) {
            // The slot is reset to 0 before playing, so the next request does not cancel an id
            // that has already fired.
            self.pendingRedPacketSound_ = 0;
            self.playHongBaoSound();
        } else {
            self.pendingGroupSound_ = 0;
            self.playSound();
        }
    }));
}
