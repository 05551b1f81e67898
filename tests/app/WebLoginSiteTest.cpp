// The web login site of the stand-in in the real engine, and the shared
// cookie storage that the login screens read and write: the page's form
// leaves the three signed login cookies on the cookie domain, and cookies
// the application sets reach the pages.
#include "AppTestSupport.h"

#include "app/web/SharedCookieStorage.h"
#include "app/web/ZarvoWebPage.h"

#include "service/LoginKeyPair.h"
#include "service/LoginService.h"
#include "service/LoginTickets.h"

#include <QNetworkCookie>
#include <QWebEngineView>

#include <ctime>

namespace {

using apptest::waitUntil;

// Loads the login service's web pages in a QWebEngineView that uses ZarvoWebPage, and inspects the
// shared cookie storage between steps. SetUp registers alice with a password containing a space,
// installs the service with a fresh ticket secret and key pair, and empties the cookie storage.
// TearDown deletes the view before emptying the storage again. keys_ and secret_ are declared
// before login_, so both exist before the service that takes them is built.
class WebLoginSiteTest : public apptest::AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        login_.addAccount({"alice", "pa ss", "", "", "user"});
        login_.install();
        SharedCookieStorage::shared().deleteAllCookies();
        view_ = new QWebEngineView;
        page_ = new ZarvoWebPage(view_);
        view_->setPage(page_);
        view_->resize(375, 600);
        view_->show();
    }
    void TearDown() override {
        delete view_;
        SharedCookieStorage::shared().deleteAllCookies();
        AppScreenTest::TearDown();
    }
    // Looks a cookie up by name, among those stored for the service's cookie domain only; empty
    // when absent.
    std::optional<std::string> cookie(const char* name) {
        for (const auto& c : SharedCookieStorage::shared().cookiesForDomain(LoginService::kCookieDomain))
            if (c.name() == name) return c.value().toStdString();
        return std::nullopt;
    }
    // Loads are seen through the page title, so waiting on the title is how a test knows a page
    // has arrived.
    bool loaded(const QString& title) { return waitUntil([&] { return page_->title() == title; }); }

    LoginKeyPair keys_;
    std::string secret_ = LoginTickets::newSecret();
    LoginService login_{service_, secret_, keys_};
    QWebEngineView* view_ = nullptr;
    ZarvoWebPage* page_ = nullptr;
};

TEST_F(WebLoginSiteTest, SigningInOnThePageLeavesTheThreeSignedCookies) {
    page_->load(QUrl(QString::fromStdString(login_.webSite() + LoginService::kWebLoginPage + "?onlyLogin=true")));
    ASSERT_TRUE(loaded("登录"));
    // There is no _q before signing in, since SetUp emptied the storage.
    EXPECT_FALSE(cookie("_q"));
    page_->runJavaScript("document.getElementById('username').value = 'alice';"
                         "document.getElementById('password').value = 'pa ss';"
                         "document.getElementById('submit').click();");
    ASSERT_TRUE(loaded("首页"));
    // The cookies may arrive after the title changes, so they are awaited separately.
    ASSERT_TRUE(waitUntil([&] { return cookie("_q") && cookie("_v") && cookie("_t"); }));
    EXPECT_EQ(*cookie("_q"), "u_alice");
    // _q holds u_ followed by the user name, and the three values must validate together under the
    // same secret at the current time.
    EXPECT_TRUE(LoginTickets(secret_).validCookies("alice", {*cookie("_q"), *cookie("_v"), *cookie("_t")},
                                                   std::time(nullptr)));

    // A wrong password sends the page back with an error and no cookies.
    SharedCookieStorage::shared().deleteAllCookies();
    // The storage is emptied first, so a missing _q below comes from the failed attempt alone.
    page_->load(QUrl(QString::fromStdString(login_.webSite() + LoginService::kWebLoginPage)));
    ASSERT_TRUE(loaded("登录"));
    page_->runJavaScript("document.getElementById('username').value = 'alice';"
                         "document.getElementById('password').value = 'wrong';"
                         "document.getElementById('submit').click();");
    // A refused login returns to the login page with error in the query.
    ASSERT_TRUE(waitUntil([&] { return page_->url().query().contains("error"); }));
    EXPECT_FALSE(cookie("_q"));
}

TEST_F(WebLoginSiteTest, CookiesSetByTheApplicationReachThePages) {
    // Set on the service domain with path /, so the cookie is sent with every page there.
    QNetworkCookie cookie("_q", "u_bob");
    cookie.setDomain(LoginService::kCookieDomain);
    cookie.setPath("/");
    SharedCookieStorage::shared().setCookie(cookie);
    EXPECT_EQ(SharedCookieStorage::shared().cookiesForDomain(LoginService::kCookieDomain).size(), 1);
    page_->load(QUrl(QString::fromStdString(login_.webSite() + LoginService::kWebHome)));
    ASSERT_TRUE(loaded("首页"));
    const auto requests = service_.requests(LoginService::kWebHome);
    ASSERT_FALSE(requests.empty());
    // The service received exactly the application's cookie in the Cookie header.
    EXPECT_EQ(requests.back().header("Cookie").value_or(""), "_q=u_bob");

    // Deleting the same cookie leaves none for that domain.
    SharedCookieStorage::shared().deleteCookie(cookie);
    EXPECT_TRUE(SharedCookieStorage::shared().cookiesForDomain(LoginService::kCookieDomain).isEmpty());
}

}  // namespace
