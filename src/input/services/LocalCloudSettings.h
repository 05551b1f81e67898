#pragma once
#include "input/services/CloudSettings.h"

#include <memory>
#include <mutex>

class ServiceSession;
class ZarvoUserCacheManager;

// Cloud settings kept in a settings store instead of on the service: each
// user's values and versions live under "kCloudSettings_<user>" in the
// application scope of `cloud`, and every push raises the key's version by
// one. Two devices that share the `cloud` store roam their values between
// them. Stands in until the IM manager's own cloud settings take over.
class LocalCloudSettings : public CloudSettings {
public:
    static constexpr const char* kStoreKeyPrefix = "kCloudSettings_";

    // `cloud` must outlive this; null `session` means the shared session.
    explicit LocalCloudSettings(ZarvoUserCacheManager& cloud, std::shared_ptr<ServiceSession> session = nullptr);

    bool setConfigForKeyValues(const base::Value& pushes) override;
    std::optional<base::Value> getConfigValuesForKeys(const base::Value& queries) override;

private:
    std::optional<std::string> storeKey();

    ZarvoUserCacheManager& cloud_;
    std::shared_ptr<ServiceSession> session_;
    std::mutex mutex_;
};
