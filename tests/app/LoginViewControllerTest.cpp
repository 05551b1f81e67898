// The password login through the real service path: the stand-in's
// "get_power" with the password encrypted under the fixture's key, the
// cookies it issues copied into the web views' storage, and prosody taking
// exactly those cookies as the chat-server password; then the main tabs.
#include "LoginServerFixture.h"

#include "app/login/LoginViewController.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/platform/AppSettings.h"
#include "app/platform/BundleResources.h"
#include "app/tabs/ZarvoMainVC.h"
#include "app/web/SharedCookieStorage.h"

#include "im/manager/KX_IMManager.h"
#include "service/LoginKeyPair.h"
#include "service/LoginService.h"
#include "service/LoginTickets.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "support/ProsodyServer.h"
#include "xmpp/engine/XmppStack.h"
#include "xmpp/facade/XmppImManager.h"

#include "toolkit/input/TextField.h"
#include "toolkit/screens/Window.h"

#include <QPushButton>

#include <filesystem>

namespace {

using apptest::waitUntil;

TEST(LoginTypeTest, NamesAreClassifiedAsTyped) {
    struct Case {
        const char* name;
        const char* type;
    } cases[] = {
        {"alice@example.com", "email"},    {"a.b_c%d+e-f@mail.example.cn", "email"},
        {"alice@example.comcn", "username"}, {"13812345678", "mobile"},
        {"14712345678", "username"},       {"15412345678", "username"},
        {"1381234567", "username"},        {"18,12345678", "mobile"},
        {" 13812345678", "username"},      {"alice", "username"},
    };
    // The cases fix the rules by example: "comcn" is no email ending; 138 counts as a mobile
    // prefix but 147 and 154 do not; ten digits or a leading space make a username; "18,12345678"
    // is classified as mobile.
    for (const auto& c : cases) EXPECT_EQ(LoginViewController::loginType(c.name), c.type) << c.name;
}

class LoginViewControllerTest : public apptest::LoginServerTest {
protected:
    LoginViewController* showLogin() {
        auto* screen = new LoginViewController;
        window()->setRootViewController(screen);
        // Settling lets the new root lay out before tests look up its controls by name.
        driver.settle();
        return screen;
    }
    void fill(LoginViewController* screen, const QString& name, const QString& password) {
        screen->usernameTextField()->setText(name);
        screen->passwordTextField()->setText(password);
    }
};

TEST_F(LoginViewControllerTest, EmptyFieldsAreRefusedWithoutARequest) {
    LoginViewController* screen = showLogin();
    fill(screen, "alice", "");
    ASSERT_TRUE(driver.tap("loginButton"));
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->message, "用户名密码无效");
    // No "get_power" request was counted, so the empty password was caught on the screen.
    EXPECT_EQ(service_.requestCount(LoginService::kGetPower), 0u);
}

TEST_F(LoginViewControllerTest, ARefusedOrUnansweredLoginShowsCodeAndMessage) {
    LoginViewController* screen = showLogin();
    fill(screen, "alice", "wrong");
    // The reply waits until the screen has been looked at while it logs in.
    service_.hold(LoginService::kGetPower);
    ASSERT_TRUE(driver.tap("loginButton"));
    EXPECT_FALSE(screen->loginButton()->isEnabled());
    EXPECT_EQ(screen->loginButton()->text(), "请您耐心等待, 登录中...");
    service_.release(LoginService::kGetPower);
    ASSERT_TRUE(waitUntil([&] { return driver.lastAlert() != nullptr; }));
    // The alert shows the service's errcode in brackets before the message.
    EXPECT_EQ(driver.lastAlert()->message, "[1001] 用户名或密码错误");
    EXPECT_TRUE(screen->loginButton()->isEnabled());
    ASSERT_TRUE(driver.pressAlertButton("确定"));

    service_.stop();
    ASSERT_TRUE(driver.tap("loginButton"));
    ASSERT_TRUE(waitUntil([&] { return driver.lastAlert() && driver.lastAlert()->isOpen(); }));
    EXPECT_EQ(driver.lastAlert()->message, "[0] 网络连接失败，请检查网络后重试");
    EXPECT_TRUE(screen->usernameTextField()->isEnabled());
}

TEST_F(LoginViewControllerTest, TheAgreementBoxEnablesTheLoginButton) {
    LoginViewController* screen = showLogin();
    // The agreement box starts ticked: the first tap unticks it and disables the button, the
    // second enables it again.
    ASSERT_TRUE(driver.tap("agreeButton"));
    EXPECT_FALSE(screen->loginButton()->isEnabled());
    EXPECT_EQ(screen->loginButton()->text(), "登录");
    ASSERT_TRUE(driver.tap("agreeButton"));
    EXPECT_TRUE(screen->loginButton()->isEnabled());
}

TEST_F(LoginViewControllerTest, ASuccessfulLoginKeepsTheCookiesAndShowsTheMainTabs) {
    LoginViewController* screen = showLogin();
    // alice signs in by email, so the screen must classify the name as "email" before posting.
    fill(screen, "alice@example.com", "s3cret pass");
    qttest::ScreenDriver::savePng(window(), "login");
    // Fails if any visible text is cut off, listing the clipped ones.
    EXPECT_TRUE(driver.clippedTexts().isEmpty()) << driver.clippedTexts().join("\n").toStdString();
    ASSERT_TRUE(driver.tap("loginButton"));
    // Success is the root becoming a ZarvoNavController within 30; on failure prosody's log is
    // shown, since the chat-server login is part of the path.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ZarvoNavController*>(window()->rootViewController()) != nullptr; }, 30))
        << prosody_->logTail(20);
    auto* nav = qobject_cast<ZarvoNavController*>(window()->rootViewController());
    EXPECT_TRUE(qobject_cast<ZarvoMainVC*>(nav->viewControllers().front()));

    const auto request = service_.requests(LoginService::kGetPower).back();
    EXPECT_EQ(request.formValue("strid"), "alice@example.com");
    EXPECT_EQ(request.formValue("type"), "email");
    // The cookie object kept under kPirunCookieKey carries the account type, and the IM manager
    // reports alice as a merchant.
    const base::Value cookie = ZarvoUserCacheManager::shareInstance().appObjectForKey(LoginViewController::kPirunCookieKey);
    EXPECT_EQ(cookie.value("type", ""), "merchant");
    EXPECT_TRUE(KX_IMManager::sharedInstance()->isMerchant());
    EXPECT_EQ(KX_IMManager::sharedInstance()->getLastUserName(), "alice");
    int webCookies = 0;
    for (const auto& c : SharedCookieStorage::shared().cookiesForDomain(LoginService::kCookieDomain))
        if (c.name() == "_q" && c.value() == QByteArray::fromStdString(cookie.value("q", ""))) ++webCookies;
    EXPECT_EQ(webCookies, 1);
    driver.advance(0.5);
    qttest::ScreenDriver::savePng(window(), "login-main-tabs");
}

}  // namespace
