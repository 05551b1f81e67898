#include "store/LastUserNameSource.h"

#include "store/ZarvoUserCacheManager.h"

#include <algorithm>
#include <cctype>

std::optional<std::string> LastUserNameSource::readAppScope(ZarvoUserCacheManager& cache)
{
    base::Value value = cache.appObjectForKey("kLastUserId");
    if (!value.is_string()) {
        return std::nullopt;
    }
    std::string name = value.get<std::string>();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}
