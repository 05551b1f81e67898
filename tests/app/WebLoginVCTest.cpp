// The web-cookie login: the service's page signs the user in, the screen
// finds the three cookies at the next navigation, signs in to prosody with
// them and hands over to the main tabs; cookies of other domains or an
// incomplete set start nothing.
#include "LoginServerFixture.h"

#include "app/login/LoginViewController.h"
#include "app/login/WebLoginVC.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/web/SharedCookieStorage.h"
#include "app/web/ZarvoWebPage.h"

#include "base/NotificationCenter.h"
#include "store/ZarvoUserCacheManager.h"
#include "toolkit/screens/Window.h"

#include <QNetworkCookie>
#include <QWebEngineView>

namespace {

using apptest::waitUntil;

// Runs WebLoginVC as the window's root against the login test base's web service and chat server.
// setCookie writes straight into SharedCookieStorage with path /, so a test can plant cookies on
// any domain before or after the screen loads. loginCalls() counts the chat logins the screen
// started, and a ZarvoNavController at the root marks a completed sign-in. kPirunCookieKey in
// ZarvoUserCacheManager holds the cookies the screen kept.
class WebLoginVCTest : public apptest::LoginServerTest {
protected:
    WebLoginVC* show() {
        auto* screen = new WebLoginVC;
        window()->setRootViewController(screen);
        driver.settle();
        return screen;
    }
    // Waits for the screen's page title, which is how the page's loads are seen.
    bool titled(WebLoginVC* screen, const QString& title) {
        return waitUntil([&] { return screen->page()->title() == title; });
    }
    static void setCookie(const char* name, const std::string& value, const char* domain) {
        QNetworkCookie cookie(name, QByteArray::fromStdString(value));
        cookie.setDomain(domain);
        cookie.setPath("/");
        SharedCookieStorage::shared().setCookie(cookie);
    }
};

TEST_F(WebLoginVCTest, SigningInOnThePageSignsInToTheChatServer) {
    WebLoginVC* screen = show();
    ASSERT_TRUE(titled(screen, "登录"));
    // The first page requested is the login page with onlyLogin=true.
    EXPECT_EQ(service_.requests(LoginService::kWebLoginPage).back().queryValue("onlyLogin"), "true");
    screen->page()->runJavaScript("document.getElementById('username').value = 'alice';"
                                  "document.getElementById('password').value = 's3cret pass';"
                                  "document.getElementById('submit').click();");
    // Up to thirty seconds for the chat login; the tail of the server log is printed on timeout.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ZarvoNavController*>(window()->rootViewController()); }, 30))
        << prosody_->logTail(20);
    const base::Value cookie = ZarvoUserCacheManager::shareInstance().appObjectForKey(LoginViewController::kPirunCookieKey);
    // The kept cookies are stored under short keys: q holds the _q value u_alice, and no type
    // entry is added.
    EXPECT_EQ(cookie.value("q", ""), "u_alice");
    EXPECT_FALSE(cookie.contains("type"));
}

TEST_F(WebLoginVCTest, CookiesOfAnotherDomainOrAnIncompleteSetStartNoLogin) {
    // Valid signed values for alice at this moment, planted as a full set on the wrong domain and
    // without _t on the right one.
    const auto cookies = login_.tickets().cookiesFor("alice", std::time(nullptr));
    setCookie("_q", cookies.q, ".other.localhost");
    setCookie("_v", cookies.v, ".other.localhost");
    setCookie("_t", cookies.t, ".other.localhost");
    setCookie("_q", cookies.q, LoginService::kCookieDomain);
    setCookie("_v", cookies.v, LoginService::kCookieDomain);
    WebLoginVC* screen = show();
    ASSERT_TRUE(titled(screen, "登录"));
    // Neither set starts a login or stores anything.
    EXPECT_EQ(screen->loginCalls(), 0);
    EXPECT_TRUE(ZarvoUserCacheManager::shareInstance().appObjectForKey(LoginViewController::kPirunCookieKey).is_null());

    // Lasting cookies from an earlier run start the login at the first navigation.
    setCookie("_t", cookies.t, LoginService::kCookieDomain);
    // With _t added the set is complete; loading the home page is the next navigation, and exactly
    // one login follows.
    screen->page()->load(QUrl(QString::fromStdString(login_.webSite() + LoginService::kWebHome)));
    ASSERT_TRUE(waitUntil([&] { return screen->loginCalls() == 1; }));
}

TEST_F(WebLoginVCTest, AFailedChatLoginClearsEveryCookieAndShowsTheLoginPageAgain) {
    WebLoginVC* screen = show();
    ASSERT_TRUE(titled(screen, "登录"));
    // A cookie on an unrelated domain shows that the clearing is not limited to the login domain.
    setCookie("x", "1", ".other.localhost");
    base::NotificationCenter::defaultCenter().post("kNotificationLoginState", false,
                                                   base::Value{{"errCode", "1"}, {"errMsg", "refused"}});
    // The storage is already empty right after the post, before any reload.
    EXPECT_TRUE(SharedCookieStorage::shared().cookies().isEmpty());
    // The reload asks for the login page again, this time without onlyLogin.
    ASSERT_TRUE(waitUntil([&] {
        return service_.requestCount(LoginService::kWebLoginPage) >= 2 &&
               !service_.requests(LoginService::kWebLoginPage).back().queryValue("onlyLogin");
    }));
}

}  // namespace
