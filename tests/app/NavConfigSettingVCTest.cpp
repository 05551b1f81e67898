// The server setting and the agreement page: a new navigation address kept
// only when the service answers, the hidden environment switch, the switch
// for unencrypted logins, and the bundled licence page.
#include "AppTestSupport.h"

#include "app/login/AgreementViewController.h"
#include "app/login/NavConfigSettingVC.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/platform/AppSettings.h"

#include "store/KX_NavConfigManager.h"
#include "xmpp/facade/XmppImManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "general/controls/ProgressHUD.h"
#include "toolkit/input/TextField.h"
#include "toolkit/screens/Window.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QWebEngineView>

namespace {

using apptest::waitUntil;

class NavConfigSettingVCTest : public apptest::AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        // "/nav" answers with domain "zarvo.local" and "/nav2" with "two.local", so a test can
        // tell which address was loaded last.
        service_.setResponse("GET", "/nav", StandInResponse::json(R"({"version":1,"baseaddess":{"domain":"zarvo.local","pubkey":"pub_key_chat_release"}})"));
        service_.setResponse("GET", "/advert", StandInResponse::json(R"({"version":1})"));
        KX_NavConfigManager::sharedInstance().setAdvertServiceUrl(serviceUrl("/advert"));
        setNavUrl(serviceUrl("/nav"));
        root_ = new ZarvoViewController;
        window()->setRootViewController(root_);
        driver.settle();
    }

    static void setNavUrl(const std::string& url) {
        // The address lives in the user cache under kNavUrlKey, which storedNavUrl reads back to
        // check what was kept.
        ZarvoUserCacheManager::shareInstance().setAppObject(url, KX_NavConfigManager::kNavUrlKey);
    }
    static std::string storedNavUrl() {
        return ZarvoUserCacheManager::shareInstance().appObjectForKey(KX_NavConfigManager::kNavUrlKey).get<std::string>();
    }

    NavConfigSettingVC* present() {
        auto* setting = new NavConfigSettingVC;
        // The setting screen is wrapped in a navigation controller and presented without
        // animation.
        root_->presentViewController(new ZarvoNavController(setting), false);
        driver.settle();
        return setting;
    }
    bool presented() { return root_->presentedViewController() != nullptr; }
    // Lets a dismissal slide out on the clock, then looks.
    bool dismissed() {
        driver.advance(0.1);
        return !presented();
    }
    void typeAddress(NavConfigSettingVC* setting, const std::string& address) {
        setting->addressField()->setText(QString::fromStdString(address));
    }
    // Taps on the screen's view, with Alt standing for a second finger.
    void tapView(NavConfigSettingVC* setting, int taps, bool twoFingers) {
        for (int i = 0; i < taps; ++i) {
            // Every tap lands on the same point; 0.1 passes after each and 0.5 after the series so
            // the gesture is recognised before the caller checks.
            QTest::mouseClick(setting->view(), Qt::LeftButton, twoFingers ? Qt::AltModifier : Qt::NoModifier,
                              QPoint(180, 400));
            driver.advance(0.1);
        }
        driver.advance(0.5);
    }

    ZarvoViewController* root_ = nullptr;
};

TEST_F(NavConfigSettingVCTest, ShowsTheStoredAddressAndRefusesAnEmptyOne) {
    NavConfigSettingVC* setting = present();
    EXPECT_EQ(setting->addressField()->text().toStdString(), serviceUrl("/nav"));
    EXPECT_EQ(driver.visibleTexts().contains("导航服务器地址"), false);  // rich text: read the label
    EXPECT_TRUE(setting->headingLabel()->text().contains("导航服务器地址"));
    EXPECT_FALSE(setting->headingLabel()->text().contains("测试环境"));
    typeAddress(setting, "");
    ASSERT_TRUE(driver.tap("saveButton"));
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->message, "请输入有效的Nav地址!");
    // An empty address is refused before any fetch: no progress HUD appears and the stored address
    // is unchanged.
    EXPECT_FALSE(ProgressHUD::HUDForView(setting->view()));
    EXPECT_EQ(storedNavUrl(), serviceUrl("/nav"));
}

TEST_F(NavConfigSettingVCTest, AnAnsweringAddressIsKeptAndCloses) {
    service_.setResponse("GET", "/nav2", StandInResponse::json(R"({"version":1,"baseaddess":{"domain":"two.local","pubkey":"pub_key_chat_release"}})"));
    NavConfigSettingVC* setting = present();
    typeAddress(setting, serviceUrl("/nav2"));
    ASSERT_TRUE(driver.tap("saveButton"));
    // The HUD is up while the new address is fetched; once the screen closes, the stored address
    // and the domain come from "/nav2".
    EXPECT_TRUE(ProgressHUD::HUDForView(setting->view()));
    ASSERT_TRUE(waitUntil([&] { return dismissed(); }));
    EXPECT_EQ(storedNavUrl(), serviceUrl("/nav2"));
    EXPECT_EQ(KX_NavConfigManager::sharedInstance().domain(), "two.local");

    // The unchanged address is fetched again, forced.
    const size_t before = service_.requestCount("/nav2");
    present();
    ASSERT_TRUE(driver.tap("saveButton"));
    ASSERT_TRUE(waitUntil([&] { return dismissed(); }));
    EXPECT_EQ(service_.requestCount("/nav2"), before + 1);
}

