// Online states of the stored users: refreshed over HTTP on "Load User
// State" every 150 s while logged in, read by the screens.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"
#include "im/service/ImHttp.h"

#include "store/IMDataManager.h"

#include "base/MainQueue.h"
#include "base/ZlibCodec.h"

#include <map>

using base::Value;

namespace {

constexpr double kOnlineListPollSeconds = 60;

// Puts the separator only between parts: {"a","b"} with "," gives "a,b", and no parts give "".
std::string joinedIds(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

}  // namespace

void KX_IMManager::loadOnlineUsers() {
    // The next poll is scheduled after every update, whether or not the update succeeded.
    runOn(kLoadUserStateQueue, [](KX_IMManager& self) {
        self.updateUserStatus();
        self.scheduleOnlinePoll("loadOnlineUsers", kOnlinePollSeconds, &KX_IMManager::loadOnlineUsers);
    });
}

// On the main queue: when still logged in, the pending call of `key` is
// replaced by one in `seconds`.
void KX_IMManager::scheduleOnlinePoll(const char* key, double seconds, void (KX_IMManager::*next)()) {
    onMain(guarded([key, seconds, next](KX_IMManager& self) {
        // After logout nothing new is scheduled, which ends the poll loop.
        if (!self.isLogin_.load()) return;
        self.clock_->cancelKey(&self, key);
        // The timer holds only a weak pointer, so a pending poll doesn't keep the manager alive
        // and does nothing once it is gone.
        std::weak_ptr<KX_IMManager> weak = self.weak_from_this();
        self.clock_->schedule(
            seconds, base::MainQueue::shared(),
            [weak, next] {
                if (auto m = weak.lock()) ((*m).*next)();
            },
            0, key, &self);
    }));
}

void KX_IMManager::updateUserStatus() {
    auto db = store();
    const Value jids = db ? db->selectXmppIdList() : Value();
    // With no stored users there is no request, and `onlineTables_` keeps its old contents.
    if (!jids.is_array() || jids.empty()) return;
    // Users grouped by domain, in the store's order within each domain.
    std::map<std::string, Value> byDomain;
    for (const auto& value : jids) {
        if (!value.is_string()) continue;
        const std::string jid = value.get<std::string>();
        // The user is the text before the first '@' and the domain the text after the last '@':
        // "a@b@c" gives "a" and "c", and "bob" with no '@' serves as both user and domain.
        const auto first = jid.find('@');
        const auto last = jid.rfind('@');
        const std::string user = first == std::string::npos ? jid : jid.substr(0, first);
        const std::string domain = last == std::string::npos ? jid : jid.substr(last + 1);
        Value& users = byDomain[domain];
        // `operator[]` creates a null entry, which becomes an array on the first user of that
        // domain.
        if (users.is_null()) users = Value::array();
        users.push_back(user);
    }
    Value body = Value::array();
    // Because `byDomain` is a std::map, domains go out in sorted order.
    for (auto& [domain, users] : byDomain) body.push_back(Value{{"domain", domain}, {"users", std::move(users)}});
    const std::string url = platformQueryUrl("/domain/get_user_status");
    const base::HttpResponse response = http_->send(ImHttp::postJson(url, body));
    // A failed request keeps the old table and posts nothing.
    if (!response.error.empty() || response.status != 200) return;
    const Value reply = Value::parse(response.body, nullptr, false);
    std::unordered_map<std::string, std::string> table;
    const bool ok = ImHttp::retSucceeded(reply);
    if (ok) {
        auto data = reply.find("data");
        if (data != reply.end() && data->is_array()) {
            for (const auto& element : *data) {
                const std::string domain = ImPayload::text(element, "domain");
                auto ul = element.find("ul");
                if (ul == element.end() || !ul->is_array()) continue;
                // Keys are rebuilt as user@domain. The raw "o" text is stored, which
                // `isUserOnline` compares with "online" and "away".
                for (const auto& entry : *ul) table[ImPayload::text(entry, "u") + "@" + domain] = ImPayload::text(entry, "o");
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        // The table is replaced even when "ret" failed, which clears every state, but the update
        // is posted only on success.
        onlineTables_ = std::move(table);
    }
    if (ok) postLaterOnMain({ImNotifications::kNotifyUserOnlineStateUpdate, nullptr, nullptr, nullptr});
}

bool KX_IMManager::isUserOnline(const std::optional<std::string>& jid) const {
    if (!jid) return false;
    const auto status = userOnlineStatus(*jid);
    // Unknown jids and any other state text count as offline.
    return status && (*status == "online" || *status == "away");
}

std::optional<std::string> KX_IMManager::userOnlineStatus(const std::string& jid) const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto it = onlineTables_.find(jid);
    if (it == onlineTables_.end()) return std::nullopt;
    return it->second;
}

void KX_IMManager::PirunGetUserStatus(const std::vector<std::string>& userIds) {
    if (!userIds.empty()) {
        const std::string form = ImHttp::query(
            {{"strids", joinedIds(userIds, "|")}, {"u", getLastUserName().value_or("")}, {"k", remoteKey()}});
        const base::HttpResponse response = http_->send(ImHttp::postForm(httpRootHost() + "/getonlinestatus?", form));
        if (response.error.empty() && response.status == 200) {
            const Value reply = Value::parse(response.body, nullptr, false);
            std::unordered_map<std::string, std::string> table;
            // `reply.end()` stands in when the reply is not an object, so `find` is only called on
            // an object.
            auto list = reply.is_object() ? reply.find("strids") : reply.end();
            if (reply.is_object() && list != reply.end() && list->is_array()) {
                for (const auto& entry : *list) {
                    // Only online entries are recorded; everyone else becomes unknown and reads as
                    // offline.
                    if (ImPayload::text(entry, "o") == "online") table[ImPayload::text(entry, "strid")] = "online";
                }
            }
            {
                std::lock_guard<std::mutex> lock(cacheMutex_);
                // The whole table is replaced, dropping any states `updateUserStatus` had stored.
                onlineTables_ = std::move(table);
            }
            postLaterOnMain({ImNotifications::kNotifyUserOnlineStateUpdate, nullptr, nullptr, nullptr});
        }
    }
    // The poll is rescheduled even with no ids or a failed request.
    scheduleOnlinePoll("loadOnlineUsers", kOnlinePollSeconds, &KX_IMManager::loadOnlineUsers);
}

void KX_IMManager::loadOnlineList() {
    runOn(kLoadUserStateQueue, [](KX_IMManager& self) {
        auto db = self.store();
        const Value ids = db ? db->selectUserIdList() : Value();
        std::vector<std::string> users;
        if (ids.is_array()) {
            for (const auto& id : ids) {
                if (id.is_string()) users.push_back(id.get<std::string>());
            }
        }
        const auto reply = self.userStatusWithUserStrings(joinedIds(users, ","));
        if (reply) {
            auto data = reply->find("data");
            if (data != reply->end() && data->is_array()) {
                std::lock_guard<std::mutex> lock(self.cacheMutex_);
                for (const auto& entry : *data) {
                    // Entries are merged into the existing table instead of replacing it; a
                    // nonzero "S" means "online".
                    self.onlineTables_[ImPayload::text(entry, "U")] = ImPayload::integer(entry, "S") != 0 ? "online" : "offline";
                }
            }
        }
        // Posted even when no reply came back.
        self.postLaterOnMain({ImNotifications::kNotifyUserOnlineStateUpdate, nullptr, nullptr, nullptr});
        // Each pass adds the next one (no earlier call is cancelled).
        self.onMain(self.guarded([](KX_IMManager& m) {
            if (!m.isLogin_.load()) return;
            std::weak_ptr<KX_IMManager> weak = m.weak_from_this();
            // Scheduled without a key, so `scheduleOnlinePoll` never cancels it.
            m.clock_->schedule(kOnlineListPollSeconds, base::MainQueue::shared(), [weak] {
                if (auto again = weak.lock()) again->loadOnlineList();
            });
        }));
    });
}

std::optional<Value> KX_IMManager::userStatusWithUserStrings(const std::string& users) {
    const std::string url = httpRootHost() + "/getuserstatus?" +
                            ImHttp::query({{"u", getLastUserName().value_or("")},
                                           {"k", remoteKey()},
                                           {"p", "iphone"},
                                           {"v", appVersion_}});
    // The form body is gzip-compressed at level 6, and the header added next tells the server so.
    base::HttpRequest request = ImHttp::postForm(url, base::ZlibCodec::gzip("users=" + users, 6));
    request.headers.push_back({"Content-Encoding", "gzip"});
    auto reply = ImHttp::jsonObjectReply(http_->send(request));
    if (!reply) return std::nullopt;
    return reply;
}
