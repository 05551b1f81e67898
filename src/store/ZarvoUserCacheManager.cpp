/*
 * Stores settings in the user defaults under an application scope or a per-user scope. For each
 * scope it keeps an index list of the value keys it has touched, so the scope can be cleared
 * without the caller knowing its keys. Each public keyed call builds a Scope of index key and
 * value key and hands it to write, read or remove. Those take the shared index lock for the whole
 * update of the index together with the value. The user scope asks lastUserName once per call,
 * either from an injected source or from the default reader.
 */
#include "store/ZarvoUserCacheManager.h"

#include "store/LastUserNameSource.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace {

// Every store works on the one process-wide user defaults, so one lock keeps
// each index update (read, change, write back) whole across all of them.
std::mutex& indexMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Guards only source_; it is separate from the index lock and is never held while a source runs.
std::mutex& sourceMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The index as stored: a list of key texts; anything else reads as empty.
std::vector<std::string> readIndex(const base::UserDefaults& defaults, const std::string& indexKey)
{
    std::vector<std::string> keys;
    base::Value index = defaults.objectForKey(indexKey);
    if (!index.is_array()) {
        return keys;
    }
    // A repeated key is kept once, at its first position, and entries that are not text are
    // dropped: ["a", 3, "b", "a"] reads as ["a", "b"].
    std::unordered_set<std::string> seen;
    for (const auto& entry : index) {
        if (entry.is_string() && seen.insert(entry.get<std::string>()).second) {
            keys.push_back(entry.get<std::string>());
        }
    }
    return keys;
}

void writeIndex(base::UserDefaults& defaults, const std::string& indexKey,
                const std::vector<std::string>& keys)
{
    base::Value index = base::Value::array();
    for (const auto& key : keys) {
        index.push_back(key);
    }
    // The whole list is written back, so a write that follows readIndex also clears out duplicates
    // and entries that are not text.
    defaults.setObject(indexKey, std::move(index));
}

// Lists `key` in the index unless it is already there.
void listKey(base::UserDefaults& defaults, const std::string& indexKey, const std::string& key)
{
    // Every read passes here: a key already listed costs one scan, nothing more.
    if (defaults.arrayHasString(indexKey, key)) {
        return;
    }
    std::vector<std::string> keys = readIndex(defaults, indexKey);
    keys.push_back(key);
    writeIndex(defaults, indexKey, keys);
}

}  // namespace

ZarvoUserCacheManager& ZarvoUserCacheManager::shareInstance()
{
    // Built on first use with no defaults pointer, so it follows the standard defaults.
    static ZarvoUserCacheManager instance;
    return instance;
}

ZarvoUserCacheManager::ZarvoUserCacheManager(base::UserDefaults* defaults) : defaults_(defaults) {}

base::UserDefaults& ZarvoUserCacheManager::appUserDefaults() const
{
    return defaults_ ? *defaults_ : base::UserDefaults::standard();
}

void ZarvoUserCacheManager::setLastUserNameSource(std::shared_ptr<LastUserNameSource> source)
{
    std::lock_guard<std::mutex> lock(sourceMutex());
    source_ = std::move(source);
}

std::optional<std::string> ZarvoUserCacheManager::lastUserName()
{
    std::shared_ptr<LastUserNameSource> source;
    {
        std::lock_guard<std::mutex> lock(sourceMutex());
        // The pointer is copied and the lock released before the call. The source therefore does
        // not run under sourceMutex, and it stays alive even if it is replaced meanwhile.
        source = source_;
    }
    if (source) {
        return source->getLastUserName();
    }
    return LastUserNameSource::readAppScope(*this);
}

ZarvoUserCacheManager::Scope ZarvoUserCacheManager::appScope(const std::string& key) const
{
    // Application values live under the caller's key unchanged.
    return Scope{kAppIndexKey, key};
}

ZarvoUserCacheManager::Scope ZarvoUserCacheManager::userScope(const std::string& key)
{
    // One look-up serves both keys, so the value and its index entry always
    // belong to the same user even when a login happens meanwhile.
    std::string user = lastUserName().value_or(kNoUser);
    // For key "theme" and user "u1" this gives index "kUserCacheKey_u1" and value key "theme_u1";
    // with no user known, the value key is "theme_(null)".
    return Scope{std::string(kUserIndexKey) + "_" + user, key + "_" + user};
}

void ZarvoUserCacheManager::write(const Scope& scope, const base::Value& object)
{
    base::UserDefaults& defaults = appUserDefaults();
    // The lock covers listing and storing together, so a concurrent clear cannot drop the index
    // entry between the two steps.
    std::lock_guard<std::mutex> lock(indexMutex());
    listKey(defaults, scope.indexKey, scope.valueKey);
    defaults.setObject(scope.valueKey, object);  // null removes the value
}

base::Value ZarvoUserCacheManager::read(const Scope& scope)
{
    base::UserDefaults& defaults = appUserDefaults();
    std::lock_guard<std::mutex> lock(indexMutex());
    // Reading lists the key too, even when no value is stored, so a later clear also covers keys
    // that were only read.
    listKey(defaults, scope.indexKey, scope.valueKey);
    return defaults.objectForKey(scope.valueKey);
}

void ZarvoUserCacheManager::remove(const Scope& scope)
{
    base::UserDefaults& defaults = appUserDefaults();
    std::lock_guard<std::mutex> lock(indexMutex());
    // The index is rewritten without this key before the value itself is removed.
    std::vector<std::string> keys = readIndex(defaults, scope.indexKey);
    keys.erase(std::remove(keys.begin(), keys.end(), scope.valueKey), keys.end());
    writeIndex(defaults, scope.indexKey, keys);
    defaults.removeObject(scope.valueKey);
}

void ZarvoUserCacheManager::clear(const std::string& indexKey)
{
    base::UserDefaults& defaults = appUserDefaults();
    std::lock_guard<std::mutex> lock(indexMutex());
    std::vector<std::string> listed = readIndex(defaults, indexKey);
    // The index key joins the doomed set, so one pass removes the listed values and the list
    // itself; keys that were never listed stay.
    std::unordered_set<std::string> doomed(listed.begin(), listed.end());
    doomed.insert(indexKey);
    defaults.removeKeysIf([&](const std::string& key) { return doomed.count(key) != 0; });
}

void ZarvoUserCacheManager::setAppObject(const base::Value& object, const std::string& key)
{
    if (!key.empty()) {
        write(appScope(key), object);
    }
}

base::Value ZarvoUserCacheManager::appObjectForKey(const std::string& key)
{
    return key.empty() ? base::Value() : read(appScope(key));
}

void ZarvoUserCacheManager::removeAppObjectForKey(const std::string& key)
{
    if (!key.empty()) {
        remove(appScope(key));
    }
}

void ZarvoUserCacheManager::clearAppCache()
{
    clear(kAppIndexKey);
}

void ZarvoUserCacheManager::setUserObject(const base::Value& object, const std::string& key)
{
    if (!key.empty()) {
        write(userScope(key), object);
    }
}

base::Value ZarvoUserCacheManager::userObjectForKey(const std::string& key)
{
    return key.empty() ? base::Value() : read(userScope(key));
}

void ZarvoUserCacheManager::removeUserObjectForKey(const std::string& key)
{
    if (!key.empty()) {
        remove(userScope(key));
    }
}

void ZarvoUserCacheManager::clearUserCache()
{
    // Only the current user's scope is cleared; values stored under other user names stay until
    // that user is current.
    std::string user = lastUserName().value_or(kNoUser);
    clear(std::string(kUserIndexKey) + "_" + user);
}
