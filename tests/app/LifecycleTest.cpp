// The application's life as the desktop drives it (a minimised window is
// the background): becoming active without an account reconnects nothing;
// with a signed-in account each coming back reconnects once while the
// relogin mark stays; the since-time of the offline sync moves only once
// the first sync after a login has run.
#include "LoginServerFixture.h"

#include "app/login/LoginViewController.h"
#include "app/navigation/ZarvoNavController.h"

#include "im/manager/ImSettingsKeys.h"
#include "im/manager/KX_IMManager.h"
#include "store/IMDataManager.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "xmpp/facade/XmppImManager.h"

#include "toolkit/input/TextField.h"
#include "toolkit/platform/ApplicationState.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include <atomic>

namespace {

using apptest::waitUntil;
using toolkit::ApplicationState;

class LifecycleTest : public apptest::LoginServerTest {
protected:
    void SetUp() override {
        LoginServerTest::SetUp();
        if (IsSkipped()) return;
        token_ = base::NotificationCenter::defaultCenter().addObserver(
            XmppImManager::kConnectingNotification, [this](const base::Notification&) { ++connecting_; });
        ZarvoUserCacheManager::shareInstance().setAppObject(1, KX_NavConfigManager::kDebugKey);
        app_->didFinishLaunchingWithOptions();
        driver.settle();
    }
    void TearDown() override {
        if (token_) base::NotificationCenter::defaultCenter().removeObserver(token_);
        ApplicationState::setActive(true);
        LoginServerTest::TearDown();
    }
    // The window minimised and brought back, as the desktop reports it.
    void minimiseAndRestore() {
        ApplicationState::setActive(false);
        driver.settle();
        ApplicationState::setActive(true);
        driver.settle();
    }

    base::NotificationCenter::Token token_ = 0;
    std::atomic<int> connecting_{0};
};

TEST_F(LifecycleTest, ComingBackReconnectsOncePerActivationAndOnlyWithAnAccount) {
    auto manager = KX_IMManager::sharedInstance();
    // No account: active again, online presence asked, nothing reconnects.
    const int64_t since = manager->lastMsgTime();
    minimiseAndRestore();
    EXPECT_FALSE(app_->needRelogin());
    EXPECT_EQ(connecting_.load(), 0);
    EXPECT_EQ(manager->lastMsgTime(), since);  // no first sync yet

    // Signed in through the password login, the first sync done.
    auto* login = qobject_cast<LoginViewController*>(window()->rootViewController());
    ASSERT_TRUE(login);
    login->usernameTextField()->setText("alice");
    login->passwordTextField()->setText("s3cret pass");
    ASSERT_TRUE(driver.tap("loginButton"));
    ASSERT_TRUE(waitUntil([&] { return manager->isBackgroupLogin() && manager->appWorkState() == KX_IMManager::kReady; }, 30))
        << prosody_->logTail(20);
    auto store = IMDataManager::shareInstance();
    ASSERT_TRUE(store);
    store->insertMessageWihtMsgId("L1", std::string("bob@" + prosody_->domain()), std::string("bob@" + prosody_->domain()),
                                  std::string("alice@" + prosody_->domain()), std::string("hi"), 0, 1, 0, 1,
                                  1900000000, 0);
    const int before = connecting_.load();

    // Each time the window comes back: one reconnect, the sync's since-time
    // from the newest stored message; the relogin mark stays set.
    // (The stream ends while the window is away, as a suspended machine's
    // does: a relogin shows as a new connection.)
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // (The stand-in answers no history: the failed fetch's mark keeps the
        // sync's since-time, old enough that the purge check would empty the
        // store when the window goes.)
        ZarvoUserCacheManager::shareInstance().removeUserObjectForKey(ImSettingsKeys::kGetSingleHistoryMsgError);
        ApplicationState::setActive(false);
        driver.settle();
        manager->xmpp()->disconnect();
        driver.advance(0.5);
        ApplicationState::setActive(true);
        driver.settle();
        EXPECT_TRUE(app_->needRelogin());
        ASSERT_TRUE(waitUntil([&] { return connecting_.load() >= before + round; }, 15));
        EXPECT_EQ(manager->lastMsgTime(), 1900000000);
        ASSERT_TRUE(waitUntil([&] { return manager->appWorkState() == KX_IMManager::kReady; }, 30));
        driver.advance(1);
    }
    EXPECT_EQ(connecting_.load(), before + 2);
}

}  // namespace
