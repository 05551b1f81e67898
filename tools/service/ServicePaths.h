#pragma once

// Where the stand-in serves the chat service. The two roots of the server
// list (navigation.json) and the service's other addresses each get a prefix
// of their own; each endpoint's path follows from its address.
namespace ServicePaths {

// Addresses (a client points each setting at url(prefix)).
inline constexpr const char* kApiRoot = "/api";
inline constexpr const char* kFileRoot = "/file";
inline constexpr const char* kClientConfigService = "/config";
inline constexpr const char* kClientIpService = "/ip";
inline constexpr const char* kVersionService = "/version";
inline constexpr const char* kUsageCollector = "/log";
inline constexpr const char* kDevCollector = "/devlog";
inline constexpr const char* kOperationsService = "/ops";

// Endpoints of the IM manager's session calls.
inline constexpr const char* kClientConfig = "/config/checkconfig.php";
inline constexpr const char* kClientIp = "/ip/api/php/ucproxy/index.php/rest/tellmeip";
inline constexpr const char* kVersionCheck = "/version/get_version.php";
inline constexpr const char* kUsageUpload = "/log/c";
inline constexpr const char* kDevUsageUpload = "/devlog/c";
inline constexpr const char* kExploreCount = "/ops/ops/opsapp/role/count";
inline constexpr const char* kGetPower = "/api/get_power";
inline constexpr const char* kServerTime = "/api/getservertime";
inline constexpr const char* kRegister = "/api/php/ucproxy/index.php/rest/register";
inline constexpr const char* kSendVcode = "/api/php/ucproxy/index.php/rest/sendvcode";
inline constexpr const char* kResetPassword = "/api/php/ucproxy/index.php/rest/resetpwd";
inline constexpr const char* kRetrievePassword = "/api/php/ucproxy/index.php/rest/retrievepwd";

}  // namespace ServicePaths
