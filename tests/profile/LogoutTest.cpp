// Signing out from the me tab (log out, clear cache) and from the settings
// screen, signed in through prosody: the push registration is switched off
// first, and the login screen shows only once the whole sequence has ended;
// clearing the cache keeps the deployment's settings.
#include "ProfileTestSupport.h"

#include "profile/me/LogoutSequence.h"
#include "profile/me/MySelfView.h"
#include "profile/settings/LogOutTableViewCell.h"
#include "profile/settings/SettingViewController.h"

#include "app/login/LoginViewController.h"
#include "app/login/RemoteLoginViewController.h"
#include "app/login/WebLoginVC.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/platform/DeploymentSettings.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/appearance/ChatColors.h"
#include "general/appearance/ZRCommon.h"
#include "im/manager/KX_IMManager.h"
#include "service/ServicePaths.h"
#include "store/DeploymentAddresses.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/lists/TableView.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

namespace {

using profiletest::waitUntil;

// Fixture signed in as alice through the prosody login base, so logout has a live session to end.
class LogoutTest : public profiletest::ProfileLoginTest {
protected:
    void SetUp() override
    {
        ProfileLoginTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(loginAlice()) << prosody_->logTail();
    }
    // Posts the select-tab notification with index 3 and returns that tab's view, or null if it is
    // not a MySelfView.
    MySelfView* openMeTab()
    {
        showMainTabs();
        base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 3);
        driver.settle();
        return qobject_cast<MySelfView*>(main_->tabView(3));
    }
    // Looks up the row by its key in the tab's data source, scrolls it to the middle and returns
    // its cell once laid out.
    QWidget* showRow(MySelfView* me, const std::string& key)
    {
        const auto& rows = me->dataSource();
        const int row = static_cast<int>(std::find(rows.begin(), rows.end(), key) - rows.begin());
        me->tableView()->scrollToRowAtIndexPath({0, row}, toolkit::TableView::ScrollPosition::Middle, false);
        driver.settle();
        return me->tableView()->cellForRowAtIndexPath({0, row});
    }
    // Keeps the main loop running for a while (real time).
    static void runFor(double seconds)
    {
        // Lets real time pass instead of the virtual clock, settling and waiting 10 ms each turn;
        // runFor(0.5) loops about 50 times.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < seconds * 1000) {
            qttest::ScreenDriver::settle();
            QTest::qWait(10);
        }
    }
    // Reads the mackey query value of the latest push-key request, or an empty string if none was
    // made; the tests expect the literal "(null)".
    std::string pushSwitchOff() const
    {
        const auto requests = service_.requests(ServicePaths::kSetUserKey);
        return requests.empty() ? std::string() : requests.back().queryValue("mackey").value_or("");
    }
};

TEST_F(LogoutTest, TheLoginScreenShowsOnlyOnceTheLogoutHasEnded)
{
    MySelfView* me = openMeTab();
    ASSERT_NE(me, nullptr);
    // Holding the push-key request leaves the logout stuck at its first step, so the state
    // mid-sequence can be checked.
    service_.hold(ServicePaths::kSetUserKey);
    ASSERT_TRUE(driver.tap(showRow(me, "Logout")));
    // Waits until that request has reached the service.
    ASSERT_TRUE(service_.waitForRequests(ServicePaths::kSetUserKey, 1));
    // While the push switch-off is still on its way the main tabs stay,
    // and a second tap starts nothing.
    runFor(0.5);
    EXPECT_EQ(window()->rootViewController(), navigation());
    EXPECT_TRUE(LogoutSequence::isRunning());
    EXPECT_TRUE(KX_IMManager::sharedInstance()->isLogin());
    // A second start while one runs returns false and starts nothing.
    EXPECT_FALSE(LogoutSequence::start({}, [] {}));

    // Releasing the request lets the sequence finish; only then does the web login screen become
    // the window's root.
    service_.release(ServicePaths::kSetUserKey);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<WebLoginVC*>(window()->rootViewController()) != nullptr; }));
    EXPECT_EQ(pushSwitchOff(), "(null)");
    EXPECT_FALSE(KX_IMManager::sharedInstance()->isLogin());
    EXPECT_FALSE(KX_IMManager::sharedInstance()->getLastUserName().has_value());
    EXPECT_FALSE(app_->needRelogin());
    EXPECT_FALSE(LogoutSequence::isRunning());
    // Exactly one push-key request was made, in spite of the second start attempt.
    EXPECT_EQ(service_.requestCount(ServicePaths::kSetUserKey), 1u);
}

