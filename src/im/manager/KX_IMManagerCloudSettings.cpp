// The four settings that follow a user from device to device (sticky
// conversations, chat colours, chat font, favourite stickers), each kept on
// the service under its key with a version: fetched and applied after login,
// pushed when they change.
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

// User settings key of an object mapping each roamed setting key to the last version the service
// reported for it.
constexpr const char* kServiceConfigVersion = "kServiceConfigVersion";
constexpr const char* kCurrentFontInfo = "kCurrentFontInfo";

// The value of a reply parsed as JSON; discarded when it does not parse.
Value parsedValue(const Value& reply) {
    // The reply's "value" field holds JSON text. A missing or non-string field gives a discarded
    // value, and parsing with exceptions off also gives a discarded value for text that does not
    // parse.
    auto it = reply.find("value");
    if (it == reply.end() || !it->is_string()) return Value(Value::value_t::discarded);
    return Value::parse(it->get<std::string>(), nullptr, false);
}

// This only checks that "value" is present and not null. A value that is present but unusable
// still passes, and parsedValue then returns something that is not an object, which makes the
// caller remove that setting.
bool carriesValue(const Value& reply) {
    auto it = reply.find("value");
    return it != reply.end() && !it->is_null();
}

}  // namespace

void KX_IMManager::updateUserServiceConfig() {
    const Value stored = settings_->userObjectForKey(kServiceConfigVersion);
    Value queries = Value::array();
    for (const char* key : {keys::kStickJidDic, keys::kChatColorInfo, kCurrentFontInfo, keys::kCollectionCacheKey}) {
        // Each query carries the stored version, or "0" when none is stored. For example, a stored
        // {kChatColorInfo: 3} sends "3" for colours and "0" for the other three keys.
        const std::string version =
            stored.is_object() && stored.contains(key) ? std::to_string(ImPayload::integer(stored, key)) : "0";
        queries.push_back(Value{{"key", key}, {"version", version}});
    }
    const auto replies = getConfigValuesForKeys(queries);
    // On a failed or empty reply, the versions and local settings stay as they were.
    if (!replies || !replies->is_array() || replies->empty()) return;

    Value pushes = Value::array();
    // Handed to the sticker manager once the versions are stored: its answer
    // may push the list back, which records versions under the same lock.
    std::optional<Value> roamedStickers;
    {
        std::lock_guard<std::mutex> versionsLock(serviceConfigMutex_);
        // The versions are read again under serviceConfigMutex_ instead of reusing `stored`,
        // because setConfigForKeyValues writes them under the same lock and may have done so
        // since.
        Value versions = settings_->userObjectForKey(kServiceConfigVersion);
        if (!versions.is_object()) versions = Value::object();
        for (const auto& reply : *replies) {
            const std::string key = ImPayload::text(reply, "key");
            if (key.empty()) continue;
            // The version is recorded for every reply that has a key, even when its value is
            // skipped further down.
            versions[key] = static_cast<int32_t>(ImPayload::integer(reply, "version"));
            if (key == keys::kStickJidDic) {
                Value sticky = parsedValue(reply);
                if (sticky.is_discarded() || !sticky.is_object()) continue;
                auto db = store();
                bool pruned = false;
                for (auto it = sticky.begin(); it != sticky.end();) {
                    const std::string jid = it.key();
                    // A jid containing "conference" counts as a group. It is dropped when there is
                    // no store or the store has no group card for it; any other jid is kept.
                    const bool unknownGroup = jid.find("conference") != std::string::npos &&
                                              (!db || !db->getGroupCardByGroupId(jid).is_object());
                    if (unknownGroup) {
                        it = sticky.erase(it);
                        pruned = true;
                    } else {
                        ++it;
                    }
                }
                {
                    std::lock_guard<std::mutex> lock(cacheMutex_);
                    stickJidDic_ = sticky;
                }
                storeUserCache(keys::kStickJidDic, sticky);
                // The trimmed table is queued so the service learns of the pruning. It is sent
                // only after the lock is released.
                if (pruned) pushes.push_back(Value{{"key", keys::kStickJidDic}, {"value", sticky.dump()}});
                postLaterOnMain({ImNotifications::kNotificationSessionListUpdate, nullptr, nullptr, nullptr});
            } else if (key == keys::kChatColorInfo) {
                // A missing or null value leaves the local colours unchanged, while a value that
                // is not an object clears them.
                if (!carriesValue(reply)) continue;
                const Value colours = parsedValue(reply);
                if (colours.is_object()) {
                    settings_->setAppObject(colours, keys::kChatColorInfo);
                } else {
                    settings_->removeAppObjectForKey(keys::kChatColorInfo);
                }
            } else if (key == kCurrentFontInfo) {
                if (!carriesValue(reply)) continue;
                const Value font = parsedValue(reply);
                if (font.is_object()) {
                    settings_->setAppObject(font, kCurrentFontInfo);
                } else {
                    settings_->removeAppObjectForKey(kCurrentFontInfo);
                }
                postLaterOnMain({ImNotifications::kNotificationCurrentFontUpdate, nullptr, nullptr, nullptr});
            } else if (key == keys::kCollectionCacheKey) {
                if (!carriesValue(reply)) continue;
                const Value stickers = parsedValue(reply);
                // A value that is not an array becomes a null Value, and the hook is still called
                // with it.
                roamedStickers = stickers.is_array() ? stickers : Value();
            }
        }
        settings_->setUserObject(versions, kServiceConfigVersion);
    }
    // Both calls come after the lock is released. setConfigForKeyValues locks serviceConfigMutex_,
    // and a std::mutex locked twice by the same thread would deadlock.
    if (roamedStickers && hooks_.updateCollectionItems) hooks_.updateCollectionItems(*roamedStickers);
    if (!pushes.empty()) setConfigForKeyValues(pushes);
}

