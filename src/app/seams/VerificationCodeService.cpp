/*
 * Reaches the verification-code service over HTTP. Each request posts a form to a path under
 * AppSettings::verificationService() and turns the reply into a base::Value. A reply that never
 * arrived, or came with a status other than 200, gives null; a body that does not parse gives a
 * default Value.
 */
#include "app/seams/VerificationCodeService.h"

#include "app/platform/AppSettings.h"
#include "app/seams/SeamSlot.h"

#include "base/HttpClient.h"

namespace {

base::Value postForm(const std::string& path, const base::HttpFields& fields) {
    const base::HttpResponse reply =
        base::HttpClient::shared().postForm(AppSettings::verificationService() + path, fields, 30);
    if (!reply.error.empty() || reply.status != 200) return nullptr;
    // Parsed without a callback and without throwing, so a malformed body comes back as a
    // discarded value instead of an exception.
    base::Value parsed = base::Value::parse(reply.body, nullptr, false);
    return parsed.is_discarded() ? base::Value() : parsed;
}

}  // namespace

VerificationCodeService& VerificationCodeService::shared() { return seamSlot<VerificationCodeService>().get(); }
void VerificationCodeService::install(std::unique_ptr<VerificationCodeService> service) {
    seamSlot<VerificationCodeService>().install(std::move(service));
}

base::Value VerificationCodeService::getVerifyCodeWithUserName(const std::string& userName) {
    // The user name goes in the form field "rtx_id".
    return postForm("/api/1.0/verify_code", {{"rtx_id", userName}});
}

base::Value VerificationCodeService::getUserTokenWithUserNameWihtVerifyCode(const std::string& userName,
                                                                          const std::string& code) {
    // The same user name is sent again next to the code, so the service can match the code to the
    // user it was sent to.
    return postForm("/api/2.0/token", {{"rtx_id", userName}, {"verify_code", code}});
}
