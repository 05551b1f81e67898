#include "im/service/ImServiceAddresses.h"

ImServiceAddresses ImServiceAddresses::defaults() {
    ImServiceAddresses a;
    a.clientConfigService = "https://config.zarvo.com";
    a.clientIpService = "https://www.zarvo.com";
    a.versionService = "https://version.zarvo.com";
    a.usageCollector = "https://log.zarvo.com";
    a.devCollector = "https://devlog.zarvo.com";
    a.operationsService = "https://ops.zarvo.com";
    a.webCookieDomain = ".zarvo.com";
    a.smsTokenService = "https://sms.zarvo.com";
    return a;
}

std::string ImServiceAddresses::join(const std::string& base, const std::string& path) {
    std::string left = base;
    while (!left.empty() && left.back() == '/') left.pop_back();
    size_t start = 0;
    while (start < path.size() && path[start] == '/') ++start;
    return left + "/" + path.substr(start);
}
