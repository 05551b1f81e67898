// Group history over HTTP: the per-group cursors, the one request that
// fetches every group's messages since its cursor together with the user's
// read mark, its resume mark, and the page fetch of one group's history.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"
#include "im/manager/ImSettingsKeys.h"
#include "im/service/ImHttp.h"

#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"

using base::Value;

namespace {

// Settings key that holds the cursor snapshot from a failed group-history request.
// updateGroupMsgMaxTime(true) reads it back, so the next fetch restarts from those cursors.
constexpr const char* kGetGroupHistoryMsgError = "kGetGroupHistoryMsgError";
constexpr double kGroupHistoryTimeout = 10;
// Seconds subtracted from correctedNow() to get the start time sent for a group whose cursor is
// not a number or is below 1.
constexpr int64_t kGroupWindow = 86400;

// The host part of a group jid without its "conference." (11 characters).
std::string serviceDomainOfGroup(const std::string& groupJid) {
    const auto at = groupJid.rfind('@');
    const std::string host = at == std::string::npos ? groupJid : groupJid.substr(at + 1);
    return host.size() > 11 ? host.substr(11) : std::string();
}

}  // namespace

// Returns a copy of the cursor map taken under cacheMutex_, so the caller holds a snapshot that
// later merges do not change.
Value KX_IMManager::groupMsgMaxVersion() const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return groupMsgMaxVersion_;
}

// With overwrite, every group the store lists gets the cursor saved under the error key if there
// is one, else the store's LastUpdateTime. Without overwrite, only groups missing from the map are
// added and existing cursors stay. The settings and store are read before locking, so cacheMutex_
// is held only for the merge.
void KX_IMManager::updateGroupMsgMaxTime(bool overwrite) {
    const Value mark = settings_->userObjectForKey(kGetGroupHistoryMsgError);
    auto db = store();
    const Value groups = db ? db->getGroupListMsgMaxTime() : Value();
    std::lock_guard<std::mutex> lock(cacheMutex_);
    // The map becomes an empty object even when the store returns no array, so getMucHistory never
    // iterates a null.
    if (!groupMsgMaxVersion_.is_object()) groupMsgMaxVersion_ = Value::object();
    // Rows with an empty GroupId are skipped, as are the rows of a non-array result.
    if (!groups.is_array()) return;
    for (const auto& group : groups) {
        const std::string id = ImPayload::text(group, "GroupId");
        if (id.empty()) continue;
        const int64_t stored = ImPayload::integer(group, "LastUpdateTime");
        if (overwrite) {
            groupMsgMaxVersion_[id] =
                mark.is_object() && mark.contains(id) ? ImPayload::integer(mark, id.c_str()) : stored;
        } else if (!groupMsgMaxVersion_.contains(id)) {
            groupMsgMaxVersion_[id] = stored;
        }
    }
}

