// The conversation list's side of the manager: conversation rows (written in
// order on "_update_chat_card"), sticky conversations, the @all and @me
// markers of groups, and the time rows that head a conversation after a
// pause of two minutes or more.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"
#include "im/manager/ImSettingsKeys.h"

#include "store/IMDataManager.h"


using base::Value;

namespace {

// A time row is written only when more than 119 seconds separate a message from the last row of
// its conversation: with a last row at 1000, a message at 1119 gets none (119 ≤ 119) and one at
// 1120 gets one.
constexpr int64_t kTimeRowGap = 119;  // a row when more seconds than this have passed
// The message type that checkMsgaTimeWithJid gives every time row it writes.
constexpr int32_t kTimeRowType = 101;

}  // namespace

// --- sticky conversations

void KX_IMManager::setStickWithJid(const std::string& jid, int32_t) {
    // The dictionary is copied under the lock, so storing, posting and serializing it all happen
    // after the lock is released.
    Value sticky;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        stickJidDic_[jid] = true;
        sticky = stickJidDic_;
    }
    // It is first kept in the user cache, then the list screens are told, then the hook gets a
    // one-element array whose value is the whole dictionary as text.
    storeUserCache(ImSettingsKeys::kStickJidDic, sticky);
    base::NotificationCenter::defaultCenter().post(ImNotifications::kNotificationSessionListUpdate);
    // With no hook set, the change stays local.
    if (hooks_.setConfigForKeyValues) {
        hooks_.setConfigForKeyValues(Value::array({Value{{"key", ImSettingsKeys::kStickJidDic}, {"value", sticky.dump()}}}));
    }
}

// Same steps as setStickWithJid; erasing a jid that is not sticky still stores, posts and calls
// the hook.
void KX_IMManager::removeStickWithJid(const std::string& jid, int32_t) {
    Value sticky;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        stickJidDic_.erase(jid);
        sticky = stickJidDic_;
    }
    storeUserCache(ImSettingsKeys::kStickJidDic, sticky);
    base::NotificationCenter::defaultCenter().post(ImNotifications::kNotificationSessionListUpdate);
    if (hooks_.setConfigForKeyValues) {
        hooks_.setConfigForKeyValues(Value::array({Value{{"key", ImSettingsKeys::kStickJidDic}, {"value", sticky.dump()}}}));
    }
}

// Only an entry equal to true counts; a missing entry or any other value reads as not sticky.
bool KX_IMManager::isStickWithJid(const std::string& jid) const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto it = stickJidDic_.find(jid);
    return it != stickJidDic_.end() && *it == Value(true);
}

// --- mention markers

void KX_IMManager::addAtALLByJid(const std::string& groupJid, const std::string& msgId, const std::string& text,
                                 const std::string& nickName) {
    // All three must be non-empty, or nothing is recorded or posted; a later @all for the same
    // group replaces the earlier one.
    if (msgId.empty() || text.empty() || nickName.empty()) return;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        hasAtAllDic_[groupJid] = Value{{"MsgId", msgId}, {"NickName", nickName}, {"Content", text}};
    }
    // Posted straight from the calling thread, unlike the removal, which posts through onMain.
    base::NotificationCenter::defaultCenter().post(ImNotifications::kAtALLChange, groupJid);
}

void KX_IMManager::removeAtAllByJid(const std::string& groupJid) {
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        hasAtAllDic_.erase(groupJid);
    }
    // The removal also posts a list update, so the conversation row can drop its marker.
    onMain([groupJid] {
        auto& center = base::NotificationCenter::defaultCenter();
        center.post(ImNotifications::kAtALLChange, groupJid);
        center.post(ImNotifications::kNotificationSessionListUpdate, groupJid);
    });
}

// Returns a copy, or a null Value when the group has no @all marker.
Value KX_IMManager::getAtAllInfoByJid(const std::string& groupJid) const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto it = hasAtAllDic_.find(groupJid);
    return it == hasAtAllDic_.end() ? Value() : *it;
}

void KX_IMManager::addAtMeByJid(const std::string& groupJid, const std::string& nickName) {
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        // operator[] creates the entry, and any non-array value is replaced by an empty array;
        // each call appends one nickname, and repeats are kept.
        Value& nicks = hasAtMeDic_[groupJid];
        if (!nicks.is_array()) nicks = Value::array();
        nicks.push_back(nickName);
    }
    postLaterOnMain({ImNotifications::kAtMeChange, groupJid, nullptr, nullptr});
}

// Drops every nickname of the group at once.
void KX_IMManager::removeAtMeByJid(const std::string& groupJid) {
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        hasAtMeDic_.erase(groupJid);
    }
    postLaterOnMain({ImNotifications::kAtMeChange, groupJid, nullptr, nullptr});
}

// Returns a copy of the nickname array, or a null Value when nobody mentioned this user.
Value KX_IMManager::getHasAtMeByJid(const std::string& groupJid) const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto it = hasAtMeDic_.find(groupJid);
    return it == hasAtMeDic_.end() ? Value() : *it;
}

// --- time rows

std::string KX_IMManager::timeRowId(int64_t date) { return "Time Zoriz " + Message::dateDescription(date); }

// A conversation counts as a group when its jid contains "@conference.".
bool KX_IMManager::isGroupConversation(const std::string& jid) { return jid.find("@conference.") != std::string::npos; }

