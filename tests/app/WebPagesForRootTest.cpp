// Web pages and the root user: the engine's sandbox is never switched off
// by the program itself, so without the switch root gets no web view and no
// web profile, and every screen that shows pages says why in their place.
#include "AppTestSupport.h"

#include "app/login/AgreementViewController.h"
#include "app/login/WebLoginVC.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/web/WebEngine.h"
#include "app/web/ZarvoWebView.h"

#include "toolkit/screens/Window.h"

#include <QLabel>
#include <QWebEngineView>

namespace {

TEST(WebEngineForRoot, OnlyAnExplicitSwitchLetsRootShowPages) {
    struct Case {
        const char* name;
        bool root;
        const char* disableSandbox;
        const char* chromiumFlags;
        bool available;
    };
    const Case cases[] = {
        {"another user", false, "", "", true},
        {"root without the switch", true, "", "", false},
        {"root with the sandbox switched off", true, "1", "", true},
        {"root with the switch at 0", true, "0", "", false},
        {"root with the engine's flag", true, "", "--disable-gpu --no-sandbox", true},
        {"root with another flag", true, "", "--no-sandboxes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WebEngine::availableFor(c.root, c.disableSandbox, c.chromiumFlags), c.available);
    }
}

class WebPagesForRootTest : public apptest::AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        WebEngine::setAvailableForTesting(false);
    }
    void TearDown() override {
        WebEngine::setAvailableForTesting(std::nullopt);
        AppScreenTest::TearDown();
    }
    // The screen shows the notice over its whole content and holds no web view.
    void expectNotice(toolkit::ViewController* screen) {
        auto* notice = driver.find<QLabel>("webPagesUnavailable");
        ASSERT_TRUE(notice);
        EXPECT_TRUE(driver.isShown(notice));
        EXPECT_EQ(notice->text(), WebEngine::unavailableText());
        EXPECT_GE(notice->height(), screen->height() / 2);
        EXPECT_TRUE(screen->findChildren<QWebEngineView*>().isEmpty());
    }
};

TEST_F(WebPagesForRootTest, TheWebLoginSaysWhyItShowsNoPage) {
    auto* screen = new WebLoginVC;
    window()->setRootViewController(screen);
    driver.settle();
    EXPECT_FALSE(screen->webView());
    expectNotice(screen);
    qttest::ScreenDriver::savePng(window(), "web_pages_for_root_login");
}

TEST_F(WebPagesForRootTest, TheBrowserAndTheLicencePageSayWhyToo) {
    auto* browser = new ZarvoWebView;
    browser->setUrl(serviceUrl("/page"));
    window()->setRootViewController(new ZarvoNavController(browser));
    driver.settle();
    EXPECT_FALSE(browser->webView());
    expectNotice(browser);
    qttest::ScreenDriver::savePng(window(), "web_pages_for_root_browser");

    auto* licence = new AgreementViewController;
    window()->setRootViewController(new ZarvoNavController(licence));
    driver.settle();
    EXPECT_FALSE(licence->webView());
    expectNotice(licence);
}

}  // namespace
