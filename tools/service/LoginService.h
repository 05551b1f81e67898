#pragma once
#include "service/LoginKeyPair.h"
#include "service/LoginTickets.h"
#include "service/RecordedRequest.h"
#include "service/StandInResponse.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class StandInService;

// The login side of the stand-in service, installed on a StandInService:
//  - "get_power", the password login: the password arrives as the RSA
//    encryption (PKCS#1 v1.5, base64) of its MD5 text under the public half
//    of `keys`; the reply carries the login cookies of the account;
//  - the verification-code service: a code "sent" to the user (kept for the
//    test to read), then exchanged for a token;
//  - the web login site: a login page whose form sets the three login
//    cookies on the cookie domain.
// Cookies and tokens are signed with the secret shared with the chat
// server's module (mod_auth_zarvo), which accepts them as XMPP passwords.
class LoginService {
public:
    static constexpr const char* kGetPower = "/api/get_power";
    static constexpr const char* kVerificationService = "/vcode";
    static constexpr const char* kVerifyCode = "/vcode/api/1.0/verify_code";
    static constexpr const char* kToken = "/vcode/api/2.0/token";
    static constexpr const char* kWebLoginPage = "/mobile/login.jsp";
    static constexpr const char* kWebLoginSubmit = "/mobile/dologin.jsp";
    static constexpr const char* kWebHome = "/mobile/index.jsp";
    // Every host below "app.localhost" is loopback to browsers and curl.
    static constexpr const char* kWebHost = "www.app.localhost";
    static constexpr const char* kCookieDomain = ".app.localhost";

    struct Account {
        std::string user;      // the XMPP user name
        std::string password;
        std::string email;     // optional other names to sign in with
        std::string mobile;
        std::string type = "user";  // "merchant" for a merchant
    };

    LoginService(StandInService& service, std::string secret, const LoginKeyPair& keys);
    LoginService(const LoginService&) = delete;
    LoginService& operator=(const LoginService&) = delete;

    void addAccount(Account account);
    // Registers the handlers of every endpoint above.
    void install();

    // "http://www.app.localhost:<port>": the web login site.
    std::string webSite() const;
    // The root of the verification-code service.
    std::string verificationService() const;
    // The code last sent to the user, if any.
    std::optional<std::string> codeSentTo(const std::string& user) const;
    // Where a person at the stand-in reads the codes it "sends" (the real
    // service texts them): one line "<user> <code>" a code, appended to a
    // file only its owner may read. Empty: codes are only kept.
    void setCodeOutbox(std::string path);
    const LoginTickets& tickets() const { return tickets_; }
    // The time cookies and tokens are issued and checked at (default: now).
    void setClock(std::function<int64_t()> now);

private:
    StandInResponse getPower(const RecordedRequest& request);
    StandInResponse verifyCode(const RecordedRequest& request);
    StandInResponse token(const RecordedRequest& request);
    StandInResponse webLoginPage(const RecordedRequest& request);
    StandInResponse webLoginSubmit(const RecordedRequest& request);
    StandInResponse webHome(const RecordedRequest& request);
    const Account* findAccount(const std::string& name, const std::string& type) const;
    int64_t now() const;

    StandInService& service_;
    const LoginKeyPair& keys_;
    LoginTickets tickets_;
    mutable std::mutex mutex_;
    std::vector<Account> accounts_;
    std::map<std::string, std::string> codes_;
    std::string codeOutbox_;
    std::function<int64_t()> now_;
};
