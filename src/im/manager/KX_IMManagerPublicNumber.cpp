// Public-account messages: receiving (event 204), creating and sending, the
// time rows between them, the page query of the robot chat, and the unread
// count of each account. The system and notice robots ("rbt-system...",
// "rbt-notice...") are ordinary conversations of chat type 3 instead.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"
#include "im/manager/ImSettingsKeys.h"

#include "xmpp/facade/XmppImManager.h"

#include "store/IMDataManager.h"
#include "store/UUIDTools.h"

#include "base/MainQueue.h"

#include <algorithm>
#include <cmath>

using base::Value;

namespace {

// Seconds that must pass after an account's last time row before another is added. With the last
// row at 1000, a message at 1100 adds none and one at 1120 adds one.
constexpr int64_t kPublicTimeRowGap = 120;

// Menu commands (6) and the robot's client cookies (9, 10) pass between the
// robot screen and the robot without being kept.
bool isKeptType(int32_t type) { return type != 6 && type != 9 && type != 10; }

bool isSystemRobot(const std::string& jid) {
    // `rfind` from position 0 tests for a prefix only.
    return jid.rfind("rbt-system", 0) == 0 || jid.rfind("rbt-notice", 0) == 0;
}

}  // namespace

void KX_IMManager::receivePublicNumberMsg(const Value& payload) {
    const std::string msgId = ImPayload::text(payload, "MsgId");
    const int32_t type = static_cast<int32_t>(ImPayload::integer(payload, "MsgType"));
    const std::string jid = ImPayload::text(payload, "PublicNumberId");
    const Value& stamp = payload.is_object() && payload.contains("MsgDate") ? payload["MsgDate"] : Value();
    // "MsgDate" is truncated toward zero; a missing or non-numeric date gives 0.
    const int64_t date = stamp.is_number() ? static_cast<int64_t>(std::trunc(stamp.get<double>())) : 0;
    auto db = store();
    // A message id that is already stored is dropped with no notification, so repeated deliveries
    // are ignored.
    if (db && db->checkPublicNumberMsgById(msgId)) return;

    const bool system = isSystemRobot(jid);
    const bool kept = isKeptType(type);
    // The time row is checked before the message is saved, so it is stored first.
    if (kept) {
        if (system) {
            checkMsgaTimeWithJid(jid, date, false);
        } else {
            checkPNMsgTimeWithJid(jid, date);
        }
    }
    auto message = std::make_shared<Message>();
    message->setMessageId(msgId);
    message->from = jid;
    message->messageDirection = Message::kIncoming;
    message->chatType = system ? Message::kSystemChat : Message::kPublicNumberChat;
    message->messageType = type;
    message->message = ImPayload::text(payload, "Message");
    message->messageState = Message::kSending;
    message->messageDate = date;
    // Types that are not kept are never stored but are still posted to the screens.
    if (kept) saveMsg(*message, jid);

    onMain(guarded([message, jid, system](KX_IMManager& self) {
        base::NotificationCenter::defaultCenter().post(
            ImNotifications::messageNotification(ImNotifications::kNotificationMessageUpdate, jid, message));
        // Only system robots get a session entry here.
        if (system) self.addSessionByType(Message::kSystemChat, jid, message->messageId(), message->messageDate);
        // While the conversation is open, no unread count is raised and no sound plays.
        if (self.currentSessionUserId() == jid) return;
        if (system) {
            self.updateNotReadCountCacheByJid(jid);
        } else {
            // The count is read and written on the main queue.
            self.setNotReaderMsgCountForPublicNumberId(self.getNotReaderMsgCountByPublicNumberId(jid) + 1, jid);
        }
        self.playSound();
    }));
}

MessagePtr KX_IMManager::createPublicNumberMessageWithMsg(const std::string& text, const std::string& extendInfo,
                                                          const std::string& publicNumberJid, int32_t msgType) {
    const int64_t now = correctedNow();
    // The time row is checked before the message exists, so the row is stored first.
    checkPNMsgTimeWithJid(publicNumberJid, now);
    auto message = std::make_shared<Message>();
    message->setMessageId(UUIDTools::UUID());
    message->messageType = msgType;
    message->chatType = Message::kPublicNumberChat;
    message->messageDirection = Message::kMine;
    message->message = text;
    message->to = publicNumberJid;
    message->from = getLastJid();
    message->messageDate = now;
    message->messageState = Message::kSending;
    message->extendInformation = extendInfo;
    saveMsg(*message, publicNumberJid);
    return message;
}

MessagePtr KX_IMManager::sendMessageToPublicNumberId(const std::string& text, const std::string& publicNumberJid,
                                                     const std::string& msgId, int32_t msgType) {
    return sendToPublicNumber(text, publicNumberJid, msgId, msgType, nullptr);
}

