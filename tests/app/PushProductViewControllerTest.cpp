// The product card sender against the stand-in's product look-up: the exact
// id on the wire, one row at most, failures keeping the row, and the card
// handed to the chat with every field of the product.
#include "AppTestSupport.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/navigation/ZarvoViewController.h"
#include "app/platform/AppSettings.h"
#include "app/product/PushProductViewController.h"

#include "general/controls/ProgressHUD.h"
#include "toolkit/input/TextField.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/Window.h"

#include <QLabel>

namespace {

using apptest::waitUntil;

// Stands in for the chat: records each card's info and url as sent.
struct Chat : PushProductViewControllerDelegate {
    std::vector<std::pair<std::string, std::string>> sent;
    void sendProductInfoStr(const std::string& info, const std::string& url) override { sent.emplace_back(info, url); }
};

// The product has an empty image URL and a null tag; its touchDtlUrl becomes the card's link.
const char* kProduct =
    R"({"imageUrl":"","type":"酒店","title":"海景大床房","tag":null,"price":"¥699","marketPrice":"¥899",)"
    R"("supplier":{"shopName":"海边酒店"},"touchDtlUrl":"https://m.zarvo.com/p/42","stock":7})";

class PushProductViewControllerTest : public apptest::AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        AppSettings::setString(AppSettings::kProductServiceRootKey, serviceUrl());
        AppSettings::setString(AppSettings::kProductLineKey, "hotel");
        reply(std::string(R"({"ret":true,"data":)") + kProduct + "}");
        // The screen is pushed over a base controller, so closing it leaves exactly one controller
        // on the stack.
        nav_ = new ZarvoNavController(new ZarvoViewController);
        window()->setRootViewController(nav_);
        screen_ = new PushProductViewController;
        nav_->pushViewController(screen_, false);
        driver.settle();
    }
    void reply(const std::string& body, int status = 200) {
        service_.setResponse("POST", "/api/pdt/productDtl.velko", StandInResponse::json(body, status));
    }
    void lookUp(const std::string& id) {
        const size_t before = service_.requestCount("/api/pdt/productDtl.velko");
        driver.find<toolkit::TextField>("productIdField")->setText(QString::fromStdString(id));
        ASSERT_TRUE(driver.tap("productSearchButton"));
        ASSERT_TRUE(waitUntil([&] { return service_.requestCount("/api/pdt/productDtl.velko") > before; }));
        ASSERT_TRUE(waitUntil([&] {
            driver.advance(0.2);
            auto* hud = screen_->view()->findChild<ProgressHUD*>();
            return hud && !hud->isVisible();
        }));
    }

    ZarvoNavController* nav_ = nullptr;
    PushProductViewController* screen_ = nullptr;
    Chat chat_;
};

TEST_F(PushProductViewControllerTest, AnEmptyIdIsRefusedWithoutARequest) {
    ASSERT_TRUE(driver.tap("productSearchButton"));
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->message, "产品Id不能为空！");
    EXPECT_EQ(driver.lastAlert()->buttons, QStringList{"好的"});
    // The empty id is refused on the screen, with no request made.
    EXPECT_EQ(service_.requestCount("/api/pdt/productDtl.velko"), 0u);
}

TEST_F(PushProductViewControllerTest, TheIdReachesTheServiceAsTypedAndOneProductIsShown) {
    lookUp("A 1&b=2");
    const auto request = service_.requests("/api/pdt/productDtl.velko").back();
    // "A 1&b=2" comes back whole as pdtId, so the space and "&" were escaped rather than splitting
    // the query.
    EXPECT_EQ(request.queryValue("pdtId"), "A 1&b=2");
    EXPECT_EQ(request.queryValue("line"), "hotel");
    EXPECT_EQ(request.header("Content-type"), "application/x-www-form-urlencoded;");
    ASSERT_EQ(screen_->dataSource().size(), 1u);
    EXPECT_EQ(driver.find<QLabel>("productTitle")->text(), "海景大床房");
    EXPECT_EQ(driver.find<QLabel>("productTag")->text(), "");  // null shows nothing
    EXPECT_EQ(driver.find<QLabel>("productShop")->text(), "海边酒店");
    qttest::ScreenDriver::savePng(window(), "product-card");
    EXPECT_TRUE(driver.clippedTexts().isEmpty()) << driver.clippedTexts().join("\n").toStdString();
    // Before its picture arrives the card shows a placeholder, not a blank.
    const QImage picture = driver.find("productImage")->grab().toImage();
    // The centre pixel must differ from the corner, which a blank image would not.
    EXPECT_NE(picture.pixelColor(picture.width() / 2, picture.height() / 2),
              picture.pixelColor(4, 4));
    // The shop's name draws in white on the picture's band.
    const QLabel* shop = driver.find<QLabel>("productShop");
    EXPECT_EQ(shop->palette().color(shop->foregroundRole()), Qt::white);

    // A failure keeps the row; another product replaces it.
    reply(R"({"ret":false})");
    lookUp("B");
    reply("not json", 500);
    lookUp("B");
    EXPECT_EQ(driver.find<QLabel>("productTitle")->text(), "海景大床房");
    reply(R"({"ret":true,"data":{"title":"双床房","touchDtlUrl":"u2"}})");
    lookUp("C");
    // A successful look-up replaces the row: still one row, now with the new title.
    ASSERT_EQ(screen_->dataSource().size(), 1u);
    EXPECT_EQ(driver.find<QLabel>("productTitle")->text(), "双床房");
}

TEST_F(PushProductViewControllerTest, SendingHandsTheWholeProductToTheChatAndCloses) {
    screen_->setDelegate(&chat_);
    lookUp("42");
    ASSERT_TRUE(driver.tap("productSendButton"));
    driver.advance(0.5);
    ASSERT_EQ(chat_.sent.size(), 1u);
    // Compared as parsed JSON, so key order does not matter; the info is kProduct wrapped under
    // "data".
    EXPECT_EQ(base::Value::parse(chat_.sent[0].first), base::Value::parse(std::string(R"({"data":)") + kProduct + "}"));
    // The url is the product's touchDtlUrl wrapped in an [obj type="url" …] tag.
    EXPECT_EQ(chat_.sent[0].second, R"([obj type="url" value="https://m.zarvo.com/p/42"])");
    EXPECT_EQ(nav_->viewControllers().size(), 1);
}

TEST_F(PushProductViewControllerTest, WithoutAChatSendingOnlyCloses) {
    lookUp("42");
    ASSERT_TRUE(driver.tap("productSendButton"));
    driver.advance(0.5);
    // With no delegate set, sending still pops back to the base controller.
    EXPECT_EQ(nav_->viewControllers().size(), 1);
}

}  // namespace
