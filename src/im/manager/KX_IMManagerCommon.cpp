// What every HTTP call of the manager shares: the two roots of the
// navigation configuration, the per-user client configuration with the
// addresses of the service's web pages, the client address, and the account
// requests of the customer-service edition.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImSettingsKeys.h"
#include "im/service/ImHttp.h"

#include "xmpp/facade/XmppImManager.h"

#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/Logger.h"

#include <cstdlib>

using base::Value;
namespace keys = ImSettingsKeys;

// The XMPP layer gets the domain, host and port, with a non-numeric port becoming 0 through atoi.
// The HTTP roots are then cached under cacheMutex_ for the getters below.
void KX_IMManager::updateNavigationConfig() {
    xmpp_->setDomain(navConfig_->domain());
    xmpp_->setHostName(navConfig_->xmppHost());
    xmpp_->setPort(static_cast<int32_t>(std::atoi(navConfig_->port().c_str())));
    std::lock_guard<std::mutex> lock(cacheMutex_);
    httpRootHost_ = navConfig_->httpHost();
    innerFileHost_ = navConfig_->innerFileHttpHost();
}

// Returns a copy taken under the lock, so a caller never holds a reference into the cache.
std::string KX_IMManager::httpRootHost() const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return httpRootHost_;
}

std::string KX_IMManager::innerFileHost() const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return innerFileHost_;
}

// --- service addresses

ImServiceAddresses KX_IMManager::serviceAddresses() const {
    // Addresses have their own mutex, separate from cacheMutex_, and are returned by copy.
    std::lock_guard<std::mutex> lock(addressesMutex_);
    return addresses_;
}

void KX_IMManager::setServiceAddresses(ImServiceAddresses addresses) {
    std::lock_guard<std::mutex> lock(addressesMutex_);
    addresses_ = std::move(addresses);
}

// --- client configuration

void KX_IMManager::initClientConfig() {
    std::string version;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        auto it = clinetConfigDic_.find("version");
        // The cached "version" is sent as cv. A non-string version is sent as its JSON text (for
        // example, the number 12 becomes "12"), and no cached config sends an empty cv.
        if (it != clinetConfigDic_.end()) version = it->is_string() ? it->get<std::string>() : it->dump();
    }
    const std::string url = ImServiceAddresses::join(serviceAddresses().clientConfigService, "checkconfig.php") + "?" +
                            ImHttp::query({{"v", appVersion_},
                                           {"ver", "pirun"},
                                           {"p", "ios"},
                                           {"u", getLastUserName().value_or("")},
                                           {"cv", version}});
    auto reply = ImHttp::jsonObjectReply(http_->send(ImHttp::getJson(url)));
    // A failed or empty reply keeps the cached configuration.
    if (!reply || reply->empty()) return;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        clinetConfigDic_ = *reply;
    }
    storeUserCache(keys::kClinetConfigDic, *reply);
    // The fetch time is stored alongside the configuration.
    storeUserCache(keys::kClinetConfigVersion, clock_->now());
}

base::Value KX_IMManager::clinetConfigDic() const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return clinetConfigDic_;
}

