/*
 * The application delegate's launch and lifecycle. The constructor registers the object as
 * current(). didFinishLaunchingWithOptions runs the setup steps, makes the main window with a
 * login screen, puts an advert window above it when configured, and registers a lifecycle observer
 * that forwards each event to the matching application method. The needRelogin flag is shared
 * between those methods: resigning or entering the background sets it when a last user name
 * exists, and becoming active reads it. The out-of-date notification runs foo, which logs out on
 * the global queue and then puts a login screen back on the main queue.
 */
#include "app/VelkoUGCAppDelegate.h"

#include "app/advert/AdvertisingVC.h"
#include "app/login/LoginViewController.h"
#include "app/login/WebLoginVC.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/platform/AppSettings.h"
#include "app/registry/Zarvo.h"
#include "app/seams/EmotionStore.h"
#include "app/seams/MapServices.h"
#include "app/urls/JumpURLHandle.h"

#include "general/controls/CinNetworkObserver.h"
#include "general/controls/PlatformReachability.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "store/AppBundle.h"
#include "store/KX_NavConfigManager.h"
#include "xmpp/engine/XmppStack.h"
#include "xmpp/facade/XmppImManager.h"
#include "toolkit/platform/ApplicationState.h"
#include "toolkit/platform/UrlOpener.h"
#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/screens/Window.h"

#include "base/Clock.h"
#include "base/GlobalQueue.h"
#include "base/HttpClient.h"
#include "base/Logger.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <QKeySequence>
#include <QShortcut>
#include "base/UserDefaults.h"

#include <cstdio>

namespace {
// Set by each constructor, so it holds the delegate constructed last; cleared only by that same
// delegate's destructor.
VelkoUGCAppDelegate* instance = nullptr;
}  // namespace

VelkoUGCAppDelegate::VelkoUGCAppDelegate() { instance = this; }

VelkoUGCAppDelegate::~VelkoUGCAppDelegate() {
    if (lifecycleObserver_) toolkit::ApplicationState::removeObserver(lifecycleObserver_);
    // Only the current delegate clears the scheme handler, so destroying an older delegate leaves
    // a newer one's handler in place.
    if (instance == this) toolkit::UrlOpener::setSchemeHandler(JumpURLHandle::kScheme, nullptr);
    // Drops the out-of-date observer, which was registered with this as its owner and captures
    // this.
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    if (instance == this) instance = nullptr;
}

VelkoUGCAppDelegate* VelkoUGCAppDelegate::current() { return instance; }

// Idempotent: later calls return the same window, owned by window_.
toolkit::Window* VelkoUGCAppDelegate::makeWindow() {
    if (!window_) {
        window_ = std::make_unique<toolkit::Window>();
        window_->setObjectName("mainWindow");
        toolkit::setBackgroundColor(window_.get(), Qt::black);
    }
    return window_.get();
}

toolkit::Window* VelkoUGCAppDelegate::makeAdvertWindow() {
    // Each call replaces any earlier advert window, and assigning to the unique_ptr destroys the
    // old one.
    advertWindow_ = std::make_unique<toolkit::Window>();
    advertWindow_->setObjectName("advertWindow");
    toolkit::setBackgroundColor(advertWindow_.get(), Qt::black);
    return advertWindow_.get();
}

void VelkoUGCAppDelegate::releaseAdvertWindow() {
    // The advert screen asks for this from inside its own button's handler:
    // let that finish before the window goes.
    if (advertWindow_) advertWindow_.release()->deleteLater();
    // Makes the main window key again now that the advert no longer covers it.
    if (window_) window_->makeKeyAndVisible();
}

