#pragma once
#include "base/Clock.h"
#include "base/Value.h"

#include <cstdint>
#include <mutex>
#include <string>

class ZarvoUserCacheManager;

// The server list that every login needs and the settings of the launch
// advert. Both are fetched from the navigation service, kept in the
// application scope of the settings store, and refreshed at most once a day
// after an accepted reply unless forced or in debug.
//
// Readers may run on any thread while a refresh runs: every getter returns a
// copy taken under one lock, and a refresh replaces the server list as one.
class KX_NavConfigManager {
public:
    // Application-scope keys.
    static constexpr const char* kNavConfigKey = "NavConfig";
    static constexpr const char* kNavConfigUpdateTimeKey = "NavConfigUpdateTime";
    static constexpr const char* kAdvertConfigKey = "AdvertConfig";
    static constexpr const char* kAdvertConfigUpdateTimeKey = "AdvertConfigUpdateTime";
    static constexpr const char* kNavUrlKey = "KX_NavUrl";
    static constexpr const char* kDebugKey = "KX_Debug";

    static constexpr int64_t kRefreshInterval = 86400;  // seconds
    static constexpr double kForcedTimeout = 10;
    static constexpr double kUnforcedTimeout = 1;
    static constexpr int32_t kImageAdvert = 2;

    static std::string defaultNavUrl();
    static std::string defaultAdvertServiceUrl();

    static KX_NavConfigManager& sharedInstance();

    // Loads the stored copies, or the built-in defaults when no server list
    // was stored. `clock` (default: base::Clock::shared()) gives the time of
    // the daily rule; `cache` (default: the shared store) keeps the copies.
    explicit KX_NavConfigManager(base::ClockPtr clock = nullptr,
                                 ZarvoUserCacheManager* cache = nullptr);

    // "KX_NavUrl"; stores and returns the default when absent or empty.
    std::string navUrl();
    // "KX_Debug"; stores false when absent.
    bool debug();

    // Address of the advert service: the setting of DeploymentAddresses
    // (read at every call), unless a test set one here.
    std::string advertServiceUrl() const;
    void setAdvertServiceUrl(const std::string& url);

    // Refreshes the advert settings, then the server list. True when the
    // navigation service answered with status 200.
    bool updateNavigationConfigWithCheck(bool force);
    // True when the advert service answered with status 200.
    bool updateAdvertConfigWithCheck(bool force);
    // Library/Caches/AdvertCache/AdvertImage; makes the folder when missing.
    std::string getAdvertImageFilePath();
    // Downloads the advert image; on success points adCUrl at the file.
    void updateAdvertImageFileWithImageUrl(const std::string& imageUrl);

    std::string httpHost() const;
    std::string pubkey() const;
    std::string domain() const;
    std::string xmppHost() const;
    std::string innerFileHttpHost() const;
    std::string port() const;
    int32_t adType() const;
    std::string adCUrl() const;
    std::string adUrl() const;
    int32_t adSec() const;
    bool adShown() const;
    bool adAllowSkip() const;
    std::string adSkipTips() const;

private:
    int64_t nowSeconds() const;
    void applyServerList(const base::Value& baseaddess);
    void applyAdvert(const base::Value& ad, bool downloadImage);

    base::ClockPtr clock_;
    ZarvoUserCacheManager* cache_;

    mutable std::mutex mutex_;
    std::string advertServiceUrl_;
    std::string httpHost_;
    std::string pubkey_;
    std::string domain_;
    std::string xmppHost_;
    std::string innerFileHttpHost_;
    std::string port_;
    int32_t adType_ = 0;
    std::string adCUrl_;
    std::string adUrl_;
    int32_t adSec_ = 0;
    bool adShown_ = false;
    bool adAllowSkip_ = false;
    std::string adSkipTips_;
};
