// The launch advert: the countdown on the project's clock, skipping allowed
// or refused, the image tap opening the advertised page, and a web advert
// that stops counting as soon as it leaves the advertised address.
#include "AppTestSupport.h"

#include "app/advert/AdvertisingVC.h"
#include "app/web/ZarvoWebPage.h"

#include "general/markup/AnimatedImageView.h"
#include "store/KX_NavConfigManager.h"
#include "toolkit/core/Frame.h"
#include "toolkit/screens/Window.h"

#include <QFile>
#include <QPushButton>
#include <QWebEngineView>

namespace {

using apptest::waitUntil;

class AdvertisingVCTest : public apptest::AppScreenTest {
protected:
    // Serves the image fixture plus two HTML pages whose titles the web tests wait on; the
    // "/content" page only links to "/landing", so its address differs from the advertised one.
    void SetUp() override {
        AppScreenTest::SetUp();
        QFile png(ZARVO_SOURCE_DIR "/tools/service/fixtures/advert.png");
        ASSERT_TRUE(png.open(QIODevice::ReadOnly));
        service_.setResponse("GET", "/launch.png", StandInResponse::bytes(png.readAll().toStdString(), "image/png"));
        service_.setResponse("GET", "/landing", apptest::htmlPage("活动", "<p>活动页</p>"));
        service_.setResponse("GET", "/content", apptest::htmlPage("广告", "<a id='go' href='/landing'>go</a>"));
    }

    // Every advert advertises "/landing"; only the kind, content address, seconds and skip rule
    // vary. The config update must succeed here, so the advert is already loaded before show()
    // builds the controller.
    void configure(int type, const std::string& content, int seconds, bool allowSkip) {
        base::Value ad = {{"adtype", type},       {"adcurl", content},       {"adurl", serviceUrl("/landing")},
                          {"adsec", seconds},     {"shown", true},           {"allowskip", allowSkip},
                          {"skiptips", "广告结束后可进入"}};
        service_.setResponse("GET", "/advert", StandInResponse::json(base::Value{{"version", 1}, {"ad", ad}}.dump()));
        KX_NavConfigManager::sharedInstance().setAdvertServiceUrl(serviceUrl("/advert"));
        ASSERT_TRUE(KX_NavConfigManager::sharedInstance().updateAdvertConfigWithCheck(true));
    }

    // Settling before returning lets the controller lay out and start its countdown, so the
    // caller's first button read sees the first title.
    AdvertisingVC* show() {
        toolkit::Window* window = app_->makeAdvertWindow();
        auto* advert = new AdvertisingVC;
        window->setRootViewController(advert);
        window->makeKeyAndVisible();
        driver.settle();
        return advert;
    }
    QString buttonTitle() { return driver.find<QPushButton>("loadingButton")->text(); }
};

// "adsec" is 0 here, yet the titles run from "5s 跳过" down, so zero seconds gives a five-second
// countdown. The button frame is x = 375 - 80 = 295, y = 20, 60 × 24. Four one-second advances
// reach "1s"; the fifth closes the window.
TEST_F(AdvertisingVCTest, ImageAdvertCountsDownFromFiveAndClosesItself) {
    configure(2, serviceUrl("/launch.png"), 0, true);
    AdvertisingVC* advert = show();
    ASSERT_TRUE(advert->adImageView());
    EXPECT_GE(advert->adImageView()->frameCount(), 1);
    EXPECT_TRUE(app_->advertWindow()->isStatusBarHidden());
    EXPECT_EQ(toolkit::frame(advert->loadingButton()), QRectF(375 - 80, 20, 60, 24));
    QStringList titles{buttonTitle()};
    for (int i = 0; i < 4; ++i) {
        driver.advance(1);
        titles << buttonTitle();
    }
    EXPECT_EQ(titles, (QStringList{"5s 跳过", "4s 跳过", "3s 跳过", "2s 跳过", "1s 跳过"}));
    qttest::ScreenDriver::savePng(app_->advertWindow(), "advert");
    EXPECT_TRUE(app_->advertWindow());
    driver.advance(1);
    EXPECT_FALSE(app_->advertWindow());
}

// With one second, a single advance closes the window. The second show checks that an allowed skip
// closes it at once on tap.
TEST_F(AdvertisingVCTest, OneSecondAdvertAndAllowedSkip) {
    configure(2, serviceUrl("/launch.png"), 1, true);
    show();
    driver.advance(1);
    EXPECT_FALSE(app_->advertWindow());

    show();
    ASSERT_TRUE(driver.tap("loadingButton"));
    EXPECT_FALSE(app_->advertWindow());
}

// Each refused skip shows the tip alert, and dismissing it leaves the countdown running: 10 s
// becomes "9s" after one advance.
TEST_F(AdvertisingVCTest, RefusedSkipShowsTheTipAndImageTapOpensTheAdvertisedPage) {
    configure(2, serviceUrl("/launch.png"), 10, false);
    AdvertisingVC* advert = show();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(driver.tap("loadingButton"));
        ASSERT_TRUE(driver.lastAlert());
        EXPECT_EQ(driver.lastAlert()->message, "广告结束后可进入");
        ASSERT_TRUE(driver.pressAlertButton("知道了"));
    }
    driver.advance(1);
    EXPECT_EQ(buttonTitle(), "9s 跳过");

    // Tapping the image stops the countdown and turns the button into a close mark at x = 375 - 44
    // = 331, 24 × 24. The window then stays open through 20 s until that button is tapped.
    ASSERT_TRUE(driver.tap("adImageView"));
    EXPECT_FALSE(advert->isCounting());
    EXPECT_EQ(buttonTitle(), "ㄨ");
    EXPECT_EQ(toolkit::frame(advert->loadingButton()), QRectF(375 - 44, 20, 24, 24));
    ASSERT_TRUE(advert->webView());
    ASSERT_TRUE(waitUntil([&] { return advert->webView()->title() == "活动"; }));
    driver.advance(20);
    EXPECT_TRUE(app_->advertWindow());  // no more counting
    ASSERT_TRUE(driver.tap("loadingButton"));
    EXPECT_FALSE(app_->advertWindow());
}

// Once the loaded page is not the advertised "/landing", counting stops.
TEST_F(AdvertisingVCTest, WebAdvertStopsCountingWhenItLeavesTheAdvertisedAddress) {
    configure(1, serviceUrl("/content"), 3, false);
    AdvertisingVC* advert = show();
    ASSERT_TRUE(advert->webView());
    ASSERT_TRUE(waitUntil([&] { return advert->webView()->title() == "广告"; }));
    EXPECT_FALSE(advert->isCounting());

    // Showing the advertised address itself keeps counting.
    configure(1, serviceUrl("/landing"), 3, false);
    // The previous advert window is released first, so show() builds a new controller.
    app_->releaseAdvertWindow();
    advert = show();
    ASSERT_TRUE(waitUntil([&] { return advert->webView()->title() == "活动"; }));
    EXPECT_TRUE(advert->isCounting());
    // Three seconds of counting on the advertised page close the window.
    driver.advance(3);
    EXPECT_FALSE(app_->advertWindow());
}

// Kind 7 is neither the web kind (1) nor the image kind (2), so only the countdown button appears.
TEST_F(AdvertisingVCTest, UnknownKindShowsOnlyTheButton) {
    configure(7, "", 2, true);
    AdvertisingVC* advert = show();
    EXPECT_FALSE(advert->webView());
    EXPECT_FALSE(advert->adImageView());
    EXPECT_EQ(buttonTitle(), "2s 跳过");
}

}  // namespace
