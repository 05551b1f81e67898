// The receiving end of one-to-one chats: text and every other type (212),
// images (214), files (216), window shakes (218), system notices (205) and
// the customer-service note (208) and end (209). Each handler moves its
// payload to the serial "Receive Msg" queue, drops what is stored already,
// files a time row when one is due, stores the message and announces it on
// the main queue.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"

#include "store/IMDataManager.h"
#include "store/UUIDTools.h"

#include "base/MainQueue.h"

#include <algorithm>
#include <cmath>

using base::Value;

namespace {

// Returns the whole part of "stamp", so 1700.9 gives 1700. A missing or non-number stamp gives 0.
int64_t dateOf(const Value& payload) {
    if (!payload.is_object() || !payload.contains("stamp") || !payload["stamp"].is_number()) return 0;
    return static_cast<int64_t>(std::trunc(payload["stamp"].get<double>()));
}

constexpr const char* kShockReceived = "%@给您发送了一个窗口抖动。";
constexpr const char* kGreeting = "您好，我是在线客服【%@】，很高兴为您服务。";

}  // namespace

// What one single-chat event brings, by kind.
struct KX_IMManager::IncomingChat {
    // Picks which branch of handleIncomingChat builds the message. Chat covers voice, text and the
    // other types chosen by msgType.
    enum Kind { Chat, Image, File, Shock };
    Kind kind;
    Value payload;
};

namespace {

// The conversation jid is "fromId@domain"; with both fields missing it is just "@".
std::string conversationOf(const Value& payload) {
    return ImPayload::text(payload, "fromId") + "@" + ImPayload::text(payload, "domain");
}

}  // namespace

// Only the candidate is lowered, so a match needs getLastJid to be lower-case already. An empty
// jid never matches.
bool KX_IMManager::isOwnJid(const std::string& jid) {
    return !jid.empty() && ImPayload::lowerCased(jid) == getLastJid();
}

// beginIncoming runs on the caller's thread before the hop to the queue. Every later path ends
// with endIncoming: false when the message is dropped, true once it is announced.
void KX_IMManager::receiveMsg(const Value& payload) {
    if (payload.is_null()) return;
    beginIncoming(conversationOf(payload));
    runOnReceiveQueue([payload](KX_IMManager& self) { self.handleIncomingChat({IncomingChat::Chat, payload}); });
}

void KX_IMManager::receiveImage(const Value& payload) {
    if (payload.is_null()) return;
    beginIncoming(conversationOf(payload));
    runOnReceiveQueue([payload](KX_IMManager& self) { self.handleIncomingChat({IncomingChat::Image, payload}); });
}

void KX_IMManager::receiveFile(const Value& payload) {
    if (payload.is_null()) return;
    beginIncoming(conversationOf(payload));
    runOnReceiveQueue([payload](KX_IMManager& self) { self.handleIncomingChat({IncomingChat::File, payload}); });
}

void KX_IMManager::receiveShock(const Value& payload) {
    if (payload.is_null()) return;
    beginIncoming(conversationOf(payload));
    runOnReceiveQueue([payload](KX_IMManager& self) { self.handleIncomingChat({IncomingChat::Shock, payload}); });
}

