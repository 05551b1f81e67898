// The four login events of the XMPP layer: connected (10), login failed
// (201), registered (202) and the service's key and time (235).
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"
#include "im/manager/ImSettingsKeys.h"

#include "store/ZarvoUserCacheManager.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

using base::Value;
namespace keys = ImSettingsKeys;


void KX_IMManager::beenConnected() { updateLastMsgTime(); }

void KX_IMManager::loginFaild(const Value& payload) {
    isLogin_.store(false);
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        clientIp_.reset();
    }
    onMain(guarded([payload](KX_IMManager& self) {
        auto& center = base::NotificationCenter::defaultCenter();
        if (ImPayload::text(payload, "errMsg") == "out_of_date") {
            self.settings_->removeAppObjectForKey(keys::kTokenSaved);
            center.post(ImNotifications::kNotificationOutOfDate);
        }
        self.setAppWorkState(kDisconnected);
        center.post(ImNotifications::kNotificationLoginState, false, payload);
    }));
}

void KX_IMManager::registerComplate() {
    postOnMain(ImNotifications::kNotificationRegisterState, true);
    base::GlobalQueue::shared()->async(guarded([](KX_IMManager& self) {
        if (self.hooks_.updateChatRoomList) self.hooks_.updateChatRoomList();
    }));
}

void KX_IMManager::registerFaild() { postOnMain(ImNotifications::kNotificationRegisterState, false); }

void KX_IMManager::configForRemoteKeyAndSystemTime(const Value& payload) {
    const std::string key = ImPayload::text(payload, "RemoteKey");
    setRemoteKey(key);
    double systemTime = 0;
    if (payload.is_object() && payload.contains("SystemTime") && payload["SystemTime"].is_number()) {
        systemTime = payload["SystemTime"].get<double>();
    }
    serverTimeDiff_.store(static_cast<int32_t>(clock_->now() - systemTime));

    // The key of this login, as the event brought it: asking the service
    // for a missing one would block the main thread.
    replaceWebCookies(getLastUserName().value_or(""), key);

    const Value fetched = settings_->userObjectForKey(keys::kClinetConfigVersion);
    if (!fetched.is_number() || clock_->now() - fetched.get<double>() >= 86400) {
        base::GlobalQueue::shared()->async(guarded([](KX_IMManager& self) { self.initClientConfig(); }));
    }
    loginComplate();
}

void KX_IMManager::replaceWebCookies(const std::string& user, const std::string& key) {
    // The service's web pages know the user by these two cookies: the last
    // login's go first, so an empty name or key leaves none behind.
    std::vector<std::pair<std::string, std::string>> previous;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        previous.swap(webCookies_);
    }
    for (const auto& [domain, name] : previous) {
        http_->deleteCookie(domain, name, "/");
        application_->deleteWebCookie(domain, name, "/");
    }
    const std::string domain = serviceAddresses().webCookieDomain;
    std::vector<std::pair<std::string, std::string>> set;
    for (const auto& [name, value] : {std::pair<const char*, const std::string&>{"_u", user}, {"_k", key}}) {
        if (value.empty()) continue;
        http_->setCookie(domain, name, value, "/");
        application_->setWebCookie(domain, name, value, "/");
        set.emplace_back(domain, name);
    }
    std::lock_guard<std::mutex> lock(cacheMutex_);
    webCookies_ = std::move(set);
}
