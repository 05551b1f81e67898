// The in-app browser on a real web engine: pages from the stand-in, the
// title and the bar items after a load, the user agent the server sees, the
// share sheet, and the URL filter with the red-packet host rule.
#include "AppTestSupport.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/platform/AppSettings.h"
#include "app/web/UIActivityViewController.h"
#include "app/web/ZarvoWebPage.h"
#include "app/web/ZarvoWebView.h"

#include "toolkit/platform/UrlOpener.h"
#include "toolkit/screens/NavigationBar.h"
#include "toolkit/screens/NavigationItem.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include <QWebEngineHistory>
#include <QWebEngineView>

namespace {

using apptest::waitUntil;

class ZarvoWebViewTest : public apptest::AppScreenTest {
protected:
    // /first links to /second through the element with id next; the red-packet host list and the
    // default page are set before any browser opens.
    void SetUp() override {
        AppScreenTest::SetUp();
        service_.setResponse("GET", "/first", apptest::htmlPage("第一页", "<a id='next' href='/second'>next</a>"));
        service_.setResponse("GET", "/second",
                             apptest::htmlPage("第二页", "<h3>第二页</h3><p>客服中心的网页在应用内打开。</p>"));
        AppSettings::setStrings(AppSettings::kRedPacketHostsKey, {"pay.app.localhost"});
        AppSettings::setString(AppSettings::kBrowserDefaultPageKey, serviceUrl("/first"));
        // Browsers are pushed on this controller, whose root is a plain ZarvoViewController.
        home_nav_ = new ZarvoNavController(new ZarvoViewController);
        window()->setRootViewController(home_nav_);
        // Each red-packet notification's object is collected into redPackets_; TearDown removes
        // the observer because its handler captures the fixture.
        token_ = base::NotificationCenter::defaultCenter().addObserver(
            ZarvoWebView::kWillSendRedPackNotification,
            [this](const base::Notification& n) { redPackets_.push_back(n.object); });
        driver.settle();
    }
    void TearDown() override {
        base::NotificationCenter::defaultCenter().removeObserver(token_);
        AppScreenTest::TearDown();
    }

    // A null url leaves the browser to load the default page from the settings; the flags set the
    // opener, which changes the user agent and the menu.
    ZarvoWebView* open(const std::optional<std::string>& url, bool fromMsgList = false,
                       bool fromOrderManager = false, bool fromRegPackage = false) {
        auto* browser = new ZarvoWebView;
        browser->setUrl(url);
        browser->setFromMsgList(fromMsgList);
        browser->setFromOrderManager(fromOrderManager);
        browser->setFromRegPackage(fromRegPackage);
        home_nav_->pushViewController(browser, false);
        driver.settle();
        return browser;
    }
    bool loaded(ZarvoWebView* browser, const QString& title) {
        // A page counts as loaded once the browser's title equals the expected one.
        return waitUntil([&] { return browser->title() == title; });
    }
    bool onTop(ZarvoWebView* browser) { return home_nav_->topViewController() == browser; }

