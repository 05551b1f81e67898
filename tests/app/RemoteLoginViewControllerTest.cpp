// The verification-code login: a code from the stand-in's service with its
// 60-second countdown on the virtual clock, the code exchanged for a token,
// prosody signing in with the device identifier and that token, and the
// failures: a refused request, no reply at all, a failed chat login.
#include "LoginServerFixture.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/login/RemoteLoginViewController.h"
#include "app/navigation/ZarvoNavController.h"

#include "im/manager/KX_IMManager.h"
#include "store/AppBundle.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/input/TextField.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include <QPushButton>

namespace {

using apptest::waitUntil;

// Drives RemoteLoginViewController against the login test base's service and chat server. show()
// installs a fresh screen as the window's root; the tests then type into its fields, tap buttons
// through the driver by object name, and read the driver's alerts. The countdown is checked by
// stepping the virtual clock with driver.advance, not by real waiting. A completed sign-in shows
// as a ZarvoNavController at the window's root, and stored state is read back from
// ZarvoUserCacheManager.
class RemoteLoginViewControllerTest : public apptest::LoginServerTest {
protected:
    RemoteLoginViewController* show() {
        auto* screen = new RemoteLoginViewController;
        window()->setRootViewController(screen);
        driver.settle();
        return screen;
    }
    // The code button's caption also shows the countdown: the seconds left as "N s", or 获取 when
    // idle.
    QString codeButton(RemoteLoginViewController* screen) { return screen->identCodeButton()->text(); }
    // Waits for an alert that is open and has exactly this message; an alert closed earlier does
    // not count.
    bool alertShows(const QString& message) {
        return waitUntil([&] { return driver.lastAlert() && driver.lastAlert()->isOpen() && driver.lastAlert()->message == message; });
    }
};

TEST_F(RemoteLoginViewControllerTest, ACodeLocksTheButtonForSixtySecondsOnTheClock) {
    RemoteLoginViewController* screen = show();
    // All spaces are dropped and letters lower-cased, so "  Al ICE " is sent as rtx_id alice.
    screen->usernameTextField()->setText("  Al ICE ");
    ASSERT_TRUE(driver.tap("identCodeButton"));
    ASSERT_TRUE(alertShows("验证码已发送，请注意查收"));
    EXPECT_EQ(service_.requests(LoginService::kVerifyCode).back().formValue("rtx_id"), "alice");
    ASSERT_TRUE(driver.pressAlertButton("知道了"));
    // The button and the username field stay locked while the countdown runs.
    EXPECT_FALSE(screen->identCodeButton()->isEnabled());
    EXPECT_FALSE(screen->usernameTextField()->isEnabled());
    // After the alert is dismissed: one second reads 59 s, 59 seconds reads 1 s, and at 60 the
    // caption resets and both controls unlock.
    driver.advance(1);
    EXPECT_EQ(codeButton(screen), "59 s");
    driver.advance(58);
    EXPECT_EQ(codeButton(screen), "1 s");
    EXPECT_FALSE(screen->identCodeButton()->isEnabled());
    driver.advance(1);
    EXPECT_EQ(codeButton(screen), "获取");
    EXPECT_TRUE(screen->identCodeButton()->isEnabled());
    EXPECT_TRUE(screen->usernameTextField()->isEnabled());
}

TEST_F(RemoteLoginViewControllerTest, ARefusedOrUnansweredRequestUnlocksTheScreen) {
    RemoteLoginViewController* screen = show();
    screen->usernameTextField()->setText("carol");
    ASSERT_TRUE(driver.tap("identCodeButton"));
    // carol has no account, so the service refuses and the button stays enabled.
    ASSERT_TRUE(alertShows("该用户不存在"));
    EXPECT_TRUE(screen->identCodeButton()->isEnabled());
    ASSERT_TRUE(driver.pressAlertButton("确定"));

    // With the service stopped there is no reply; the screen shows kNoReplyText and starts no
    // countdown.
    service_.stop();
    ASSERT_TRUE(driver.tap("identCodeButton"));
    ASSERT_TRUE(alertShows(RemoteLoginViewController::kNoReplyText));
    EXPECT_TRUE(screen->identCodeButton()->isEnabled());
    EXPECT_EQ(codeButton(screen), "获取");
    driver.advance(2);
    EXPECT_EQ(codeButton(screen), "获取");  // no countdown started
}

TEST_F(RemoteLoginViewControllerTest, TheCodeBecomesATokenThatSignsInAndIsKept) {
    RemoteLoginViewController* screen = show();
    screen->usernameTextField()->setText("Alice");
    ASSERT_TRUE(driver.tap("identCodeButton"));
    ASSERT_TRUE(alertShows("验证码已发送，请注意查收"));
    ASSERT_TRUE(driver.pressAlertButton("知道了"));
    // The code the service sent to alice; empty if none went out.
    const auto code = login_.codeSentTo("alice");
    ASSERT_TRUE(code);

    // A wrong code is refused and stores no token.
    screen->identCodeTextField()->setText("000000x");
    ASSERT_TRUE(driver.tap("loginButton"));
    ASSERT_TRUE(alertShows("验证码错误"));
    ASSERT_TRUE(driver.pressAlertButton("知道了"));
    EXPECT_TRUE(ZarvoUserCacheManager::shareInstance().appObjectForKey(RemoteLoginViewController::kUserTokenKey).is_null());

    screen->identCodeTextField()->setText(QString::fromStdString(*code));
    ASSERT_TRUE(driver.tap("loginButton"));
    // Up to thirty seconds for the chat sign-in; the tail of the server log explains a timeout.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ZarvoNavController*>(window()->rootViewController()) != nullptr; }, 30))
        << prosody_->logTail(20);
    EXPECT_FALSE(ZarvoUserCacheManager::shareInstance().appObjectForKey(RemoteLoginViewController::kUserTokenKey).is_null());
    // A successful sign-in also records the current bundle version as the last version.
    EXPECT_EQ(ZarvoUserCacheManager::shareInstance().appObjectForKey(VelkoUGCAppDelegate::kLastVersionKey),
              AppBundle::bundleVersion());

    // A stored token signs in again without the service, whatever code is typed.
    KX_IMManager::sharedInstance()->quitLogin();
    // Requests are cleared so the count below covers only the automatic sign-in.
    service_.clearRequests();
    screen = show();  // signs in by itself with the stored account and token
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ZarvoNavController*>(window()->rootViewController()) != nullptr; }, 30));
    // No token request is made: the stored token is used again.
    EXPECT_EQ(service_.requestCount(LoginService::kToken), 0u);
}

TEST_F(RemoteLoginViewControllerTest, FailedChatLoginsShowOneAlertPerAttemptAndNoneAfterQuit) {
    RemoteLoginViewController* screen = show();
    // A failed login state: the notification object is false and carries an error code and
    // message.
    const base::Value failure = {{"errCode", "1"}, {"errMsg", "refused"}};
    base::NotificationCenter::defaultCenter().post("kNotificationLoginState", false, failure);
    // A second failure while the first alert is open adds no alert.
    base::NotificationCenter::defaultCenter().post("kNotificationLoginState", false, failure);
    EXPECT_EQ(driver.openAlerts().size(), 1u);
    EXPECT_EQ(driver.lastAlert()->message, "登录失败！");
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    // After quit the screen ignores login failures, even with both fields filled.
    screen->quit();
    screen->usernameTextField()->setText("alice");
    screen->identCodeTextField()->setText("1");
    base::NotificationCenter::defaultCenter().post("kNotificationLoginState", false, failure);
    EXPECT_TRUE(driver.openAlerts().empty());
}

}  // namespace
