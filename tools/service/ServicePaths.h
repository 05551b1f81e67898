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
inline constexpr const char* kSmsTokenService = "/sms";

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

// Endpoints of the sync after login, cards, friends and the organisation.
inline constexpr const char* kGetHistory = "/api/domain/get_history";
inline constexpr const char* kGetMsgs = "/api/domain/get_msgs";
inline constexpr const char* kReadState = "/api/gethistory";
inline constexpr const char* kGetMucHistory = "/api/domain/get_muc_history";
inline constexpr const char* kGetMucMsg = "/api/domain/get_muc_msg";
inline constexpr const char* kGetPerson = "/api/conf/get_person";
inline constexpr const char* kSetPerson = "/api/conf/set_person";
inline constexpr const char* kGetUserStatus = "/api/domain/get_user_status";
inline constexpr const char* kGetOnlineStatus = "/api/getonlinestatus";
inline constexpr const char* kGetUserStatusList = "/api/getuserstatus";
inline constexpr const char* kSetUserKey = "/api/person/setuserkey";
inline constexpr const char* kGetVcardInfo = "/api/domain/get_vcard_info";
inline constexpr const char* kGetMucVcard = "/api/domain/get_muc_vcard";
inline constexpr const char* kSetVcardInfo = "/api/setvcardinfo";
inline constexpr const char* kSearchVcard = "/api/domain/search_vcard";
inline constexpr const char* kGetUserVcardInfo = "/api/get_user_vcard_info";
inline constexpr const char* kSetPersonalInfo = "/api/set_personal_info";
inline constexpr const char* kSetUserProfile = "/api/set_user_profile";
inline constexpr const char* kGetUserProfile = "/api/get_user_profile";
inline constexpr const char* kSetIds = "/api/setids";
inline constexpr const char* kGetInviteInfo = "/api/get_invite_info";
inline constexpr const char* kGetDepInfo = "/api/get_dep_info";
inline constexpr const char* kHeadImageUpload = "/file/cgi-bin/file_upload.pl";

// The file server (StandInFileStore): existence tests, uploads, the head
// image, and where stored files are served ("<file root>/f/<md5>/<name>").
inline constexpr const char* kFileInspectionImg = "/file/file/v2/inspection/img";
inline constexpr const char* kFileInspectionFile = "/file/file/v2/inspection/file";
inline constexpr const char* kFileUploadImg = "/file/file/v2/upload/img";
inline constexpr const char* kFileUploadFile = "/file/file/v2/upload/file";
inline constexpr const char* kStoredFiles = "/file/f/";

// Groups: the card change and reading (StandInGroupCards), group history.
inline constexpr const char* kSetMucVcard = "/api/setmucvcard";
inline constexpr const char* kGetMucMsgPage = "/api/getmucmsg";
inline constexpr const char* kGetCmsgInfo = "/api/getcmsginfo";

// Public accounts (StandInRobots).
inline constexpr const char* kUserRobot = "/api/user_robot";
inline constexpr const char* kGetRobot = "/api/get_robot";
inline constexpr const char* kSearchRobot = "/api/search_robot";
inline constexpr const char* kRecommendRobot = "/api/recommend_robot";
inline constexpr const char* kRegisterRobot = "/api/register_robot";

// The SMS-code login service.
inline constexpr const char* kSmsVerifyCode = "/sms/api/1.0/verify_code";
inline constexpr const char* kSmsToken = "/sms/api/2.0/token";
inline constexpr const char* kSmsTokenAuth = "/sms/api/1.0/token/auth";

}  // namespace ServicePaths