void KX_IMManager::checkMsgaTimeWithJid(const std::string& jid, int64_t date, bool) {
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        auto it = timeStempDic_.find(jid);
        // A missing or non-numeric entry counts as 0, so a conversation's first message gets a
        // row: from 0, a message at 200 has 200 > 119; its next one at 250 has 50, so no row.
        const int64_t last = it != timeStempDic_.end() && it->is_number() ? it->get<int64_t>() : 0;
        if (date - last <= kTimeRowGap) return;
        // The new time is stored under the lock before the row is written, so a second call with a
        // close date finds it and writes no second row.
        timeStempDic_[jid] = date;
    }
    auto row = std::make_shared<Message>();
    // The id comes from the date's description, so two rows whose dates share a description share
    // an id.
    row->setMessageId(timeRowId(date));
    row->messageType = kTimeRowType;
    // One second before the message it heads, so by date the row comes first.
    row->messageDate = date - 1;
    saveMsg(*row, jid);
    postOnMain(ImNotifications::messageNotification(ImNotifications::kNotificationMessageUpdate, jid, row));
}

// --- conversation rows

void KX_IMManager::openChatSessionByUserId(const std::string& jid, const std::string&) {
    // A row is added only when there is a store and it has no session for this jid; it gets no
    // message id and the corrected current time.
    auto db = store();
    if (db && db->getChatSessionWithUserId(jid).is_null()) {
        addSessionByType(Message::kSingleChat, jid, std::nullopt, correctedNow());
    }
}

// The group counterpart of openChatSessionByUserId.
void KX_IMManager::openGroupSessionByGroupId(const std::string& groupJid, const std::string&) {
    auto db = store();
    if (db && db->getChatSessionWithUserId(groupJid).is_null()) {
        addSessionByType(Message::kGroupChat, groupJid, std::nullopt, correctedNow());
    }
}

void KX_IMManager::addSessionByType(int32_t chatType, const std::string& jid, const std::optional<std::string>& msgId,
                                    int64_t time) {
    // Rows are written in call order; a write that a later call for the same
    // conversation supersedes before its turn is left out (the later one
    // writes the same row with its own values), and so is one whose
    // conversation has an incoming message on its way (that message asks
    // for its row when it is announced).
    const uint64_t request = ++rowRequests_;
    {
        // Each call gets a higher request number and records it as the conversation's latest: with
        // calls 5 and 6 for one jid, call 5 finds 6 recorded and drops out, and call 6 writes.
        std::lock_guard<std::mutex> lock(cacheMutex_);
        latestRowRequest_[jid] = request;
    }
    // The task captures only values; the manager arrives as self when the queue runs it.
    runOn(kUpdateChatCardQueue, [chatType, jid, msgId, time, request](KX_IMManager& self) {
        {
            std::lock_guard<std::mutex> lock(self.cacheMutex_);
            auto it = self.latestRowRequest_.find(jid);
            // The writing request erases its entry, so the next call for this conversation records
            // a fresh one.
            if (it == self.latestRowRequest_.end() || it->second != request) return;
            self.latestRowRequest_.erase(it);
            auto flying = self.incomingInFlight_.find(jid);
            // While an incoming message is in flight, the row is held instead; a newer held row
            // for the same jid replaces the older one, and endIncoming decides its fate.
            if (flying != self.incomingInFlight_.end() && flying->second > 0) {
                self.heldRows_[jid] = HeldRow{chatType, msgId, time};
                return;
            }
        }
        auto db = self.store();
        // Without a store the row is dropped, and no list update is posted.
        if (!db) return;
        const std::string userId = ImPayload::userPart(jid);
        if (chatType == Message::kSingleChat && self.hooks_.getPirunUserInfoForUser) {
            // The store keeps head images by jid: ask with the jid, so only
            // users whose head image is missing are fetched.
            const auto headerSrc = db->getUserHeaderSrcByUserId(jid);
            // The user info is requested only when the stored head image is absent or empty.
            if (!headerSrc || headerSrc->empty()) self.hooks_.getPirunUserInfoForUser(userId);
        }
        // The row is written before the list update is posted, so screens that reload find it.
        db->insertSessionWithSessionId(jid, userId, msgId, time, chatType);
        self.postLaterOnMain({ImNotifications::kNotificationSessionListUpdate, nullptr, nullptr, nullptr});
    });
}

// Each call must be paired with one endIncoming for the same jid, or held rows of that
// conversation are never handed back.
void KX_IMManager::beginIncoming(const std::string& jid) {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    ++incomingInFlight_[jid];
}

void KX_IMManager::endIncoming(const std::string& jid, bool requestsRow) {
    std::optional<HeldRow> handBack;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        auto it = incomingInFlight_.find(jid);
        // The counter's entry is erased at zero, so count() below tells whether any message is
        // still in flight.
        if (it != incomingInFlight_.end() && --it->second <= 0) incomingInFlight_.erase(it);
        auto held = heldRows_.find(jid);
        // With no held row, ending only lowers the counter.
        if (held == heldRows_.end()) return;
        // A message that asks for its own row supersedes the held one.
        if (!requestsRow && incomingInFlight_.count(jid) == 0) handBack = held->second;
        // The held row is dropped when the message asks for its own row; when other messages are
        // still in flight and none asks, it stays held.
        if (requestsRow || handBack) heldRows_.erase(held);
    }
    // It is queued again outside the lock, because addSessionByType takes cacheMutex_ itself.
    if (handBack) addSessionByType(handBack->chatType, jid, handBack->msgId, handBack->time);
}

// Returns a copy taken under the lock.
Value KX_IMManager::getMemberMessageList() const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return memberMessageArray_;
}
