/*
 * Fills the address set from the deployment settings and joins a base address to a path with a
 * single slash between them.
 */
#include "im/service/ImServiceAddresses.h"

#include "store/DeploymentAddresses.h"

ImServiceAddresses ImServiceAddresses::defaults() {
    using D = DeploymentAddresses;
    ImServiceAddresses a;
    a.clientConfigService = D::value(D::kClientConfig);
    a.clientIpService = D::value(D::kClientIp);
    a.versionService = D::value(D::kVersion);
    a.usageCollector = D::value(D::kUsageLog);
    a.devCollector = D::value(D::kDevelopmentLog);
    a.operationsService = D::value(D::kOperations);
    a.webCookieDomain = D::value(D::kCookieDomain);
    a.smsTokenService = D::value(D::kVerificationCode);
    return a;
}

std::string ImServiceAddresses::join(const std::string& base, const std::string& path) {
    std::string left = base;
    while (!left.empty() && left.back() == '/') left.pop_back();
    size_t start = 0;
    while (start < path.size() && path[start] == '/') ++start;
    return left + "/" + path.substr(start);
}
