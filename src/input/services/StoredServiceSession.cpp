/*
 * Answers session questions from stored state: the user name from the settings cache, the file
 * root from the navigation configuration, a fixed build version, and a remote key kept in memory
 * until setRemoteKey supplies it. Null constructor pointers are resolved to the shared instances
 * on each call.
 */
#include "input/services/StoredServiceSession.h"

#include "store/BuildSettings.h"
#include "store/KX_NavConfigManager.h"
#include "store/LastUserNameSource.h"
#include "store/ZarvoUserCacheManager.h"

StoredServiceSession::StoredServiceSession(ZarvoUserCacheManager* cache, KX_NavConfigManager* nav)
    : cache_(cache), nav_(nav)
{
}

std::optional<std::string> StoredServiceSession::getLastUserName()
{
    return LastUserNameSource::readAppScope(cache_ ? *cache_ : ZarvoUserCacheManager::shareInstance());
}

std::optional<std::string> StoredServiceSession::myRemotelogginKey()
{
    // Read under the same lock setRemoteKey writes under, and returned as a copy.
    std::lock_guard<std::mutex> lock(mutex_);
    return remoteKey_;
}

std::string StoredServiceSession::getAppVersion()
{
    return BuildSettings::kBundleVersion;
}

std::string StoredServiceSession::innerFileHttpHost()
{
    return (nav_ ? *nav_ : KX_NavConfigManager::sharedInstance()).innerFileHttpHost();
}

void StoredServiceSession::setRemoteKey(std::optional<std::string> key)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Passing nullopt clears the key, so later reads report none.
    remoteKey_ = std::move(key);
}
