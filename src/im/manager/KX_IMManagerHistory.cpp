// One-to-one history over HTTP: the offline sync after every login (all
// messages since the cursor, imported, counted, filed and announced), its
// resume mark, and the page fetch of one conversation's older history.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"
#include "im/manager/ImSettingsKeys.h"
#include "im/service/ImHttp.h"

#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"

using base::Value;
namespace keys = ImSettingsKeys;

namespace {

// Look-back used when lastMsgTime_ is not positive: the cursor becomes now minus this many
// seconds.
constexpr double kOfflineWindow = 172800;  // two days
constexpr double kHistoryTimeout = 10;

// The part of a jid after its last at sign (the whole text without one).
std::string hostPart(const std::string& jid) {
    const auto at = jid.rfind('@');
    return at == std::string::npos ? jid : jid.substr(at + 1);
}

}  // namespace

void KX_IMManager::updateOfflineMessages() { updateOfflineMessagesV2(); }

void KX_IMManager::updateOfflineMessagesV2() {
    // The fallback cursor is written into lastMsgTime_, so a failed fetch saves and retries from
    // that same time.
    if (lastMsgTime_.load() <= 0) lastMsgTime_.store(static_cast<int64_t>(clock_->now() - kOfflineWindow));
    const double start = clock_->now();
    const auto items = getUserChatlogSince(static_cast<double>(lastMsgTime_.load()));
    addLogEventWithDescription("GetHistory", 10004, 2, clock_->now() - start);
    auto db = store();
    // Nothing is imported when the fetch failed, the reply holds no items or there is no store.
    // getUserChatlogSince has already saved the failure mark.
    if (!items || !items->is_array() || items->empty() || !db) return;

    const Value imported = db->bulkInsertHistoryChatMsgToSupportedMsgTypesWithDidReadState(
        *items, getLastJid(), messageTypes_->getSupportMsgTypeList(), Message::kRead);
    if (!imported.is_object()) return;
    // The import is keyed by peer jid, and each entry's msgList holds that peer's imported rows.
    for (const auto& [jid, entry] : imported.items()) {
        // A missing msgList gives an empty array, yet revokes, the unread cache and the user-info
        // lookup still run for that jid.
        Value rows = entry.contains("msgList") && entry["msgList"].is_array() ? entry["msgList"] : Value::array();
        resolvePendingRevokes(rows, jid);
        std::vector<MessagePtr> messages;
        messages.reserve(rows.size());
        for (const auto& row : rows) messages.push_back(messageFromImportRow(row));
        updateNotReadCountCacheByJid(jid);
        // User info is requested for peers without a cached object, even when no message was
        // imported for them.
        if (!getUserInfoByUserId(jid).is_object()) getPirunUserInfoForUser(jid);
        if (messages.empty()) continue;
        // Jids starting with rbt-system or rbt-notice are filed as system chats, and all others as
        // single chats.
        const bool robot = jid.rfind("rbt-system", 0) == 0 || jid.rfind("rbt-notice", 0) == 0;
        const std::string lastId = ImPayload::text(rows.back(), "MsgId");
        const int64_t lastTime = ImPayload::integer(rows.back(), "MsgDateTime");
        addSessionByType(robot ? Message::kSystemChat : Message::kSingleChat, jid, lastId, lastTime);
        postLaterOnMain(ImNotifications::messageListNotification(ImNotifications::kNotificationOfflineMessageUpdate,
                                                                 jid, std::move(messages)));
    }
}

// On success this clears the error mark and returns data, or an empty array when data is missing.
// It does not move lastMsgTime_.
std::optional<Value> KX_IMManager::getUserChatlogSince(double since) {
    const std::string user = getLastUserName().value_or("");
    if (!user.empty()) {
        const std::string url = serverQueryUrl("/domain/get_history");
        const Value body{{"User", user}, {"Host", getDomain()}, {"Time", static_cast<int64_t>(since)}};
        auto reply = ImHttp::jsonObjectReply(http_->send(ImHttp::postJsonPlain(url, body, kHistoryTimeout)));
        if (reply && ImHttp::retSucceeded(*reply)) {
            settings_->removeUserObjectForKey(keys::kGetSingleHistoryMsgError);
            auto data = reply->find("data");
            return data != reply->end() && data->is_array() ? *data : Value::array();
        }
    }
    // Failure: the next login asks again from the same time.
    addLogEventWithDescription("GetHistory Error", 10018, 2, "Error Time {" + Message::dateDescription(static_cast<int64_t>(clock_->now())) + "}");
    sendLogHttpWithEvents(takeLogEvents());
    // On failure, with no user name or a failed ret, the unchanged cursor is saved as a double
    // under the error key and nullopt is returned.
    settings_->setUserObject(static_cast<double>(lastMsgTime_.load()), keys::kGetSingleHistoryMsgError);
    return std::nullopt;
}

std::optional<Value> KX_IMManager::getUserChatlogWithFrom(const std::string& from, const std::string& to,
                                                          int64_t version, int32_t count, int32_t direction) {
    const std::string url = serverQueryUrl("/domain/get_msgs");
    // Each jid is split into its user part and its host part. The timestamp and limitnum go out as
    // numbers, the direction as a string.
    const Value body{{"from", ImPayload::userPart(from)},
                     {"from_host", hostPart(from)},
                     {"to", ImPayload::userPart(to)},
                     {"to_host", hostPart(to)},
                     {"timestamp", version},
                     {"limitnum", count},
                     {"diretcion", std::to_string(direction)}};
    auto reply = ImHttp::jsonObjectReply(http_->send(ImHttp::postJson(url, body)));
    // Returns nullopt when the reply is missing or ret fails, otherwise data, or an empty array
    // when data is not an array.
    if (!reply || !ImHttp::retSucceeded(*reply)) return std::nullopt;
    auto data = reply->find("data");
    return data != reply->end() && data->is_array() ? *data : Value::array();
}
