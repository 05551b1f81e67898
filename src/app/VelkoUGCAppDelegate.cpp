#include "app/VelkoUGCAppDelegate.h"

#include "app/platform/AppSettings.h"
#include "app/seams/EmotionStore.h"
#include "app/seams/MapServices.h"
#include "app/urls/JumpURLHandle.h"

#include "store/AppBundle.h"
#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/screens/Window.h"

#include "base/Clock.h"
#include "base/UserDefaults.h"

#include <cstdio>

namespace {
VelkoUGCAppDelegate* instance = nullptr;
}  // namespace

VelkoUGCAppDelegate::VelkoUGCAppDelegate() { instance = this; }

VelkoUGCAppDelegate::~VelkoUGCAppDelegate() {
    if (instance == this) instance = nullptr;
}

VelkoUGCAppDelegate* VelkoUGCAppDelegate::current() { return instance; }

toolkit::Window* VelkoUGCAppDelegate::makeWindow() {
    if (!window_) {
        window_ = std::make_unique<toolkit::Window>();
        window_->setObjectName("mainWindow");
        toolkit::setBackgroundColor(window_.get(), Qt::black);
    }
    return window_.get();
}

toolkit::Window* VelkoUGCAppDelegate::makeAdvertWindow() {
    advertWindow_ = std::make_unique<toolkit::Window>();
    advertWindow_->setObjectName("advertWindow");
    toolkit::setBackgroundColor(advertWindow_.get(), Qt::black);
    return advertWindow_.get();
}

void VelkoUGCAppDelegate::releaseAdvertWindow() {
    // The advert screen asks for this from inside its own button's handler:
    // let that finish before the window goes.
    if (advertWindow_) advertWindow_.release()->deleteLater();
    if (window_) window_->makeKeyAndVisible();
}

namespace {

// A stored number, whatever form it was stored in; 0 when absent.
double storedNumber(const base::Value& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        try {
            return std::stod(value.get<std::string>());
        } catch (...) {
        }
    }
    return 0;
}

}  // namespace

void VelkoUGCAppDelegate::checkApplicationVersion() {
    base::UserDefaults& defaults = base::UserDefaults::standard();
    const auto last = static_cast<int64_t>(storedNumber(defaults.objectForKey(kLastVersionKey)));
    const auto current = static_cast<int64_t>(storedNumber(base::Value(AppBundle::bundleVersion())));
    if (last != current) {
        defaults.removeObject(kEmotionCheckKey);
        defaults.synchronize();
    }
}

void VelkoUGCAppDelegate::checkMessageState() {
    auto store = IMDataManager::shareInstance();
    if (!store) return;
    ZarvoUserCacheManager& settings = ZarvoUserCacheManager::shareInstance();
    const double now = base::Clock::shared()->now();
    const double last = storedNumber(settings.appObjectForKey(kLastLoginTimeKey));
    if (last > 0) {
        const base::Value mark = settings.appObjectForKey(kHistoryErrorKey);
        const bool markOld = !mark.is_null() && now - static_cast<double>(static_cast<int64_t>(storedNumber(mark))) > kPurgeAge;
        if (now - last > kPurgeAge || markOld) {
            settings.removeAppObjectForKey(kHistoryErrorKey);
            store->removeAllMessages();
        }
    }
    settings.setAppObject(now, kLastLoginTimeKey);
}

void VelkoUGCAppDelegate::configureAPIKey() {
    const std::string key = AppSettings::mapServiceKey();
    if (key.empty()) {
        (new toolkit::AlertView(QString::fromUtf8("提示"), QString::fromUtf8("apiKey为空，请检查key是否正确设置。"), nullptr,
                                "OK"))
            ->show();
    }
    MapServices::setApiKey(key);
}

void VelkoUGCAppDelegate::preLoadInputBar() { EmotionStore::shareInstance(); }

void VelkoUGCAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& token) {
    ZarvoUserCacheManager& settings = ZarvoUserCacheManager::shareInstance();
    if (token.isEmpty()) {
        settings.removeAppObjectForKey(kDeviceTokenKey);
        return;
    }
    std::string hex;
    for (const char byte : token) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(static_cast<unsigned char>(byte)));
        hex += digits;
    }
    settings.setAppObject(hex, kDeviceTokenKey);
}

void VelkoUGCAppDelegate::handleActionWithIdentifier(const std::string&, const std::function<void()>& completion) {
    if (completion) completion();
}

bool VelkoUGCAppDelegate::handleOpenURL(const QUrl& url) { return JumpURLHandle::parseURL(url); }
