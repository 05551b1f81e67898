/*
 * Reads the last login name from the application scope and lower-cases it, giving nullopt unless a
 * text is stored.
 */
#include "store/LastUserNameSource.h"

#include "base/TextCase.h"
#include "store/ZarvoUserCacheManager.h"

std::optional<std::string> LastUserNameSource::readAppScope(ZarvoUserCacheManager& cache)
{
    base::Value value = cache.appObjectForKey("kLastUserId");
    if (!value.is_string()) {
        return std::nullopt;
    }
    return base::TextCase::lowercase(value.get<std::string>());
}
