// The launch sequence: the purge check and the emoticon check run, the
// registry is filled, the login screen chosen by the debug switch becomes the
// main window's root, the advert window lies above it when the advert
// configuration says so; and the out-of-date log-out puts a login screen
// back.
#include "AppTestSupport.h"

#include "app/advert/AdvertisingVC.h"
#include "app/login/LoginViewController.h"
#include "app/login/WebLoginVC.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/platform/ZarvoImApplication.h"
#include "app/registry/ZarvoMessageManager.h"
#include "app/seams/EmotionStore.h"

#include "general/controls/PlatformReachability.h"
#include "im/manager/ImNotifications.h"
#include "store/IMDataManager.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/platform/UrlOpener.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"
#include "base/UserDefaults.h"

#include <QFile>
#include <QtEndian>

#include <utility>

namespace {

using apptest::waitUntil;

// Launch fixture: no advert shown, the navigation URL on the local service, and emoticon stores
// counted instead of built.
class LaunchSequenceTest : public apptest::AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        // By default the advert configuration says not shown, so launch opens no advert window.
        service_.setResponse("GET", "/advert", StandInResponse::json(R"({"version":1,"ad":{"shown":false}})"));
        KX_NavConfigManager::sharedInstance().setAdvertServiceUrl(serviceUrl("/advert"));
        // Loaded before launch; the advert test replaces the response and loads it again.
        KX_NavConfigManager::sharedInstance().updateAdvertConfigWithCheck(true);
        ZarvoUserCacheManager::shareInstance().setAppObject(serviceUrl("/nav"), KX_NavConfigManager::kNavUrlKey);
        // Cleared in TearDown because the lambda holds this, which dies with the fixture.
        EmotionStore::setCreator([this] { ++emotionStores_; });
    }
    void TearDown() override {
        EmotionStore::setCreator(nullptr);
        AppScreenTest::TearDown();
    }
    // Launch reads this switch: on gives the password LoginViewController, off the WebLoginVC, as
    // the first test shows.
    void setDebug(bool on) { ZarvoUserCacheManager::shareInstance().setAppObject(on ? 1 : 0, KX_NavConfigManager::kDebugKey); }

    int emotionStores_ = 0;
};

TEST_F(LaunchSequenceTest, TheDebugSwitchChoosesTheLoginScreenAndTheChecksRun) {
    auto store = IMDataManager::shareInstanceWihtDBPath(home_->path() + "/data.dat");
    // The key is null again after launch, so the emoticon check consumes it.
    base::UserDefaults::standard().setObject(VelkoUGCAppDelegate::kEmotionCheckKey, true);
    setDebug(true);
    EXPECT_TRUE(app_->didFinishLaunchingWithOptions());
    driver.settle();
    EXPECT_TRUE(qobject_cast<LoginViewController*>(window()->rootViewController()));
    EXPECT_EQ(window()->statusBarStyle(), toolkit::Window::StatusBarStyle::LightContent);
    EXPECT_FALSE(app_->advertWindow());
    EXPECT_EQ(emotionStores_, 2);  // the input bar's preload, then the registrar
    EXPECT_TRUE(base::UserDefaults::standard().objectForKey(VelkoUGCAppDelegate::kEmotionCheckKey).is_null());
    // Launch records a last login time in the application cache.
    EXPECT_FALSE(ZarvoUserCacheManager::shareInstance().appObjectForKey(VelkoUGCAppDelegate::kLastLoginTimeKey).is_null());
    // The registry filled at launch already knows the display text of type 4096.
    EXPECT_EQ(ZarvoMessageManager::shareInstance().getMsgShowTextForMessageType(4096), "[产品信息]");
    // Links of the application's own scheme come back to it, not to the desktop.
    EXPECT_TRUE(toolkit::UrlOpener::hasSchemeHandler("zarvo"));
    // Closed here so the second launch starts without this test's database open.
    store->closeDataBase();

    setDebug(false);
    // With the switch off, relaunching without a link makes the web login screen the root.
    app_->launchMainControllerWihtLinkUrl(std::nullopt);
    driver.settle();
    EXPECT_TRUE(qobject_cast<WebLoginVC*>(window()->rootViewController()));
}

