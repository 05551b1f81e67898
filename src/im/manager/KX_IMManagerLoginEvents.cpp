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
    setRemoteKey(ImPayload::text(payload, "RemoteKey"));
    double systemTime = 0;
    if (payload.is_object() && payload.contains("SystemTime") && payload["SystemTime"].is_number()) {
        systemTime = payload["SystemTime"].get<double>();
    }
    serverTimeDiff_.store(static_cast<int32_t>(clock_->now() - systemTime));

    // The service's web pages know the user by these two cookies; setting
    // one again replaces the one set before.
    const std::string domain = serviceAddresses().webCookieDomain;
    const std::string user = getLastUserName().value_or("");
    const std::string key = remoteKey();
    if (!user.empty()) http_->setCookie(domain, "_u", user, "/");
    if (!key.empty()) http_->setCookie(domain, "_k", key, "/");

    const Value fetched = settings_->userObjectForKey(keys::kClinetConfigVersion);
    if (!fetched.is_number() || clock_->now() - fetched.get<double>() >= 86400) {
        base::GlobalQueue::shared()->async(guarded([](KX_IMManager& self) { self.initClientConfig(); }));
    }
    loginComplate();
}