void KX_IMManager::handleIncomingChat(const IncomingChat& incoming) {
    const Value& p = incoming.payload;
    const std::string jid = conversationOf(p);
    const int64_t date = dateOf(p);
    // Only direction 2 marks the message as mine. Any other value, a missing one included, counts
    // as incoming.
    const int64_t payloadDirection = ImPayload::integer(p, "direction");
    const int32_t direction = payloadDirection == 2 ? Message::kMine : Message::kIncoming;
    const std::string msgId = ImPayload::text(p, "msgId");
    auto db = store();
    // A message dropped here is no longer on its way.
    auto stored = [&](const std::string& id) {
        // Without a store no id counts as known, so nothing is dropped as a duplicate.
        const bool known = db && db->checkMsgId(id);
        if (known) endIncoming(jid, false);
        return known;
    };

    auto message = std::make_shared<Message>();
    message->from = jid;
    message->to = getLastJid();
    message->chatType = Message::kSingleChat;
    message->messageDirection = direction;
    message->message = ImPayload::text(p, "msg");
    message->messageDate = date;

    if (incoming.kind == IncomingChat::Chat && ImPayload::text(p, "msgtype") == "msgVoice") {
        if (stored(msgId)) return;
        saveChatId(ImPayload::text(p, "chatId"), jid);
        checkMsgaTimeWithJid(jid, date, false);
        // An empty id or "1" is not applied, and setMessageId is not called for the voice message.
        if (!msgId.empty() && msgId != "1") message->setMessageId(msgId);
        message->messageType = 2;
    } else if (incoming.kind == IncomingChat::Chat) {
        const int32_t type = static_cast<int32_t>(ImPayload::integer(p, "msgType"));
        const std::string extendInfo = ImPayload::text(p, "extendInfo");
        // Incoming type 8192 records the share invitation before the duplicate check runs.
        if (payloadDirection == 1 && type == 8192) {
            recordShareInvitation(jid, extendInfo);
        }
        // Types 1024 and 1025 are kept only when "From_User" in extendInfo is non-empty and equals
        // the signed-in user name. Bad JSON does not throw, because the parse is called with
        // allow_exceptions false.
        if (type == 1024 || type == 1025) {
            Value notice = Value::parse(extendInfo, nullptr, false);
            if (ImPayload::text(notice, "From_User") != getLastUserName().value_or("") || ImPayload::text(notice, "From_User").empty()) {
                endIncoming(jid, false);
                return;
            }
        }
        if (stored(msgId)) return;
        saveChatId(ImPayload::text(p, "chatId"), jid);
        checkMsgaTimeWithJid(jid, date, false);
        message->setMessageId(msgId);
        message->messageType = type;
        message->extendInformation = extendInfo;
    } else {
        // Images, files and shocks get the duplicate check and the time row, but no saveChatId.
        if (stored(msgId)) return;
        checkMsgaTimeWithJid(jid, date, false);
        message->setMessageId(msgId);
        if (incoming.kind == IncomingChat::Image) {
            message->messageType = 1;
        } else if (incoming.kind == IncomingChat::File) {
            message->messageType = 5;
        } else {
            message->messageType = 10;
            // The shock text names the sender by the stored "Name", or by the jid's user part when
            // that is empty.
            std::string name = ImPayload::text(getUserInfoByUserId(jid), "Name");
            if (name.empty()) name = ImPayload::userPart(jid);
            message->message = ImPayload::format(kShockReceived, name);
        }
    }
    if (!storeIncoming(*message, jid)) {
        endIncoming(jid, false);
        return;
    }

    // Shocks shake the window and post the update, but they are never counted as unread and play
    // no sound.
    if (incoming.kind == IncomingChat::Shock) {
        onMain(guarded([message, jid](KX_IMManager& self) {
            self.shockWindow();
            base::NotificationCenter::defaultCenter().post(
                ImNotifications::messageNotification(ImNotifications::kNotificationMessageUpdate, jid, message));
            self.endIncoming(jid, true);
            self.addSessionByType(Message::kSingleChat, jid, message->messageId(), message->messageDate);
        }));
        return;
    }
    // Type 512 plays the red-packet sound instead of the usual one.
    announceIncoming(message, jid, Message::kSingleChat, true, message->messageType == 512);
}