TEST_F(LaunchSequenceTest, TheNewMessageAndRedPacketSoundsAreShipped) {
    app_->didFinishLaunchingWithOptions();
    driver.settle();
    // The IM manager asks for its sounds in a phone's formats; the shipped
    // WAV files answer, short enough for a notification.
    ZarvoImApplication application;
    for (const auto& [name, type] : {std::pair{"in", "caf"}, {"hongbao", "aac"}}) {
        SCOPED_TRACE(name);
        const auto path = application.pathForResource(name, type);
        ASSERT_TRUE(path);
        QFile file(QString::fromStdString(*path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray wav = file.readAll();
        // 44 bytes is the canonical WAV header; anything shorter lacks the format fields read
        // below.
        ASSERT_GE(wav.size(), 44);
        EXPECT_EQ(wav.left(4), "RIFF");
        EXPECT_EQ(wav.mid(8, 4), "WAVE");
        const auto word = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
        // Duration is the data after the header over the byte rate at offset 28, e.g. 44100 data
        // bytes at 88200 bytes per second give 0.5 seconds.
        const double seconds = static_cast<double>(wav.size() - 44) / word(28);  // bytes per second
        EXPECT_GT(seconds, 0.2);
        EXPECT_LT(seconds, 1.5);
    }
    // The network observer runs, fed by the desktop.
    EXPECT_NE(PlatformReachability::source(), PlatformReachability::Source::None);
}

TEST_F(LaunchSequenceTest, TheAdvertWindowLiesAboveTheLoginScreen) {
    // An advert shown for adsec 2 and allowed to be skipped, loaded before launch.
    service_.setResponse("GET", "/advert",
                         StandInResponse::json(R"({"version":2,"ad":{"shown":true,"adtype":7,"adsec":2,"allowskip":true}})"));
    KX_NavConfigManager::sharedInstance().updateAdvertConfigWithCheck(true);
    setDebug(true);
    app_->didFinishLaunchingWithOptions();
    driver.settle();
    ASSERT_TRUE(app_->advertWindow());
    EXPECT_TRUE(qobject_cast<AdvertisingVC*>(app_->advertWindow()->rootViewController()));
    // While shown, the advert window is key and the login screen lies beneath it in the main
    // window.
    EXPECT_EQ(toolkit::Window::keyWindow(), app_->advertWindow());
    EXPECT_TRUE(qobject_cast<LoginViewController*>(window()->rootViewController()));
    // Advancing 2.5 seconds, past adsec 2, closes the advert and gives the main window back key
    // status.
    driver.advance(2.5);
    EXPECT_FALSE(app_->advertWindow());
    EXPECT_EQ(toolkit::Window::keyWindow(), window());
}

TEST_F(LaunchSequenceTest, OutOfDateLogsOutAndPutsALoginScreenBackOnlyWhenNoneShows) {
    setDebug(true);
    app_->didFinishLaunchingWithOptions();
    driver.settle();
    auto* login = window()->rootViewController();
    // With the relogin mark set and a login screen showing, the notice clears the mark but keeps
    // the same screen object.
    app_->setNeedRelogin(true);
    base::NotificationCenter::defaultCenter().post(ImNotifications::kNotificationOutOfDate);
    // The notice is handled asynchronously, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return !app_->needRelogin(); }));
    driver.settle();
    EXPECT_EQ(window()->rootViewController(), login);

    // With the tabs as root, the same notice must put a login screen back.
    window()->setRootViewController(new ZarvoNavController(new ZarvoViewController));
    driver.settle();
    base::NotificationCenter::defaultCenter().post(ImNotifications::kNotificationOutOfDate);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LoginViewController*>(window()->rootViewController()) != nullptr; }));
}

}  // namespace