TEST_F(LogoutTest, ClearingTheCacheAsksFirstThenLogsOutKeepingTheColours)
{
    // A font size of 22 and stored chat colours are set first, so the clearing's effect on each
    // can be told apart.
    ZRCommon::sharedInstance().setCurrentFontSize(22);
    ZarvoUserCacheManager::shareInstance().setAppObject(ChatColors::defaults(), ChatColors::kChatColorInfo);
    MySelfView* me = openMeTab();
    ASSERT_TRUE(driver.tap(showRow(me, "clearcache")));
    // The first tap only asks, with an alert titled "数据警告"; cancelling must leave the session and
    // the tabs as they were.
    ASSERT_NE(driver.lastAlert(), nullptr);
    EXPECT_EQ(driver.lastAlert()->title, QString::fromUtf8("数据警告"));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("取消")));
    runFor(0.3);
    EXPECT_EQ(window()->rootViewController(), navigation());
    EXPECT_TRUE(KX_IMManager::sharedInstance()->isLogin());

    ASSERT_TRUE(driver.tap(showRow(me, "clearcache")));
    // Confirming starts the logout, which ends on the web login screen.
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("确定")));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<WebLoginVC*>(window()->rootViewController()) != nullptr; }));
    EXPECT_EQ(pushSwitchOff(), "(null)");
    // The font size is back to 18 while the chat colours survive the clearing.
    EXPECT_FLOAT_EQ(ZRCommon::sharedInstance().currentFontSize(), 18);
    EXPECT_EQ(ZarvoUserCacheManager::shareInstance().appObjectForKey(ChatColors::kChatColorInfo), ChatColors::defaults());
    EXPECT_FALSE(KX_IMManager::sharedInstance()->getLastUserName().has_value());
}

TEST_F(LogoutTest, ClearingTheCacheKeepsTheDeploymentsAddressesForTheNextLogin)
{
    const std::string site = "http://www.app.localhost:9";
    // Applies a web login address and an extra key, both of which must outlast the clearing.
    DeploymentSettings::apply(base::Value{{DeploymentAddresses::kWebLoginSite, site}, {"ZarvoTestSwitch", 7}});
    MySelfView* me = openMeTab();
    // Where a person sees the row and then the alert's button.
    QWidget* row = showRow(me, "clearcache");
    ASSERT_NE(row, nullptr);
    // Taps the row's centre through the window, as a person's tap would arrive.
    ASSERT_TRUE(driver.tapAt(window(), row->mapTo(window(), row->rect().center())));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("确定")));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<WebLoginVC*>(window()->rootViewController()) != nullptr; }));
    // Both values are read before DeploymentSettings::reset so the reset cannot change them, and
    // the reset runs before the checks so the next test does not inherit the deployment.
    const std::string kept = DeploymentAddresses::value(DeploymentAddresses::kWebLoginSite);
    const base::Value flag = ZarvoUserCacheManager::shareInstance().appObjectForKey("ZarvoTestSwitch");
    DeploymentSettings::reset();
    EXPECT_FALSE(KX_IMManager::sharedInstance()->getLastUserName().has_value());
    EXPECT_EQ(kept, site);
    EXPECT_EQ(flag, base::Value(7));
}

TEST_F(LogoutTest, TheSettingsScreenSwitchesThePushOffTooAndShowsTheCodeLogin)
{
    // A stored user token, which this logout must remove.
    ZarvoUserCacheManager::shareInstance().setAppObject("token-1", RemoteLoginViewController::kUserTokenKey);
    showMainTabs();
    auto* settings = new SettingViewController;
    navigation()->pushViewController(settings, false);
    driver.settle();
    EXPECT_EQ(settings->title(), QString::fromUtf8("设置"));
    // Four sections; the logout row is the first row of the last one.
    EXPECT_EQ(settings->tableView()->numberOfSections(), 4);
    qttest::ScreenDriver::savePng(window(), "profile_settings");
    // Other rows do nothing.
    ASSERT_TRUE(driver.tap(QString::fromUtf8("隐私")));
    runFor(0.2);
    EXPECT_EQ(navigation()->topViewController(), settings);

    auto* logout = qobject_cast<LogOutTableViewCell*>(settings->tableView()->cellForRowAtIndexPath({3, 0}));
    ASSERT_NE(logout, nullptr);
    EXPECT_EQ(logout->label()->text(), QString::fromUtf8("退出登录"));
    ASSERT_TRUE(driver.tap(logout));
    // This logout ends on RemoteLoginViewController rather than the web login the me tab's logout
    // shows.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<RemoteLoginViewController*>(window()->rootViewController()); }));
    EXPECT_EQ(pushSwitchOff(), "(null)");
    EXPECT_FALSE(KX_IMManager::sharedInstance()->isLogin());
    EXPECT_TRUE(ZarvoUserCacheManager::shareInstance().appObjectForKey(RemoteLoginViewController::kUserTokenKey).is_null());
    // Only the token goes: the stored account stays.
    EXPECT_EQ(KX_IMManager::sharedInstance()->getLastUserName(), "alice");
}

}  // namespace