TEST_F(NavConfigSettingVCTest, AnAddressThatDoesNotAnswerIsPutBack) {
    NavConfigSettingVC* setting = present();
    // Nothing answers on port 1, so the fetch fails: the screen stays, the field shows the stored
    // address again and the HUD is gone after one second.
    typeAddress(setting, "http://127.0.0.1:1/nav");
    ASSERT_TRUE(driver.tap("saveButton"));
    ASSERT_TRUE(waitUntil([&] { return driver.lastAlert() && driver.lastAlert()->isOpen(); }));
    EXPECT_EQ(driver.lastAlert()->message, "设置的Nav地址无效!");
    EXPECT_TRUE(presented());
    EXPECT_EQ(setting->addressField()->text().toStdString(), serviceUrl("/nav"));
    EXPECT_EQ(storedNavUrl(), serviceUrl("/nav"));
    driver.advance(1);
    EXPECT_FALSE(ProgressHUD::HUDForView(setting->view()));
}

TEST_F(NavConfigSettingVCTest, HiddenGestureSwitchesTheEnvironmentEvenWhenTheAddressFails) {
    NavConfigSettingVC* setting = present();
    // Three one-finger taps and two two-finger taps open nothing; three two-finger taps ask to
    // switch.
    tapView(setting, 3, false);
    tapView(setting, 2, true);
    EXPECT_TRUE(driver.openAlerts().empty());

    tapView(setting, 3, true);
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->message, "是否要切换到测试环境？");
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    EXPECT_FALSE(KX_NavConfigManager::sharedInstance().debug());

    typeAddress(setting, "http://127.0.0.1:1/nav");
    tapView(setting, 3, true);
    // Confirming switches to debug even though the typed address then fails and the stored one is
    // kept.
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    ASSERT_TRUE(waitUntil([&] { return driver.lastAlert() && driver.lastAlert()->message == "设置的Nav地址无效!"; }));
    EXPECT_TRUE(KX_NavConfigManager::sharedInstance().debug());
    EXPECT_EQ(storedNavUrl(), serviceUrl("/nav"));
    // The debug flag is kept in the user cache, so it is reset here for the tests that follow.
    ZarvoUserCacheManager::shareInstance().setAppObject(0, KX_NavConfigManager::kDebugKey);
}

TEST_F(NavConfigSettingVCTest, UnencryptedLoginSwitchIsKeptBySavingOnly) {
    NavConfigSettingVC* setting = present();
    EXPECT_FALSE(setting->unencryptedSwitch()->isChecked());
    setting->unencryptedSwitch()->setChecked(true);
    // Cancelling drops the ticked switch; only saving stores it, both in AppSettings and in the
    // XMPP manager, and it shows ticked on the next visit.
    ASSERT_TRUE(driver.tap("cancelButton"));
    driver.advance(0.5);
    EXPECT_FALSE(AppSettings::allowUnencryptedLogin());

    setting = present();
    setting->unencryptedSwitch()->setChecked(true);
    ASSERT_TRUE(driver.tap("saveButton"));
    ASSERT_TRUE(waitUntil([&] { return dismissed(); }));
    EXPECT_TRUE(AppSettings::allowUnencryptedLogin());
    EXPECT_TRUE(XmppImManager::sharedInstance()->allowUnencryptedLogin());
    EXPECT_TRUE(present()->unencryptedSwitch()->isChecked());
    // Resets the manager's flag, which outlives this test.
    XmppImManager::sharedInstance()->setAllowUnencryptedLogin(false);
}

TEST_F(NavConfigSettingVCTest, AgreementPageShowsTheBundledLicenceAndCloses) {
    auto* agreement = new AgreementViewController;
    root_->presentViewController(new ZarvoNavController(agreement), false);
    driver.settle();
    EXPECT_EQ(agreement->title(), "ZARVO软件使用许可协议");
    // The controller's title is set at once, while the web view's title only matches once the
    // bundled page has loaded.
    ASSERT_TRUE(waitUntil([&] { return agreement->webView()->title() == "ZARVO软件使用许可协议"; }));
    ASSERT_TRUE(driver.tap("closeButton"));
    driver.advance(0.5);
    EXPECT_FALSE(presented());
}

}  // namespace
