#pragma once
#include <optional>
#include <string>

class ZarvoUserCacheManager;

// Who logged in last, as far as the settings store needs to know: the name
// that keys its user scope. The IM manager installs itself here when it
// starts (ZarvoUserCacheManager::setLastUserNameSource); until then, and in
// the layers below it, the name is read straight from the application scope.
class LastUserNameSource {
public:
    virtual ~LastUserNameSource() = default;

    // The last login name, lower-cased; nullopt when no one has logged in.
    virtual std::optional<std::string> getLastUserName() = 0;

    // The application-scope value "kLastUserId" of `cache`, lower-cased;
    // nullopt when nothing (or something other than text) is stored there.
    static std::optional<std::string> readAppScope(ZarvoUserCacheManager& cache);
};