std::optional<Value> KX_IMManager::getConfigValuesForKeys(const Value& queries) {
    if (!queries.is_array() || queries.empty()) return std::nullopt;
    // The service reads the query after "?&".
    std::string url = serverQueryUrl("/conf/get_person");
    // This inserts '&' right after the first '?', so "...?a=1" becomes "...?&a=1".
    url.insert(url.find('?') + 1, "&");
    auto reply = ImHttp::jsonObjectReply(http_->send(ImHttp::postJsonPlain(url, queries)));
    // Nothing is returned when there is no JSON object reply, the ret check fails, or "data" is
    // not an array.
    if (!reply || !ImHttp::retSucceeded(*reply)) return std::nullopt;
    auto data = reply->find("data");
    if (data == reply->end() || !data->is_array()) return std::nullopt;
    return *data;
}

bool KX_IMManager::setConfigForKeyValues(const Value& keyValues) {
    if (!keyValues.is_array() || keyValues.empty()) return false;
    // The service reads the query after "?&".
    std::string url = serverQueryUrl("/conf/set_person");
    url.insert(url.find('?') + 1, "&");
    auto reply = ImHttp::jsonObjectReply(http_->send(ImHttp::postJsonPlain(url, keyValues)));
    if (!reply || !ImHttp::retSucceeded(*reply)) return false;
    // Any item with version -1 or an empty key makes the result false. The versions of the other
    // items are still stored.
    bool accepted = true;
    std::lock_guard<std::mutex> versionsLock(serviceConfigMutex_);
    Value versions = settings_->userObjectForKey(kServiceConfigVersion);
    if (!versions.is_object()) versions = Value::object();
    auto data = reply->find("data");
    if (data != reply->end() && data->is_array()) {
        for (const auto& item : *data) {
            const std::string key = ImPayload::text(item, "key");
            const int64_t version = ImPayload::integer(item, "version");
            if (version != -1 && !key.empty()) {
                versions[key] = static_cast<int32_t>(version);
            } else {
                accepted = false;
            }
        }
    }
    // Versions are written even when "data" is missing. In that case the result stays true.
    settings_->setUserObject(versions, kServiceConfigVersion);
    return accepted;
}
