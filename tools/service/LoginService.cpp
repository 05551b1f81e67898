#include "service/LoginService.h"

#include "service/StandInService.h"

#include "base/Base64.h"
#include "base/Digest.h"
#include "base/Value.h"

#include <openssl/rand.h>

#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

StandInResponse jsonReply(const base::Value& value) { return StandInResponse::json(value.dump()); }

// Wraps `body` in a fixed HTML page sent as UTF-8 HTML. A vector is used rather than a map so that
// repeated headers such as Set-Cookie survive. Title and body are inserted unescaped.
StandInResponse page(const std::string& title, const std::string& body,
                     std::vector<std::pair<std::string, std::string>> headers = {}) {
    StandInResponse r = StandInResponse::bytes(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width\"><title>" + title + "</title>"
        "<style>body{font-family:sans-serif;margin:24px;color:#333}"
        "input{display:block;width:90%;margin:8px 0;padding:8px;font-size:16px}"
        "button{width:95%;padding:10px;font-size:16px;background:#0B8BD8;color:#fff;border:0}"
        ".back{color:#0B8BD8}</style></head><body>" + body + "</body></html>",
        "text/html; charset=utf-8");
    r.headers = std::move(headers);
    return r;
}

// For example, a<b becomes a&lt;b.
std::string htmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string formValue(const RecordedRequest& request, const char* name) {
    // An absent form field becomes empty, which the handlers treat as missing.
    return request.formValue(name).value_or("");
}

// Appends "<user> <code>" to the outbox, made readable by its owner only.
bool deliverCode(const std::string& outbox, const std::string& user, const std::string& code) {
    // O_APPEND keeps each line at the end of the file. Mode 0600 applies only when the file is
    // created; an existing file keeps its mode.
    const int fd = ::open(outbox.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string line = user + " " + code + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // close runs in every case, and success needs both the full write and a clean close.
    return ::close(fd) == 0 && written;
}

}  // namespace

LoginService::LoginService(StandInService& service, std::string secret, const LoginKeyPair& keys)
    : service_(service), keys_(keys), tickets_(std::move(secret)) {}

void LoginService::addAccount(Account account) {
    std::lock_guard<std::mutex> lock(mutex_);
    accounts_.push_back(std::move(account));
}

void LoginService::setClock(std::function<int64_t()> now) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ = std::move(now);
}

// The clock is copied under the lock and called outside it, so a test clock runs without holding
// mutex_. The default is whole seconds since the epoch.
int64_t LoginService::now() const {
    std::function<int64_t()> clock;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        clock = now_;
    }
    if (clock) return clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void LoginService::install() {
    service_.setHandler("POST", kGetPower, [this](const RecordedRequest& r) { return getPower(r); });
    service_.setHandler("POST", kVerifyCode, [this](const RecordedRequest& r) { return verifyCode(r); });
    service_.setHandler("POST", kToken, [this](const RecordedRequest& r) { return token(r); });
    service_.setHandler("GET", kWebLoginPage, [this](const RecordedRequest& r) { return webLoginPage(r); });
    service_.setHandler("POST", kWebLoginSubmit, [this](const RecordedRequest& r) { return webLoginSubmit(r); });
    service_.setHandler("GET", kWebHome, [this](const RecordedRequest& r) { return webHome(r); });
}

std::string LoginService::webSite() const {
    return std::string("http://") + kWebHost + ":" + std::to_string(service_.port());
}

std::string LoginService::verificationService() const { return service_.url(kVerificationService); }

void LoginService::setCodeOutbox(std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    codeOutbox_ = std::move(path);
}

std::optional<std::string> LoginService::codeSentTo(const std::string& user) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = codes_.find(user);
    if (it == codes_.end()) return std::nullopt;
    return it->second;
}

// The caller must hold mutex_. Type "email" matches emails and "mobile" matches mobiles; any other
// type matches user names, and the first match wins. The returned pointer points into accounts_,
// so callers copy the account before unlocking.
const LoginService::Account* LoginService::findAccount(const std::string& name, const std::string& type) const {
    for (const Account& a : accounts_) {
        if (type == "email" ? a.email == name : type == "mobile" ? a.mobile == name : a.user == name)
            return &a;
    }
    return nullptr;
}

StandInResponse LoginService::getPower(const RecordedRequest& request) {
    const std::string name = formValue(request, "strid");
    const std::string type = formValue(request, "type");
    // Base64-decodes the password, then RSA-decrypts it into the expected digest text. Failure at
    // either step, or an empty name, gives error 1002.
    const auto cipher = base::Base64::decode(formValue(request, "password"));
    const auto digest = cipher ? keys_.decrypt(*cipher) : std::nullopt;
    if (name.empty() || !digest) {
        return jsonReply({{"ret", false}, {"errcode", 1002}, {"errmsg", "请求无效"}});
    }
    Account account;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const Account* found = findAccount(name, type);
        // The digest of the stored plain password must equal the decrypted text exactly.
        if (!found || base::Digest::md5Hex(found->password) != *digest) {
            return jsonReply({{"ret", false}, {"errcode", 1001}, {"errmsg", "用户名或密码错误"}});
        }
        // Copied so that the lock can be released before cookies are issued.
        account = *found;
    }
    // Cookies name account.user even when the login used an email or mobile number.
    const auto cookies = tickets_.cookiesFor(account.user, now());
    base::Value record = {{"username", account.user}, {"type", account.type},
                          {"qcookie", cookies.q},      {"vcookie", cookies.v},
                          {"tcookie", cookies.t}};
    return jsonReply({{"ret", true}, {"data", base::Value::array({record})}});
}

