/*
 * Keeps cloud settings as one object per user in a cache store. A push reads the object, raises
 * the version of each named key, and writes it back whole. A fetch returns the keys whose stored
 * version exceeds the caller's. Both need a signed-in user name and run their store access under
 * one mutex.
 */
#include "input/services/LocalCloudSettings.h"

#include "input/services/ServiceSession.h"
#include "store/ZarvoUserCacheManager.h"

#include <cstdlib>

LocalCloudSettings::LocalCloudSettings(ZarvoUserCacheManager& cloud, std::shared_ptr<ServiceSession> session)
    : cloud_(cloud), session_(std::move(session))
{
}

std::optional<std::string> LocalCloudSettings::storeKey()
{
    // Resolved on each call; a null session means the shared one.
    auto session = session_ ? session_ : ServiceSession::shared();
    const auto user = session->getLastUserName();
    // With no user, or an empty name, there is no key, so neither call touches the store.
    if (!user || user->empty()) return std::nullopt;
    return std::string(kStoreKeyPrefix) + *user;
}

bool LocalCloudSettings::setConfigForKeyValues(const base::Value& pushes)
{
    if (!pushes.is_array() || pushes.empty()) return false;
    const auto key = storeKey();
    if (!key) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // A missing or non-object stored value starts over as an empty object.
    base::Value store = cloud_.appObjectForKey(*key);
    if (!store.is_object()) store = base::Value::object();
    bool tookAll = true;
    for (const auto& push : pushes) {
        // Entries without a string key are skipped but make the result false; the valid entries
        // are still stored.
        if (!push.is_object() || !push.value("key", base::Value()).is_string()) {
            tookAll = false;
            continue;
        }
        const std::string name = push["key"].get<std::string>();
        // A push without a value stores an empty string.
        const base::Value value = push.value("value", base::Value(""));
        // The first push of "a" gets version 1 and the next gets 2. A stored entry without a
        // version counts as 0, so it becomes 1.
        const int64_t version = store.contains(name) ? store[name].value("version", int64_t(0)) + 1 : 1;
        store[name] = base::Value{{"value", value}, {"version", version}};
    }
    // Written once, after every entry, even when some entries were skipped.
    cloud_.setAppObject(store, *key);
    return tookAll;
}

std::optional<base::Value> LocalCloudSettings::getConfigValuesForKeys(const base::Value& queries)
{
    if (!queries.is_array() || queries.empty()) return std::nullopt;
    const auto key = storeKey();
    if (!key) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    const base::Value store = cloud_.appObjectForKey(*key);
    base::Value replies = base::Value::array();
    for (const auto& query : queries) {
        if (!query.is_object() || !query.value("key", base::Value()).is_string()) continue;
        const std::string name = query["key"].get<std::string>();
        if (!store.is_object() || !store.contains(name)) continue;
        // A query without a version counts as "0", so every stored key with a version of 1 or more
        // is returned.
        const base::Value known = query.value("version", base::Value("0"));
        // Decimal text is parsed with strtoll, and text that is not numeric gives 0. Plain numbers
        // are taken as they are, and any other type counts as 0.
        const int64_t knownVersion =
            known.is_string() ? std::strtoll(known.get<std::string>().c_str(), nullptr, 10)
                              : (known.is_number() ? known.get<int64_t>() : 0);
        const int64_t version = store[name].value("version", int64_t(0));
        // A stored version 3 against a known "2" is returned; against "3" it is not.
        if (version > knownVersion) {
            replies.push_back({{"key", name}, {"value", store[name]["value"]}, {"version", version}});
        }
    }
    // When nothing is newer, the result is an empty array rather than nothing.
    return replies;
}