    ZarvoNavController* home_nav_ = nullptr;
    base::NotificationCenter::Token token_ = 0;
    std::vector<base::Value> redPackets_;
};

TEST_F(ZarvoWebViewTest, ShowsTheDefaultPageTitleAndOffersCloseOnceItCanGoBack) {
    ZarvoWebView* browser = open(std::nullopt);
    // The default page is /first; there the browser offers back and more but not close.
    ASSERT_TRUE(loaded(browser, "第一页"));
    EXPECT_EQ(home_nav_->navigationBar()->title(), "第一页");
    EXPECT_TRUE(driver.find("backItemButton"));
    EXPECT_FALSE(driver.find("closeItemButton"));
    EXPECT_TRUE(driver.find("moreButton"));

    browser->page()->runJavaScript("document.getElementById('next').click()");
    ASSERT_TRUE(loaded(browser, "第二页"));
    // Once there is history to go back to, close appears.
    ASSERT_TRUE(driver.find("closeItemButton"));
    waitUntil([] { return false; }, 0.5);  // painted
    qttest::ScreenDriver::savePng(window(), "browser");

    // Back walks the history before it closes the browser.
    ASSERT_TRUE(driver.tap("backItemButton"));
    // The first back returns to the previous page while the browser stays on top, and close
    // disappears again.
    ASSERT_TRUE(loaded(browser, "第一页"));
    EXPECT_TRUE(onTop(browser));
    EXPECT_FALSE(driver.find("closeItemButton"));
    ASSERT_TRUE(driver.tap("backItemButton"));  // nothing left to go back to
    // The second back pops the browser; the half second lets the pop finish.
    driver.advance(0.5);
    EXPECT_FALSE(onTop(browser));
}

// A page whose server never answers is given up after ten seconds with a
// notice, not left blank; a page that comes in time shows no notice.
TEST_F(ZarvoWebViewTest, APageThatDoesNotComeInTimeIsStoppedWithANotice) {
    service_.hold("/slow");
    ZarvoWebView* browser = open(serviceUrl("/slow"));
    ASSERT_TRUE(waitUntil([&] { return service_.requestCount("/slow") >= 1; }));
    const auto noticeShown = [&] {
        QWidget* notice = driver.find("webPageTimeout");
        return notice && driver.isShown(notice);
    };
    // Nine seconds in there is no notice yet; one more second reaches ten and shows it.
    driver.advance(9);
    EXPECT_FALSE(noticeShown());
    driver.advance(1);
    EXPECT_TRUE(noticeShown());
    // None of the notice's text may be clipped.
    EXPECT_TRUE(driver.clippedTexts().isEmpty()) << driver.clippedTexts().join("\n").toStdString();
    qttest::ScreenDriver::savePng(window(), "browser-timed-out");
    service_.release("/slow");
    // Back still leaves the browser.
    ASSERT_TRUE(driver.tap("backItemButton"));
    driver.advance(0.5);
    EXPECT_FALSE(onTop(browser));

    // A page that loads in time: ten seconds later there is still no notice.
    ZarvoWebView* second = open(serviceUrl("/first"));
    ASSERT_TRUE(loaded(second, "第一页"));
    driver.advance(10);
    EXPECT_FALSE(noticeShown());
}

TEST_F(ZarvoWebViewTest, TheServerSeesTheOpenersUserAgentSuffix) {
    struct Case {
        bool msgList, orderManager;
        const char* suffix;
    } cases[] = {{true, true, " piruniphone-msglist"}, {false, true, " piruniphone-tts"},
                 {false, false, " velkochat-ios-client"}};
    for (const auto& c : cases) {
        // Cleared per case so back() is this case's request for /first.
        service_.clearRequests();
        ZarvoWebView* browser = open(serviceUrl("/first"), c.msgList, c.orderManager);
        ASSERT_TRUE(loaded(browser, "第一页"));
        const auto requests = service_.requests("/first");
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().header("User-Agent").value_or(""),
                  (ZarvoWebView::defaultUserAgent() + c.suffix).toStdString());
        // Each browser is popped so the next case's browser is on top.
        home_nav_->popViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(ZarvoWebViewTest, ShareSheetSharesTheDefaultPageBeforeAnythingLoaded) {
    // Port 1 on loopback, so nothing loads and the share sheet must fall back to the default page.
    AppSettings::setString(AppSettings::kBrowserDefaultPageKey, "http://127.0.0.1:1/never");
    ZarvoWebView* browser = open(std::nullopt);
    ASSERT_TRUE(driver.tap("moreButton"));
    ASSERT_TRUE(browser->activityViewController());
    // While the share sheet is open the browser reports this narrower mask; once it closes it
    // reports kMaskAll again.
    EXPECT_EQ(browser->supportedInterfaceOrientations(), (1 << 1) | (1 << 2));
    // Pressing this button hands the default page to UrlOpener, which records exactly one URL.
    ASSERT_TRUE(driver.pressAlertButton("在浏览器中打开"));
    ASSERT_EQ(toolkit::UrlOpener::opened().size(), 1);
    EXPECT_EQ(toolkit::UrlOpener::opened().front(), QUrl("http://127.0.0.1:1/never"));
    EXPECT_FALSE(browser->activityViewController());
    EXPECT_EQ(browser->supportedInterfaceOrientations(), ZarvoViewController::kMaskAll);

    // Opened with fromRegPackage set, the browser has no right bar button.
    auto* noMenu = open(serviceUrl("/first"), false, false, true);
    EXPECT_FALSE(noMenu->navigationItem()->rightBarButtonItem());
}

// The filter, with the page's main document on a red-packet host or not.
TEST_F(ZarvoWebViewTest, UrlFilterClosesHandsOverRedPacketsOnlyFromTheirHostAndLoadsTheRest) {
    struct Case {
        const char* what;
        const char* pageHost;
        const char* url;
        bool loads;
        bool closes;
        // The expected notification object, or none.
        std::optional<std::string> redPacket;
    } cases[] = {
        {"close, mixed case", "127.0.0.1", "piruniphone://Vacation/Web/CLOSE", false, true, std::nullopt},
        {"close with a query", "127.0.0.1", "piruniphone://vacation/web/close?x=1", true, false, std::nullopt},
        {"red packet", "pay.app.localhost", "velkotalk://redpackge?content=a%2Bb+c", false, true, "a+b c"},
        {"red packet, other page", "127.0.0.1", "velkotalk://redpackge?content=abc", false, false, std::nullopt},
        {"other spelling", "pay.app.localhost", "velkotalk://redpackage?content=abc", false, false, std::nullopt},
        {"close the red packet", "127.0.0.1", "velkotalk://closeredpackage", false, true, std::nullopt},
        {"chat scheme", "pay.app.localhost", "velkochat://redpackge?content=abc", true, false, std::nullopt},
        {"a page", "127.0.0.1", "http://example.com/x", true, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        redPackets_.clear();
        ZarvoWebView* browser = open(urlOnHost(c.pageHost, "/first"));
        ASSERT_TRUE(loaded(browser, "第一页"));
        // The return value says whether the engine may load the URL; the half second lets a close
        // finish.
        EXPECT_EQ(browser->shouldStartLoadWithRequest(QUrl(c.url)), c.loads);
        driver.advance(0.5);
        EXPECT_EQ(!onTop(browser), c.closes);
        if (c.redPacket) {
            ASSERT_EQ(redPackets_.size(), 1u);
            EXPECT_EQ(redPackets_[0], *c.redPacket);
        } else {
            EXPECT_TRUE(redPackets_.empty());
        }
        // Browsers that stayed open are popped so the next case starts from the root.
        if (onTop(browser)) home_nav_->popViewControllerAnimated(false);
        driver.settle();
    }
}

// The same hand-over through the engine: the page itself navigates.
TEST_F(ZarvoWebViewTest, APageOfTheRedPacketHostHandsOverThroughTheEngine) {
    ZarvoWebView* browser = open(urlOnHost("pay.app.localhost", "/first"));
    ASSERT_TRUE(loaded(browser, "第一页"));
    // Here the page navigates itself, so the URL goes through the engine's navigation check rather
    // than a direct call; %3D arrives decoded as =.
    browser->page()->runJavaScript("location.href = 'velkotalk://redpackge?content=eyJ1cmwiOiJ4In0%3D'");
    // On failure, the page's refused count and current URL show how far the navigation got.
    ASSERT_TRUE(waitUntil([&] { return !redPackets_.empty(); }, 5)) << browser->page()->refusedCount() << " " << browser->page()->url().toString().toStdString();
    EXPECT_EQ(redPackets_[0], "eyJ1cmwiOiJ4In0=");
    driver.advance(0.5);
    EXPECT_FALSE(onTop(browser));
}

}  // namespace