// getMucHistory sends one request carrying every group's cursor. On failure it saves that snapshot
// for a retry. On success it imports each group's messages, files the session and posts one
// notification per group on the main thread. Every return path goes through finish.
void KX_IMManager::getMucHistory() {
    const double start = clock_->now();
    const std::string user = getLastUserName().value_or("");
    // finish logs the total time since start and flushes the queued log events, including when
    // there is no logged-in user.
    auto finish = [&] {
        addLogEventWithDescription("GetAllGroupHistory", 10017, 2, clock_->now() - start);
        sendLogHttpWithEvents(takeLogEvents());
    };
    if (user.empty()) {
        finish();
        return;
    }
    Value cursors;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        // The cursors are copied under the lock so the network call below runs without holding
        // cacheMutex_.
        cursors = groupMsgMaxVersion_;
    }
    const int64_t dayAgo = correctedNow() - kGroupWindow;
    Value body = Value::array();
    if (cursors.is_object()) {
        for (const auto& [jid, cursor] : cursors.items()) {
            // A non-number cursor counts as 0. For example, cursor 0 sends T = dayAgo, and cursor
            // 1700 sends T = "1700". T always goes out as a string.
            const int64_t since = cursor.is_number() ? cursor.get<int64_t>() : 0;
            body.push_back(Value{{"M", ImPayload::userPart(jid)},
                                 {"D", serviceDomainOfGroup(jid)},
                                 {"T", std::to_string(since < 1 ? dayAgo : since)}});
        }
    }
    const std::string url = serverQueryUrl("/domain/get_muc_history");
    const double sent = clock_->now();
    const base::HttpResponse response = http_->send(ImHttp::postJsonPlain(url, body, kGroupHistoryTimeout));
    addLogEventWithDescription("GetHttpGroupHistory", 10017, 2, clock_->now() - sent);
    auto reply = ImHttp::jsonObjectReply(response);
    // A reply without errcode counts as success. A reply with one must pass errcodeSucceeded, and
    // a missing or non-object reply fails.
    const bool ok = reply && (!reply->contains("errcode") || ImHttp::errcodeSucceeded(*reply));
    if (!ok) {
        // Only the snapshot sent in this request is saved, so cursors merged meanwhile are not in
        // the retry mark.
        if (cursors.is_object()) settings_->setUserObject(cursors, kGetGroupHistoryMsgError);
        finish();
        return;
    }
    auto db = store();
    const auto data = reply->find("data");
    if (db && data != reply->end() && data->is_array()) {
        const std::vector<int> types = messageTypes_->getSupportMsgTypeList();
        const std::string nick = getGroupMyNickNameByGroupId();
        for (const auto& entry : *data) {
            const std::string groupJid =
                ImPayload::text(entry, "ID") + "@conference." + ImPayload::text(entry, "Domain");
            auto msgs = entry.find("Msg");
            if (msgs == entry.end() || !msgs->is_array() || msgs->empty()) continue;
            // The entry's Time is divided by 1000 before the store gets it, so 1700000000123
            // becomes 1700000000. Imported rows are passed Message::kRead.
            Value rows = db->bulkInsertIphoneHistoryGroupMsg(*msgs, groupJid, nick, types,
                                                             ImPayload::integer(entry, "Time") / 1000,
                                                             Message::kRead, user);
            // Pending revokes and the unread cache are handled even when the import returns no
            // rows. The session and the notification need at least one row.
            resolvePendingRevokes(rows, groupJid);
            updateNotReadCountCacheByJid(groupJid);
            if (!rows.is_array() || rows.empty()) continue;
            // The session is filed with the last imported row's id and time.
            addSessionByType(Message::kGroupChat, groupJid, ImPayload::text(rows.back(), "MsgId"),
                             ImPayload::integer(rows.back(), "MsgDateTime"));
            std::vector<MessagePtr> messages;
            messages.reserve(rows.size());
            for (const auto& row : rows) messages.push_back(messageFromImportRow(row));
            // The messages are moved into the main-thread closure, which refreshes the unread
            // cache again before posting.
            onMain(guarded([groupJid, messages = std::move(messages)](KX_IMManager& self) mutable {
                self.updateNotReadCountCacheByJid(groupJid);
                base::NotificationCenter::defaultCenter().post(ImNotifications::messageListNotification(
                    ImNotifications::kNotificationOfflineMessageUpdate, groupJid, std::move(messages)));
            }));
        }
    }
    // The error mark is cleared on any accepted reply, even when there is no store or no data
    // array.
    settings_->removeUserObjectForKey(kGetGroupHistoryMsgError);
    finish();
}

// Fetches one page of a group's history from the platform host. It returns nullopt when the reply
// is missing or ret fails, an empty object when data is absent or not an object, and otherwise the
// data object.
std::optional<Value> KX_IMManager::getMucMsgListWihtGroupId(const std::string& groupJid, int32_t direction,
                                                            int32_t limit, int64_t version) {
    const std::string url = platformQueryUrl("/domain/get_muc_msg");
    const Value body{{"muc_name", ImPayload::userPart(groupJid)},
                     {"domain", serviceDomainOfGroup(groupJid)},
                     {"timestamp", std::to_string(version)},
                     {"limitnum", std::to_string(limit)},
                     {"type", "1"},
                     {"u", getLastUserName().value_or("")},
                     {"direction", std::to_string(direction)}};
    auto reply = ImHttp::jsonObjectReply(http_->send(ImHttp::postJson(url, body)));
    if (!reply || !ImHttp::retSucceeded(*reply)) return std::nullopt;
    auto data = reply->find("data");
    if (data == reply->end() || !data->is_object()) return Value::object();
    return *data;
}
