#pragma once
#include <string>

// Addresses of the chat service that lie outside the two roots of the
// navigation configuration, and the domain of its web cookies, as the IM
// manager is given them. Each is a setting of DeploymentAddresses;
// tests may hand a manager their own.
struct ImServiceAddresses {
    std::string clientConfigService;  // + "/checkconfig.php?..."
    std::string clientIpService;      // + "/api/php/ucproxy/index.php/rest/tellmeip"
    std::string versionService;       // + "/get_version.php?..."
    std::string usageCollector;       // + "/c"
    std::string devCollector;         // + "/c"
    std::string operationsService;    // + "/ops/opsapp/role/count?..."
    std::string webCookieDomain;      // begins with a dot: every host of the service
    std::string smsTokenService;      // + "/api/1.0/verify_code", ... (SMS-code login)

    // The deployment's addresses as the settings have them now
    // (DeploymentAddresses; the production service's where none is set).
    static ImServiceAddresses defaults();
    // `base` and `path` joined by exactly one "/".
    static std::string join(const std::string& base, const std::string& path);
};
