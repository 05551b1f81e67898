#pragma once
#include "base/UserDefaults.h"
#include "base/Value.h"

#include <memory>
#include <optional>
#include <string>

class LastUserNameSource;

// The key/value settings store, in two scopes of the user defaults:
// - the application scope keeps each value under its own key;
// - the user scope keeps it under "<key>_<user>", the user being the last
//   login name, lower-cased, or "(null)" before anyone has logged in.
// Each scope lists the keys that it has handed out ("kAppCacheKey" and
// "kUserCacheKey_<user>") so that it can be cleared in one call.
//
// An empty key stands for no key: keyed calls then do nothing and reads give
// null. Writing null removes the value but leaves the key listed.
class ZarvoUserCacheManager {
public:
    static constexpr const char* kAppIndexKey = "kAppCacheKey";
    static constexpr const char* kUserIndexKey = "kUserCacheKey";
    // The user part of user-scope keys while no login name is known.
    static constexpr const char* kNoUser = "(null)";

    static ZarvoUserCacheManager& shareInstance();

    // Works on `defaults`, or, when null, on base::UserDefaults::standard()
    // as it is at each call.
    explicit ZarvoUserCacheManager(base::UserDefaults* defaults = nullptr);

    base::UserDefaults& appUserDefaults() const;

    void setAppObject(const base::Value& object, const std::string& key);
    base::Value appObjectForKey(const std::string& key);
    void removeAppObjectForKey(const std::string& key);
    void clearAppCache();

    void setUserObject(const base::Value& object, const std::string& key);
    base::Value userObjectForKey(const std::string& key);
    void removeUserObjectForKey(const std::string& key);
    void clearUserCache();

    // Where the user scope takes its user name from; null restores the
    // default, which reads "kLastUserId" of the application scope.
    void setLastUserNameSource(std::shared_ptr<LastUserNameSource> source);
    // The last login name, lower-cased, as the source tells it.
    std::optional<std::string> lastUserName();

private:
    struct Scope {
        std::string indexKey;
        std::string valueKey;
    };
    Scope appScope(const std::string& key) const;
    Scope userScope(const std::string& key);

    void write(const Scope& scope, const base::Value& object);
    base::Value read(const Scope& scope);
    void remove(const Scope& scope);
    void clear(const std::string& indexKey);

    base::UserDefaults* defaults_;
    std::shared_ptr<LastUserNameSource> source_;
};