MessagePtr KX_IMManager::sendToPublicNumber(const std::string& text, const std::string& jid, const std::string& msgId,
                                            int32_t msgType, bool* written) {
    auto message = std::make_shared<Message>();
    message->setMessageId(msgId);
    message->to = jid;
    message->messageDirection = Message::kMine;
    message->chatType = Message::kPublicNumberChat;
    message->messageType = msgType;
    message->message = text;
    message->messageState = Message::kSending;
    message->messageDate = correctedNow();
    // The send result reaches the caller only through `written`; the message is stored either way.
    const bool sent = xmpp_->sendPublicNumberMessage(text, "", jid, msgId, msgType);
    if (written) *written = sent;
    if (isKeptType(msgType)) {
        checkPNMsgTimeWithJid(jid, message->messageDate);
        saveMsg(*message, jid);
    }
    return message;
}

void KX_IMManager::checkPNMsgTimeWithJid(const std::string& jid, int64_t date) {
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        auto it = timeStempDic_.find(jid);
        // With no earlier row the last time is taken as 0, so the first message dated 120 or later
        // gets a row.
        const int64_t last = it != timeStempDic_.end() && it->is_number() ? it->get<int64_t>() : 0;
        if (date - last < kPublicTimeRowGap) return;
        // The stamp is updated inside the same lock as the check, so two calls for one account
        // cannot both add a row for the same gap.
        timeStempDic_[jid] = date;
    }
    auto row = std::make_shared<Message>();
    row->setMessageId(timeRowId(date));
    row->chatType = Message::kPublicNumberChat;
    row->messageType = 101;
    // Dated one second earlier, the row sorts just before a message with the same date.
    row->messageDate = date - 1;
    saveMsg(*row, jid);
    postOnMain(ImNotifications::messageNotification(ImNotifications::kNotificationMessageUpdate, jid, row));
}

std::vector<MessagePtr> KX_IMManager::getPublicNumberMsgListById(const std::string& jid, int32_t limit,
                                                                 int32_t offset) {
    std::vector<MessagePtr> page;
    auto db = store();
    if (!db) return page;
    // The same types `isKeptType` leaves out are handed to the query.
    const Value rows = db->getMsgListByPublicNumberId(jid, limit, offset, {6, 10, 9});
    if (!rows.is_array()) return page;
    for (const auto& row : rows) {
        auto message = std::make_shared<Message>();
        message->setMessageId(ImPayload::text(row, "MsgId"));
        message->xmppId = ImPayload::text(row, "XmppId");
        message->from = ImPayload::text(row, "From");
        message->to = ImPayload::text(row, "To");
        message->message = ImPayload::text(row, "Content");
        message->messageType = static_cast<int32_t>(ImPayload::integer(row, "Type"));
        message->messageState = static_cast<int32_t>(ImPayload::integer(row, "State"));
        message->messageDirection = static_cast<int32_t>(ImPayload::integer(row, "Direction"));
        message->messageDate = ImPayload::integer(row, "LastUpdateTime");
        page.push_back(std::move(message));
    }
    // The page is returned in the reverse of the store's order.
    std::reverse(page.begin(), page.end());
    return page;
}

int32_t KX_IMManager::getNotReaderMsgCountByPublicNumberId(const std::string& jid) const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto it = notReadMsgByPublicNumberDic_.find(jid);
    // An account with no entry, or a non-number entry, counts as 0.
    return it != notReadMsgByPublicNumberDic_.end() && it->is_number() ? it->get<int32_t>() : 0;
}

void KX_IMManager::setNotReaderMsgCountForPublicNumberId(int32_t count, const std::string& jid) {
    Value table;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        notReadMsgByPublicNumberDic_[jid] = count;
        // A copy is taken under the lock, and then stored and posted outside it.
        table = notReadMsgByPublicNumberDic_;
    }
    storeUserCache(ImSettingsKeys::kNotReadPublicNumberMsgCount, table);
    postLaterOnMain({ImNotifications::kPublicNumberMsgNotReadCountChange, jid, nullptr, nullptr});
}

void KX_IMManager::clearNotReadMsgByPublicNumberId(const std::string& jid) {
    Value table;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        // After the entry is erased, reading the count gives 0.
        notReadMsgByPublicNumberDic_.erase(jid);
        table = notReadMsgByPublicNumberDic_;
    }
    storeUserCache(ImSettingsKeys::kNotReadPublicNumberMsgCount, table);
    postLaterOnMain({ImNotifications::kPublicNumberMsgNotReadCountChange, jid, nullptr, nullptr});
}
