/*
 * Resolves the service addresses a deployment may set. Each key is first looked up among the user
 * cache's app-wide objects, then in a built-in table. value returns one string per key.
 * redPacketHosts accepts either a list or a single string and lowercases every host. A built-in
 * entry left empty means that feature has no default address.
 */
#include "store/DeploymentAddresses.h"

#include "store/ZarvoUserCacheManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>

const std::vector<DeploymentAddresses::Setting>& DeploymentAddresses::all() {
    // A function-local static, built once on the first call; C++11 makes that initialisation
    // thread-safe.
    static const std::vector<Setting> settings = {
        {kNavigation, "https://nav.zarvo.com/pirun_nav.php", "navigation: the server list"},
        {kAdvert, "https://nav.zarvo.com/zarvo_advert.php", "the launch advert's configuration"},
        {kVersion, "https://version.zarvo.com", "the version check"},
        {kClientConfig, "https://config.zarvo.com", "the per-user client configuration"},
        {kClientIp, "https://www.zarvo.com", "the client-address look-up"},
        {kUsageLog, "https://log.zarvo.com", "usage events"},
        {kDevelopmentLog, "https://devlog.zarvo.com", "development logs"},
        {kOperations, "https://ops.zarvo.com", "the operations counts"},
        {kVerificationCode, "https://vcode.zarvo.com", "the verification-code service"},
        // None built in: the emoticon packs are fetched once a deployment names it.
        {kEmoticonService, "", "the emoticon service"},
        {kWebLoginSite, "https://passport.zarvo.com", "the web login pages"},
        {kBrowserDefaultPage, "https://www.zarvo.com/", "the in-app browser's default page"},
        {kProductService, "https://admin.zarvo.com", "the product look-up"},
        {kServiceWebSite, "https://www.zarvo.com", "the service's web pages of the explore tab"},
        {kRedPacketHosts, "pay.zarvo.com", "the red-packet and collection pages' hosts"},
        {kCookieDomain, ".zarvo.com", "the service's web cookie domain"},
        // None built in: without tiles the map draws its coordinate grid,
        // without a geocoder reverse geocoding fails with a logged error.
        {kMapTiles, "", "the map's tile address template"},
        {kGeocoder, "", "the reverse geocoder"},
        {kMapMarkerHost, "https://api.map.baidu.com", "the outside web map of location messages"},
    };
    return settings;
}

std::string DeploymentAddresses::value(const char* key) {
    const base::Value v = ZarvoUserCacheManager::shareInstance().appObjectForKey(key);
    // An empty cached string counts as unset and falls through to the table, so a deployment
    // cannot blank out a built-in address this way.
    if (v.is_string() && !v.get<std::string>().empty()) return v.get<std::string>();
    for (const Setting& s : all())
        if (std::strcmp(s.key, key) == 0) return s.builtIn;
    // A key found neither in the cache nor in the table yields an empty string.
    return {};
}

std::vector<std::string> DeploymentAddresses::redPacketHosts() {
    const base::Value v = ZarvoUserCacheManager::shareInstance().appObjectForKey(kRedPacketHosts);
    std::vector<std::string> hosts;
    if (v.is_array()) {
        for (const auto& h : v)
            if (h.is_string() && !h.get<std::string>().empty()) hosts.push_back(h.get<std::string>());
    } else if (v.is_string() && !v.get<std::string>().empty()) {
        hosts.push_back(v.get<std::string>());
    } else if (v.is_null()) {
        hosts.push_back(value(kRedPacketHosts));
    }
    for (std::string& h : hosts)
        std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return std::tolower(c); });
    return hosts;
}
