// Read states of one-to-one messages read elsewhere while this device was
// away (asked of the service in batches of 100 ids), and the store age check
// that empties an outdated message history before the offline sync.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"
#include "im/manager/ImSettingsKeys.h"
#include "im/service/ImHttp.h"

#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"

#include <algorithm>

using base::Value;
namespace keys = ImSettingsKeys;

namespace {

constexpr const char* kLastLoginTime = "IM_LastLoginTime";
// This is the number of ids sent per request. For example, 250 ids go out as 0–99, 100–199 and
// 200–249, with end clamped by std::min.
constexpr size_t kReadStateBatch = 100;
constexpr double kReadStateTimeout = 10;
// The age limit, in clock_ units, that checkMessageState applies to both the last login time and
// the history error mark.
constexpr double kStoreMaxAge = 86400;

}  // namespace

// Takes the stored incoming messages the store returns for state kRead, asks the service batch by
// batch which of them are still unread, and writes the answer back to the store. Each applied
// batch also drops the cached one-to-one counts.
void KX_IMManager::updateMessageState() {
    auto db = store();
    if (!db) return;
    const Value candidates = db->getMsgIdsByMsgState(Message::kRead, Message::kIncoming);
    if (!candidates.is_array() || candidates.empty()) return;
    const std::string user = getLastUserName().value_or("");
    bool anySucceeded = false;
    for (size_t offset = 0; offset < candidates.size(); offset += kReadStateBatch) {
        const size_t end = std::min(candidates.size(), offset + kReadStateBatch);
        IMDataManager::IdList batch;
        Value ids = Value::array();
        for (size_t i = offset; i < end; ++i) {
            // Non-string ids are sent as their JSON text, so the number 42 becomes "42".
            batch.push_back(candidates[i].is_string() ? candidates[i].get<std::string>() : candidates[i].dump());
            ids.push_back(batch.back());
        }
        // With no signed-in user every batch is skipped. Nothing is asked and anySucceeded stays
        // false.
        if (user.empty()) continue;
        const std::string url = serverQueryUrl("/gethistory");
        const Value body = Value::array({Value{{"get_unread", "true"}, {"msg_ids", ids}}});
        auto reply = ImHttp::jsonObjectReply(http_->send(ImHttp::postJsonPlain(url, body, kReadStateTimeout)));
        // A batch is skipped when its reply is missing, is not an object, or reports a failing
        // errcode. The following batches are still tried.
        if (!reply || (reply->contains("errcode") && !ImHttp::errcodeSucceeded(*reply))) continue;
        IMDataManager::IdList stillUnread;
        auto data = reply->find("data");
        if (data != reply->end() && data->is_array()) {
            for (const auto& id : *data) {
                if (id.is_string()) stillUnread.push_back(id.get<std::string>());
            }
        }
        // The store receives both the ids the service still lists as unread and the whole batch
        // that was asked about.
        db->updateMsgIdToDidreadForNotReadMsgIdList(stillUnread, batch, Message::kRead);
        {
            // One-to-one counts are read from the store again.
            std::lock_guard<std::mutex> lock(cacheMutex_);
            for (auto it = notReadMsgByGroupDic_.begin(); it != notReadMsgByGroupDic_.end();) {
                const std::string jid = it.key();
                const auto at = jid.find('@');
                const bool group = at != std::string::npos && jid.compare(at + 1, 10, "conference") == 0;
                if (group) {
                    ++it;
                } else {
                    it = notReadMsgByGroupDic_.erase(it);
                }
            }
        }
        anySucceeded = true;
    }
    if (!anySucceeded) return;
    // Runs on the main queue once, after all batches: the total is recomputed before the two
    // notifications are posted.
    onMain(guarded([](KX_IMManager& self) {
        self.updateAppNotReaderCount();
        auto& center = base::NotificationCenter::defaultCenter();
        center.post(ImNotifications::kMsgNotReadCountChange);
        center.post(ImNotifications::kNotificationSessionListUpdate);
    }));
}

// Records this login's time on every call. When a previous time exists and either it or the
// history error mark is older than kStoreMaxAge, the mark is cleared and all stored messages are
// removed first.
void KX_IMManager::checkMessageState() {
    const double now = clock_->now();
    const Value lastValue = settings_->appObjectForKey(kLastLoginTime);
    // A first login has no stored time and reads 0, so nothing is emptied on it.
    const double last = lastValue.is_number() ? lastValue.get<double>() : 0;
    const Value mark = settings_->userObjectForKey(keys::kGetSingleHistoryMsgError);
    // For example, with now at 200000 and the mark at 100000 the gap is 100000, which is above
    // 86400, so markOld is true. It only matters when a previous login time also exists.
    const bool markOld = mark.is_number() && now - static_cast<double>(mark.get<int64_t>()) > kStoreMaxAge;
    if (last > 0 && (now - last > kStoreMaxAge || markOld)) {
        settings_->removeUserObjectForKey(keys::kGetSingleHistoryMsgError);
        if (auto db = store()) db->removeAllMessages();
    }
    settings_->setAppObject(now, kLastLoginTime);
}
