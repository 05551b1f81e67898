#pragma once
#include "store/DeploymentAddresses.h"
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

    // The addresses are DeploymentAddresses' settings (the store's one
    // place of every address).
    static constexpr const char* kBrowserDefaultPageKey = DeploymentAddresses::kBrowserDefaultPage;
    static constexpr const char* kWebLoginSiteKey = DeploymentAddresses::kWebLoginSite;
    static constexpr const char* kCookieDomainKey = DeploymentAddresses::kCookieDomain;
    static constexpr const char* kVerificationServiceKey = DeploymentAddresses::kVerificationCode;
    static constexpr const char* kProductServiceRootKey = DeploymentAddresses::kProductService;
    static constexpr const char* kProductLineKey = "ZarvoProductLine";
    static constexpr const char* kMapServiceKeyKey = "ZarvoMapServiceKey";
    static constexpr const char* kRedPacketHostsKey = DeploymentAddresses::kRedPacketHosts;
    static constexpr const char* kPageSignatureSuffixKey = "ZarvoPageSignatureSuffix";
    static constexpr const char* kAllowUnencryptedLoginKey = "ZarvoAllowUnencryptedLogin";
    static constexpr const char* kXmppTrustedCAFileKey = "ZarvoXmppTrustedCAFile";
    static constexpr const char* kAdvertServiceKey = DeploymentAddresses::kAdvert;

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
    // The IM manager's service addresses, the web cookie domain among them
    // (each its own setting of DeploymentAddresses).
    static ImServiceAddresses serviceAddresses();
    // The launch advert's configuration address (the navigation host's by
    // default).
    static std::string advertService();

    static void setString(const char* key, const std::string& value);
    static void setStrings(const char* key, const std::vector<std::string>& values);
    static void setBool(const char* key, bool value);
};
