#include "profile/common/ProfileSettings.h"

#include "store/BuildSettings.h"
#include "store/ZarvoUserCacheManager.h"

std::string ProfileSettings::serviceWebSite()
{
    const base::Value value = ZarvoUserCacheManager::shareInstance().appObjectForKey(kServiceWebSiteKey);
    if (value.is_string() && !value.get_ref<const std::string&>().empty()) return value.get<std::string>();
    return std::string("https://") + BuildSettings::kDefaultWebHost;
}

void ProfileSettings::setServiceWebSite(const std::string& site)
{
    ZarvoUserCacheManager::shareInstance().setAppObject(site, kServiceWebSiteKey);
}
