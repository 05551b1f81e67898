#pragma once
#include "im/service/ImServiceAddresses.h"

#include <string>
#include <vector>

// The settings whose values are a deployment's, not the code's: addresses of
// the service's web sites, the cookie domain, the signature suffix of the
// red-packet pages, the map service's key. Each is an application-scope
// value of the settings store under its key, with a built-in default where
// one is safe to build in; deployments and tests set them there.
class AppSettings {
public:
    AppSettings() = delete;

    static constexpr const char* kBrowserDefaultPageKey = "ZarvoBrowserDefaultPage";
    static constexpr const char* kWebLoginSiteKey = "ZarvoWebLoginSite";
    static constexpr const char* kCookieDomainKey = "ZarvoCookieDomain";
    static constexpr const char* kVerificationServiceKey = "ZarvoVerificationService";
    static constexpr const char* kProductServiceRootKey = "ZarvoProductServiceRoot";
    static constexpr const char* kProductLineKey = "ZarvoProductLine";
    static constexpr const char* kMapServiceKeyKey = "ZarvoMapServiceKey";
    static constexpr const char* kRedPacketHostsKey = "ZarvoRedPacketHosts";
    static constexpr const char* kPageSignatureSuffixKey = "ZarvoPageSignatureSuffix";
    static constexpr const char* kAllowUnencryptedLoginKey = "ZarvoAllowUnencryptedLogin";
    static constexpr const char* kXmppTrustedCAFileKey = "ZarvoXmppTrustedCAFile";
    // An object of the IM manager's service addresses outside the two roots
    // ("clientConfigService", "clientIpService", "versionService",
    // "usageCollector", "devCollector", "operationsService",
    // "smsTokenService"); each one given replaces the built-in one.
    static constexpr const char* kServiceAddressesKey = "ZarvoServiceAddresses";
    static constexpr const char* kAdvertServiceKey = "ZarvoAdvertService";

    // The in-app browser's page when it is given no address.
    static std::string browserDefaultPage();
    // Scheme and host of the service's web login pages.
    static std::string webLoginSite();
    // The domain of the service's login cookies; begins with a dot.
    static std::string cookieDomain();
    // Root of the verification-code service.
    static std::string verificationService();
    // Root of the product look-up and the business-line code.
    static std::string productServiceRoot();
    static std::string productLine();
    static std::string mapServiceKey();
    // Hosts whose pages may hand the application a red packet; only pages
    // of these hosts are obeyed.
    static std::vector<std::string> redPacketHosts();
    static bool isRedPacketHost(const std::string& host);
    // The 32 hexadecimal digits shared with the red-packet service; empty
    // until a deployment sets it. Never logged.
    static std::string pageSignatureSuffix();
    // Whether credentials may cross an XMPP stream without TLS (loopback
    // test servers only).
    static bool allowUnencryptedLogin();
    // A CA file the XMPP stream trusts besides the system's (a private server).
    static std::string xmppTrustedCAFile();
    // The IM manager's service addresses: the built-in ones with those of
    // kServiceAddressesKey, and the web cookie domain of cookieDomain().
    static ImServiceAddresses serviceAddresses();
    // The launch advert's configuration address (the navigation host's by
    // default).
    static std::string advertService();

    static void setString(const char* key, const std::string& value);
    static void setStrings(const char* key, const std::vector<std::string>& values);
    static void setBool(const char* key, bool value);
};