namespace {

// A stored number, whatever form it was stored in; 0 when absent.
double storedNumber(const base::Value& value) {
    // Strings are parsed with std::stod, which reads a leading number: "12.5" gives 12.5 and
    // "12abc" gives 12, while "abc" throws and falls through to 0. Values of any other kind also
    // give 0.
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
    // Both values are truncated to whole numbers before the comparison, so a stored "3.9" and a
    // bundle version of 3 count as the same build.
    const auto last = static_cast<int64_t>(storedNumber(defaults.objectForKey(kLastVersionKey)));
    const auto current = static_cast<int64_t>(storedNumber(base::Value(AppBundle::bundleVersion())));
    if (last != current) {
        // Removing the key makes the emoticon packs get checked again; synchronize writes the
        // change out at once.
        defaults.removeObject(kEmotionCheckKey);
        defaults.synchronize();
    }
}

void VelkoUGCAppDelegate::checkMessageState() {
    auto store = IMDataManager::shareInstance();
    // Without an open store nothing is purged and the login time is not updated either.
    if (!store) return;
    ZarvoUserCacheManager& settings = ZarvoUserCacheManager::shareInstance();
    const double now = base::Clock::shared()->now();
    const double last = storedNumber(settings.appObjectForKey(kLastLoginTimeKey));
    // A missing time reads as 0, so the first call never purges; it only records the time below.
    if (last > 0) {
        const base::Value mark = settings.userObjectForKey(kHistoryErrorKey);
        // The error mark is truncated to whole seconds, and a missing mark never counts as old.
        // Example: now 200000, last 150000, mark 100000 gives a gap of 50000 but a mark age of
        // 100000 > 86400, so everything is purged.
        const bool markOld = !mark.is_null() && now - static_cast<double>(static_cast<int64_t>(storedNumber(mark))) > kPurgeAge;
        if (now - last > kPurgeAge || markOld) {
            settings.removeUserObjectForKey(kHistoryErrorKey);
            store->removeAllMessages();
        }
    }
    // Stored after every check, so the age measured next time is the gap since this call, and the
    // purge runs only when two calls are more than a day apart.
    settings.setAppObject(now, kLastLoginTimeKey);
}

void VelkoUGCAppDelegate::configureAPIKey() {
    const std::string key = AppSettings::mapServiceKey();
    if (key.empty()) {
        (new toolkit::AlertView(QString::fromUtf8("提示"), QString::fromUtf8("apiKey为空，请检查key是否正确设置。"), nullptr,
                                "OK"))
            ->show();
    }
    // The key is passed on even when empty, after the alert has been shown.
    MapServices::setApiKey(key);
}

// Calling the accessor is enough to create the emoticon service early.
void VelkoUGCAppDelegate::preLoadInputBar() { EmotionStore::shareInstance(); }

void VelkoUGCAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& token) {
    ZarvoUserCacheManager& settings = ZarvoUserCacheManager::shareInstance();
    // An empty token deletes the stored one instead of storing an empty string.
    if (token.isEmpty()) {
        settings.removeAppObjectForKey(kDeviceTokenKey);
        return;
    }
    std::string hex;
    for (const char byte : token) {
        char digits[3];
        // Each byte becomes two lowercase hex digits, so the bytes 0x0A 0xFF give "0aff". Going
        // through unsigned char keeps a negative char from printing as ffffffff, and the buffer
        // holds two digits plus the terminator.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(static_cast<unsigned char>(byte)));
        hex += digits;
    }
    settings.setAppObject(hex, kDeviceTokenKey);
}

void VelkoUGCAppDelegate::handleActionWithIdentifier(const std::string&, const std::function<void()>& completion) {
    // The identifier is ignored and the completion is called when it is set.
    if (completion) completion();
}

bool VelkoUGCAppDelegate::handleOpenURL(const QUrl& url) { return JumpURLHandle::parseURL(url); }

bool VelkoUGCAppDelegate::didFinishLaunchingWithOptions() {
    // No crash reporter runs on this platform.
    base::HttpClient::shared().resetConnections();
    // The network observer, fed by the desktop's news of the network: the
    // IM manager hears its "kNotifyNetworkChange".
    CinNetworkObserver::Instance();
    PlatformReachability::start();
    checkApplicationVersion();
    // A refreshed server list reaches the IM manager too (it copies the list
    // only when it starts).
    base::GlobalQueue::shared()->async([] {
        // Runs off the main thread; the IM manager is told only when the update call returns true.
        if (KX_NavConfigManager::sharedInstance().updateNavigationConfigWithCheck(false))
            KX_IMManager::sharedInstance()->updateNavigationConfig();
    });
    // Registered with this as owner, which is what the destructor's removeObserver matches.
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kNotificationOutOfDate, [this](const base::Notification&) { foo(); }, this);
    // Links to the application's own scheme (in messages, pages, QR texts)
    // are handled here rather than by the desktop.
    toolkit::UrlOpener::setSchemeHandler(JumpURLHandle::kScheme, [](const QUrl& url) {
        // Looks up current() at call time instead of capturing this, so the handler answers false
        // once no delegate exists.
        VelkoUGCAppDelegate* app = current();
        return app ? app->handleOpenURL(url) : false;
    });
    configureAPIKey();
    preLoadInputBar();
    checkMessageState();
    // Remote notifications: a desktop has no push service to register with.

    // The XMPP layer's per-server settings.
    auto xmpp = XmppImManager::sharedInstance();
    xmpp->setAllowUnencryptedLogin(AppSettings::allowUnencryptedLogin());
    // The CA file is handed to the inner stream only when one is configured.
    if (!AppSettings::xmppTrustedCAFile().empty())
        xmpp->xmppStack()->innerStream()->setTrustedCAFile(AppSettings::xmppTrustedCAFile());
    Zarvo::shareInstance().initConfiguration();

    // The main window is made and shown before the advert window, so the advert, made key last,
    // sits on top.
    toolkit::Window* main = makeWindow();
    main->setStatusBarStyle(toolkit::Window::StatusBarStyle::LightContent);
    main->makeKeyAndVisible();
    // A desktop cannot be shaken: Ctrl+Shift+S stands for the shake.
    auto* shake = new QShortcut(QKeySequence("Ctrl+Shift+S"), main);
    QObject::connect(shake, &QShortcut::activated, main, [main] {
        // Shortcut presses are dropped unless the root is a ZarvoNavController; the shake goes to
        // the visible controller when that is also one, else to the root.
        if (auto* nav = qobject_cast<ZarvoNavController*>(main->rootViewController())) {
            auto* top = qobject_cast<ZarvoNavController*>(nav->visibleViewController());
            (top ? top : nav)->motionEnded(ZarvoNavController::kMotionShake);
        }
    });
    // At launch there is no link to pass on.
    launchMainControllerWihtLinkUrl(std::nullopt);

    if (KX_NavConfigManager::sharedInstance().adShown()) {
        toolkit::Window* advert = makeAdvertWindow();
        advert->setRootViewController(new AdvertisingVC);
        advert->makeKeyAndVisible();
    }

    // The handle is kept so the destructor can remove the observer, which captures this.
    lifecycleObserver_ = toolkit::ApplicationState::addObserver([this](toolkit::ApplicationState::Event event) {
        using Event = toolkit::ApplicationState::Event;
        switch (event) {
        case Event::WillResignActive: applicationWillResignActive(); break;
        case Event::DidEnterBackground: applicationDidEnterBackground(); break;
        case Event::WillEnterForeground: applicationWillEnterForeground(); break;
        case Event::DidBecomeActive: applicationDidBecomeActive(); break;
        case Event::WillTerminate: applicationWillTerminate(); break;
        }
    });
    return true;
}