StandInResponse LoginService::verifyCode(const RecordedRequest& request) {
    const std::string user = formValue(request, "rtx_id");
    std::lock_guard<std::mutex> lock(mutex_);
    // Only user names are accepted here.
    if (user.empty() || !findAccount(user, "username")) {
        return jsonReply({{"status_id", 501}, {"msg", "该用户不存在"}});
    }
    unsigned char bytes[4];
    RAND_bytes(bytes, sizeof bytes);
    // Four random bytes are read big-endian into n, and n % 1000000 is printed as six zero-padded
    // digits; for example, n = 42 gives "000042". The buffer of 8 fits six digits plus the
    // terminator.
    const uint32_t n = (uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3]);
    char code[8];
    std::snprintf(code, sizeof code, "%06u", n % 1000000u);
    // When writing to the outbox fails, the reply is 503 and no code is stored. An empty outbox
    // path means the code is only stored.
    if (!codeOutbox_.empty() && !deliverCode(codeOutbox_, user, code)) {
        return jsonReply({{"status_id", 503}, {"msg", "验证码发送失败"}});
    }
    // Replaces any earlier code, so only the latest one is accepted.
    codes_[user] = code;
    return jsonReply({{"status_id", 0}, {"msg", "验证码已发送"}});
}

StandInResponse LoginService::token(const RecordedRequest& request) {
    const std::string user = formValue(request, "rtx_id");
    const std::string code = formValue(request, "verify_code");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = codes_.find(user);
        // A wrong code leaves the stored code in place for a retry.
        if (it == codes_.end() || code.empty() || it->second != code) {
            return jsonReply({{"status_id", 502}, {"msg", "验证码错误"}});
        }
        // On success the code is removed, so each code can be used once.
        codes_.erase(it);
    }
    return jsonReply({{"status_id", 0}, {"msg", "ok"}, {"data", {{"token", tickets_.tokenFor(user, now())}}}});
}

StandInResponse LoginService::webLoginPage(const RecordedRequest& request) {
    // Any "error" query value shows the message; webLoginSubmit sends "?error=1".
    const bool failed = request.queryValue("error").has_value();
    return page("登录",
                "<a class=\"back\" href=\"javascript:history.back()\">&lt; 返回</a>"
                "<h2>客服登录</h2>" +
                    std::string(failed ? "<p id=\"error\" style=\"color:#c00\">用户名或密码错误</p>" : "") +
                    "<form method=\"post\" action=\"" + kWebLoginSubmit + "\">"
                    "<input id=\"username\" name=\"username\" placeholder=\"用户名\">"
                    "<input id=\"password\" name=\"password\" type=\"password\" placeholder=\"密码\">"
                    "<button id=\"submit\" type=\"submit\">登录</button></form>");
}

StandInResponse LoginService::webLoginSubmit(const RecordedRequest& request) {
    const std::string user = formValue(request, "username");
    const std::string password = formValue(request, "password");
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const Account* found = findAccount(user, "username");
        // Compares plain text here, unlike get_power, which compares digests.
        ok = found && found->password == password;
    }
    if (!ok) {
        // On failure, redirects back to the login page with the error flag set.
        StandInResponse r = StandInResponse::bytes("", "text/html", 302);
        r.headers = {{"Location", std::string(kWebLoginPage) + "?error=1"}};
        return r;
    }
    const auto cookies = tickets_.cookiesFor(user, now());
    // The Domain attribute lets the three cookies reach every host under app.localhost.
    const std::string attributes = std::string("; Domain=") + kCookieDomain + "; Path=/";
    return page("登录成功",
                "<p>登录成功，正在进入…</p><script>window.onload=function(){"
                "setTimeout(function(){location.href='" + std::string(kWebHome) + "';},50);};</script>",
                {{"Set-Cookie", "_q=" + cookies.q + attributes},
                 {"Set-Cookie", "_v=" + cookies.v + attributes},
                 {"Set-Cookie", "_t=" + cookies.t + attributes}});
}

// Reports signed in whenever a Cookie header is present; its value is not inspected.
StandInResponse LoginService::webHome(const RecordedRequest& request) {
    const auto q = request.header("Cookie");
    return page("首页", "<p>" + htmlEscape(q ? "已登录" : "未登录") + "</p>");
}