namespace {

// Gives config["otherconfig"][key] only when every level exists and the final value is a string;
// otherwise nullopt.
std::optional<std::string> otherConfig(const Value& config, const char* key) {
    if (!config.is_object()) return std::nullopt;
    auto other = config.find("otherconfig");
    if (other == config.end() || !other->is_object()) return std::nullopt;
    auto it = other->find(key);
    if (it == other->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

std::optional<std::string> KX_IMManager::redPackageUrlHost() const {
    // Each of these four getters copies the whole client configuration under the lock and reads
    // one entry from it.
    return otherConfig(clinetConfigDic(), "redpackageurl");
}
std::optional<std::string> KX_IMManager::aaCollectionUrlHost() const {
    return otherConfig(clinetConfigDic(), "aacollectionurl");
}
std::optional<std::string> KX_IMManager::redPackageBalanceUrl() const {
    return otherConfig(clinetConfigDic(), "balanceurl");
}
std::optional<std::string> KX_IMManager::myRedpackageUrl() const {
    return otherConfig(clinetConfigDic(), "myredpackageurl");
}

// --- client address

std::string KX_IMManager::getClientIp() {
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        // A cached address is returned with no request. Only an address from a successful reply is
        // ever cached.
        if (clientIp_) return *clientIp_;
    }
    const std::string url =
        ImServiceAddresses::join(serviceAddresses().clientIpService, "api/php/ucproxy/index.php/rest/tellmeip");
    auto reply = ImHttp::jsonObjectReply(http_->send(ImHttp::get(url, 1)));
    if (!reply || !reply->contains("ip") || !(*reply)["ip"].is_string()) return "0.0.0.0";
    std::string ip = (*reply)["ip"].get<std::string>();
    std::lock_guard<std::mutex> lock(cacheMutex_);
    clientIp_ = ip;
    return ip;
}

// --- account requests of the customer-service edition

namespace {

void putIfGiven(Value& body, const char* key, const std::optional<std::string>& value) {
    // An absent optional leaves the key out of the body altogether rather than sending null.
    if (value) body[key] = *value;
}

}  // namespace

static Value postAccountRequest(base::HttpClient& http, const std::string& root, const std::string& path,
                                const std::string& version, const Value& body) {
    // The URL is the root plus path, with v set to the app version and p fixed.
    const std::string url = root + path + "?" + ImHttp::query({{"v", version}, {"p", "iphone"}});
    auto reply = ImHttp::jsonReply(http.send(ImHttp::postJson(url, body)));
    // When no reply can be parsed, a null Value comes back, which is the only failure signal
    // callers get.
    return reply ? *reply : Value();
}

Value KX_IMManager::pirunRegisterWithNickName(const std::optional<std::string>& nickName,
                                              const std::optional<std::string>& password,
                                              const std::optional<std::string>& mobile,
                                              const std::optional<std::string>& deviceName,
                                              const std::optional<std::string>& userMac,
                                              const std::optional<std::string>& vcode) {
    Value body = Value::object();
    putIfGiven(body, "nickname", nickName);
    putIfGiven(body, "password", password);
    putIfGiven(body, "mobile", mobile);
    putIfGiven(body, "deviceName", deviceName);
    putIfGiven(body, "userMac", userMac);
    putIfGiven(body, "vcode", vcode);
    // Only the fields the caller gave appear in the body, so a call with every argument absent
    // posts an empty object.
    return postAccountRequest(*http_, httpRootHost(), "/php/ucproxy/index.php/rest/register", appVersion_, body);
}

Value KX_IMManager::pirunSendVcodeWithMobile(const std::optional<std::string>& mobile) {
    Value body = Value::object();
    putIfGiven(body, "mobile", mobile);
    return postAccountRequest(*http_, httpRootHost(), "/php/ucproxy/index.php/rest/sendvcode", appVersion_, body);
}

Value KX_IMManager::pirunResetpwdWithMobile(const std::optional<std::string>& mobile,
                                            const std::optional<std::string>& userMac,
                                            const std::optional<std::string>& vcode,
                                            const std::optional<std::string>& password) {
    Value body = Value::object();
    // The mobile number is sent under the field name "contact", not "mobile".
    putIfGiven(body, "contact", mobile);
    putIfGiven(body, "userMac", userMac);
    putIfGiven(body, "vcode", vcode);
    putIfGiven(body, "password", password);
    return postAccountRequest(*http_, httpRootHost(), "/php/ucproxy/index.php/rest/resetpwd", appVersion_, body);
}

Value KX_IMManager::pirunRetrievepwdWithMobile(const std::optional<std::string>& mobile,
                                               const std::optional<std::string>&) {
    Value body = Value::object();
    putIfGiven(body, "contact", mobile);
    // userMac is always a fixed string here, not taken from the caller.
    body["userMac"] = "00-00-00-00";
    return postAccountRequest(*http_, httpRootHost(), "/php/ucproxy/index.php/rest/retrievepwd", appVersion_,
                              body);
}

std::string KX_IMManager::getFormStringByDiction(const Value& dictionary) {
    // Only forwards to ImHttp::formString; the encoding is done there.
    return ImHttp::formString(dictionary);
}