void VelkoUGCAppDelegate::launchMainControllerWihtLinkUrl(const std::optional<std::string>& link) {
    toolkit::Window* main = makeWindow();
    if (KX_NavConfigManager::sharedInstance().debug()) {
        auto* login = new LoginViewController;
        login->setLinkUrl(link);
        main->setRootViewController(login);
    } else {
        main->setRootViewController(new WebLoginVC);
    }
}

void VelkoUGCAppDelegate::foo() {
    // The QPointer lets both queued blocks notice a destroyed delegate; the IM manager calls run
    // either way.
    QPointer<VelkoUGCAppDelegate> self(this);
    base::GlobalQueue::shared()->async([self] {
        auto manager = KX_IMManager::sharedInstance();
        manager->quitLogin();
        manager->sendNoPush();
        if (self) self->setNeedRelogin(false);
        // Back on the main queue for window changes, after logout on the global queue.
        base::MainQueue::shared()->async([self] {
            KX_IMManager::sharedInstance()->clearLogginUser();
            if (!self || !self->window()) return;
            toolkit::ViewController* root = self->window()->rootViewController();
            if (KX_NavConfigManager::sharedInstance().debug()) {
                // The root is replaced only when it is not already the matching login screen, so a
                // repeated notification leaves the current login screen in place.
                if (!qobject_cast<LoginViewController*>(root)) self->window()->setRootViewController(new LoginViewController);
            } else if (!qobject_cast<WebLoginVC*>(root)) {
                self->window()->setRootViewController(new WebLoginVC);
            }
        });
    });
}

void VelkoUGCAppDelegate::applicationWillResignActive() {
    checkMessageState();
    // Connections are reset and a relogin requested only when a last user name exists.
    if (KX_IMManager::sharedInstance()->getLastUserName()) {
        base::HttpClient::shared().resetConnections();
        setNeedRelogin(true);
    }
}

void VelkoUGCAppDelegate::applicationDidEnterBackground() {
    checkMessageState();
    if (KX_IMManager::sharedInstance()->getLastUserName()) setNeedRelogin(true);
    // Called whether or not a user name exists.
    KX_IMManager::sharedInstance()->goAway();
}

void VelkoUGCAppDelegate::applicationWillEnterForeground() {
    auto manager = KX_IMManager::sharedInstance();
    // Nothing happens, not even the purge check, unless the manager reports a background login.
    if (!manager->isBackgroupLogin()) return;
    checkMessageState();
    manager->updateLastMsgTime();
}

void VelkoUGCAppDelegate::applicationDidBecomeActive() {
    checkMessageState();
    auto manager = KX_IMManager::sharedInstance();
    manager->goOnline();
    // Relogin only when resigning or entering the background had set the flag.
    if (needRelogin()) manager->relogin();
}

void VelkoUGCAppDelegate::applicationWillTerminate() {
    BLOG(Info, "the application will terminate");
    checkMessageState();
}
