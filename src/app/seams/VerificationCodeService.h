#pragma once
#include "base/Value.h"

#include <memory>
#include <string>

// The verification-code service of the code login (the IM manager's HTTP
// helpers, a later part, provide it as ImHttpApi): a code sent to a user,
// then exchanged for a token. Replies are the parsed JSON, or null when no
// reply came (transport error or a status other than 200). The default
// speaks to the service at AppSettings::verificationService().
class VerificationCodeService {
public:
    virtual ~VerificationCodeService() = default;
    static VerificationCodeService& shared();
    static void install(std::unique_ptr<VerificationCodeService> service);

    // {"status_id": 0 when a code was sent, "msg"}.
    virtual base::Value getVerifyCodeWithUserName(const std::string& userName);
    // {"status_id": 0 when accepted, "msg", "data": {"token"}}.
    virtual base::Value getUserTokenWithUserNameWihtVerifyCode(const std::string& userName,
                                                               const std::string& code);
};
