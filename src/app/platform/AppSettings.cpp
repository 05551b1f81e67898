/*
 * Reads deployment settings from two places: addresses from DeploymentAddresses, and the other
 * values from the application scope of ZarvoUserCacheManager, with a fallback when the stored
 * value is missing or of another kind. isRedPacketHost adds the hosts of the IM manager's two page
 * addresses to the configured red-packet hosts before looking up a lower-cased host. The setters
 * write straight into that application scope, where each reader finds the new value on its next
 * call.
 */
#include "app/platform/AppSettings.h"

#include "im/manager/KX_IMManager.h"
#include "store/DeploymentAddresses.h"
#include "store/ZarvoUserCacheManager.h"

#include <algorithm>
#include <cctype>

namespace {

// Missing, non-string and empty values all give the fallback.
std::string text(const char* key, const char* fallback) {
    const base::Value v = ZarvoUserCacheManager::shareInstance().appObjectForKey(key);
    if (v.is_string() && !v.get<std::string>().empty()) return v.get<std::string>();
    return fallback;
}

std::string lowerCasedHost(std::string s) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

std::string AppSettings::browserDefaultPage() { return DeploymentAddresses::value(kBrowserDefaultPageKey); }
std::string AppSettings::webLoginSite() { return DeploymentAddresses::value(kWebLoginSiteKey); }
std::string AppSettings::cookieDomain() { return DeploymentAddresses::value(kCookieDomainKey); }
std::string AppSettings::verificationService() { return DeploymentAddresses::value(kVerificationServiceKey); }
std::string AppSettings::productServiceRoot() { return DeploymentAddresses::value(kProductServiceRootKey); }
std::string AppSettings::productLine() { return text(kProductLineKey, "zarvo"); }
std::string AppSettings::mapServiceKey() {
    // A deployment may clear the key on purpose: an empty text stays empty.
    const base::Value v = ZarvoUserCacheManager::shareInstance().appObjectForKey(kMapServiceKeyKey);
    // Only a missing or non-string value takes the built-in key.
    return v.is_string() ? v.get<std::string>() : "zarvo-desktop";
}
std::string AppSettings::pageSignatureSuffix() { return text(kPageSignatureSuffixKey, ""); }
std::string AppSettings::xmppTrustedCAFile() { return text(kXmppTrustedCAFileKey, ""); }

std::vector<std::string> AppSettings::redPacketHosts() { return DeploymentAddresses::redPacketHosts(); }

std::string AppSettings::advertService() { return DeploymentAddresses::value(kAdvertServiceKey); }

ImServiceAddresses AppSettings::serviceAddresses() { return ImServiceAddresses::defaults(); }

bool AppSettings::isRedPacketHost(const std::string& host) {
    // An empty host never matches, even if an empty entry is configured.
    if (host.empty()) return false;
    auto hosts = redPacketHosts();
    // The pages the user's client configuration names count too.
    auto manager = KX_IMManager::sharedInstance();
    for (const auto& page : {manager->redPackageUrlHost(), manager->aaCollectionUrlHost()}) {
        // Each of the two addresses may be absent and is skipped then.
        if (!page) continue;
        std::string h = *page;
        if (auto scheme = h.find("://"); scheme != std::string::npos) h = h.substr(scheme + 3);
        h = h.substr(0, h.find_first_of(":/?#"));
        if (!h.empty()) hosts.push_back(lowerCasedHost(h));
    }
    // The host asked about is lower-cased; configured hosts are compared as stored.
    return std::find(hosts.begin(), hosts.end(), lowerCasedHost(host)) != hosts.end();
}

bool AppSettings::allowUnencryptedLogin() {
    const base::Value v = ZarvoUserCacheManager::shareInstance().appObjectForKey(kAllowUnencryptedLoginKey);
    // A boolean is taken as it is, a number counts when non-zero, and anything else means no.
    return v.is_boolean() ? v.get<bool>() : (v.is_number() && v.get<double>() != 0);
}

void AppSettings::setString(const char* key, const std::string& value) {
    ZarvoUserCacheManager::shareInstance().setAppObject(value, key);
}

void AppSettings::setStrings(const char* key, const std::vector<std::string>& values) {
    ZarvoUserCacheManager::shareInstance().setAppObject(base::Value(values), key);
}

void AppSettings::setBool(const char* key, bool value) {
    ZarvoUserCacheManager::shareInstance().setAppObject(value, key);
}
