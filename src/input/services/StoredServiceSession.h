#pragma once
#include "input/services/ServiceSession.h"

#include <mutex>

class KX_NavConfigManager;
class ZarvoUserCacheManager;

// The session as the lower layers know it: the user name from the settings
// store's last login, the file root from the navigation configuration, the
// build's version, and a remote key set by whoever receives it.
class StoredServiceSession : public ServiceSession {
public:
    // Null arguments stand for the shared instances.
    explicit StoredServiceSession(ZarvoUserCacheManager* cache = nullptr, KX_NavConfigManager* nav = nullptr);

    std::optional<std::string> getLastUserName() override;
    std::optional<std::string> myRemotelogginKey() override;
    std::string getAppVersion() override;
    std::string innerFileHttpHost() override;

    void setRemoteKey(std::optional<std::string> key);

private:
    ZarvoUserCacheManager* cache_;
    KX_NavConfigManager* nav_;
    std::mutex mutex_;
    std::optional<std::string> remoteKey_;
};