void KX_IMManager::announceIncoming(const MessagePtr& message, const std::string& jid, int32_t chatType,
                                    bool countAndSound, bool redPacketSound) {
    // Counted here, on the receiving queue, so that the main queue never
    // waits for the store; the count is announced after the message.
    const bool counted =
        countAndSound && message->messageDirection == Message::kIncoming && currentSessionUserId() != jid;
    // A message is counted only when it is incoming and its jid is not the open session.
    if (counted) countUnreadOf(jid);
    onMain(guarded([message, jid, chatType, counted, redPacketSound](KX_IMManager& self) {
        base::NotificationCenter::defaultCenter().post(
            ImNotifications::messageNotification(ImNotifications::kNotificationMessageUpdate, jid, message));
        self.endIncoming(jid, true);
        self.addSessionByType(chatType, jid, message->messageId(), message->messageDate);
        // Uncounted messages are still posted and their session added; only the count and the
        // sound are skipped.
        if (!counted) return;
        self.announceUnreadCountOf(jid);
        if (redPacketSound) {
            self.playHongBaoSound();
        } else {
            self.playSound();
        }
    }));
}

// There is no null check here; every system message uses the same kSystemMessageJid conversation.
void KX_IMManager::receiveSystemMsg(const Value& payload) {
    beginIncoming(kSystemMessageJid);
    runOnReceiveQueue([payload](KX_IMManager& self) {
        const std::string jid = kSystemMessageJid;
        const std::string msgId = ImPayload::text(payload, "msgId");
        auto db = self.store();
        if (db && db->checkMsgId(msgId)) {
            self.endIncoming(jid, false);
            return;
        }
        const int64_t date = dateOf(payload);
        self.checkMsgaTimeWithJid(jid, date, false);
        auto message = std::make_shared<Message>();
        message->setMessageId(msgId);
        message->from = jid;
        message->to = self.getLastJid();
        message->messageType = 1;
        message->chatType = Message::kSystemChat;
        message->messageDirection = Message::kIncoming;
        message->message = ImPayload::text(payload, "msg");
        message->messageDate = date;
        if (!self.storeIncoming(*message, jid)) {
            self.endIncoming(jid, false);
            return;
        }
        self.announceIncoming(message, jid, Message::kSystemChat, true, false);
    });
}

void KX_IMManager::receivePirunNoteMsg(const Value& payload) {
    if (payload.is_null()) return;
    beginIncoming(ImPayload::text(payload, "fromId"));
    runOnReceiveQueue([payload](KX_IMManager& self) {
        const std::string customer = ImPayload::text(payload, "fromId");
        // The note is stamped from the local clock corrected by serverTimeDiff_, then moved one
        // unit earlier.
        const int64_t date =
            static_cast<int64_t>(self.clock_->now() - self.serverTimeDiff_.load() - 1);
        self.checkMsgaTimeWithJid(customer, date, false);
        auto note = std::make_shared<Message>();
        // A fresh UUID becomes the note's id, so no duplicate check is made.
        note->setMessageId(UUIDTools::UUID());
        note->from = customer;
        note->to = self.getLastJid();
        note->messageType = -11;
        note->chatType = Message::kSingleChat;
        note->messageDirection = Message::kIncoming;
        note->message = ImPayload::text(payload, "infoStr");
        note->messageDate = date;
        // Unlike the other paths, the result of saveMsg is not checked before the note is
        // announced.
        self.saveMsg(*note, customer);
        self.announceIncoming(note, customer, Message::kSingleChat, true, false);
        // The greeting, formatted with webName(), is built and sent on the main queue after the
        // note's announcement was queued.
        self.onMain(self.guarded([customer](KX_IMManager& m) {
            auto greeting = m.createImageDefaultMessageToUserId(ImPayload::format(kGreeting, m.webName()), customer);
            m.sendMessageToUserId(greeting, customer);
            base::NotificationCenter::defaultCenter().post(ImNotifications::messageNotification(
                ImNotifications::kNotificationMessageUpdate, customer, greeting));
        }));
    });
}

void KX_IMManager::receivePirunEndMsg(const Value&) {
    // The end of a customer-service chat changes nothing and posts nothing.
}
