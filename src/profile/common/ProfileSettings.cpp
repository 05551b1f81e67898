/*
 * Reads the service web site from the deployment addresses, and writes a new value into the user
 * cache's application objects under the same key.
 */
#include "profile/common/ProfileSettings.h"

#include "store/ZarvoUserCacheManager.h"

std::string ProfileSettings::serviceWebSite()
{
    return DeploymentAddresses::value(kServiceWebSiteKey);
}

void ProfileSettings::setServiceWebSite(const std::string& site)
{
    ZarvoUserCacheManager::shareInstance().setAppObject(site, kServiceWebSiteKey);
}
