// The product card and the note cell: the card across the chat, the price
// in runs, the badge, the tap that opens the detail page, and the note's
// height.
#include "chat/cells/CellTestFixture.h"
#include "chat/cells/TestPictures.h"
#include "chat/cells/card/KX_ProductInfoCell.h"
#include "chat/cells/card/KX_ProductNoteCell.h"
#include "general/controls/MoskAutoImageView.h"
#include "general/markup/CTLabel.h"
#include "im/payloads/PayloadJson.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/screens/NavigationController.h"

#include <QLabel>

#include <ostream>

using namespace celltest;

namespace {

struct PriceCase {
    const char* name;
    const char* price;
    const char* whole;
    // The text expected in the fourth span, after the whole part; with nullptr only three spans
    // are expected.
    const char* rest;  // nullptr: no fourth run
};

void PrintTo(const PriceCase& c, std::ostream* os) { *os << c.name; }

class ProductPrice : public ::testing::TestWithParam<PriceCase> {};

TEST_P(ProductPrice, ThePriceIsYenTheWholeNumberABlankAndTheRest) {
    const PriceCase& c = GetParam();
    const QString html = KX_ProductInfoCell::priceHtml(c.price);
    // Without a rest there are three spans; with one there are four.
    EXPECT_EQ(html.count("<span"), c.rest ? 4 : 3);
    EXPECT_TRUE(html.contains(QStringLiteral(">%1</span>").arg(c.whole)));
    // The rest must be the last span of the markup.
    if (c.rest) EXPECT_TRUE(html.endsWith(QStringLiteral(">%1</span>").arg(QString::fromUtf8(c.rest))));
}

INSTANTIATE_TEST_SUITE_P(Prices, ProductPrice,
                         ::testing::Values(PriceCase{"Whole", "99", "99", nullptr},
                                           PriceCase{"WithCents", "128.50", "128", ".50"},
                                           PriceCase{"OneMoreCharacter", "99元", "99", "元"},
                                           PriceCase{"NoNumber", "面议", "0", "议"}),
                         [](const ::testing::TestParamInfo<PriceCase>& info) { return std::string(info.param.name); });

class ProductCards : public CellScreenTest {
protected:
    // Builds a card outside any chat: the product data is set before the message, and refreshUI
    // then lays it out; the caller owns the returned cell.
    KX_ProductInfoCell* card(const base::Value& data, int32_t direction) {
        auto* cell = new KX_ProductInfoCell("Cell 4096");
        cell->setProduct(data);
        cell->setMessage(makeMessage(4096, direction, Message::kReceived, "x"));
        cell->refreshUI();
        return cell;
    }
};

TEST_F(ProductCards, TheCardSpansTheChatWithItsBadge) {
    // The card row has a fixed height of 130, whatever its product.
    EXPECT_EQ(KX_ProductInfoCell::getCellHeight(), 130);
    std::unique_ptr<KX_ProductInfoCell> cell(card({{"title", "三亚五日游"}, {"tag", nullptr}, {"price", "2999"},
                                                   {"type", "跟团游"}, {"touchDtlUrl", ""}},
                                                  Message::kMine));
    // The card spans the screen less 10 on each side.
    EXPECT_EQ(toolkit::frame(cell->bgContentView()).width(), toolkit::Screen::bounds().width() - 20);
    // A null "tag" leaves the subtitle empty.
    EXPECT_TRUE(cell->subTitleLabel()->text().isEmpty());
    const QRectF badge = toolkit::frame(cell->typeLabel());
    EXPECT_EQ(badge.topLeft(), QPointF(0, 0));
    EXPECT_EQ(badge.height(), 16);
    // The badge width is its text's advance plus 10 (5 each side), within 2 for font rounding.
    EXPECT_NEAR(badge.width(), cell->typeLabel()->fontMetrics().horizontalAdvance(QString::fromUtf8("跟团游")) + 10, 2);
    // No detail address: a tap does nothing.
    cell->onClick();
}

TEST_F(ProductCards, ATapOpensTheDetailPage) {
    const std::string page = service_.url("/product/1");
    CellHostScreen* chat = showChat({makeMessage(1, Message::kIncoming, Message::kReceived, "hi")});
    auto* cell = card({{"title", "t"}, {"price", "1"}, {"type", "x"}, {"touchDtlUrl", page}}, Message::kIncoming);
    // Parenting to the chat and setting the owner gives onClick a navigation controller to push
    // the detail page onto.
    cell->setParent(chat->view());
    cell->setOwner(chat);
    cell->onClick();
    driver.advance(1);
    // The detail page shows up as a ZarvoWebView on top of the chat's navigation stack.
    EXPECT_EQ(chat->navigationController()->topViewController()->metaObject()->className(), QString("ZarvoWebView"));
}

TEST_F(ProductCards, TheNoteIsThirtyHigherThanItsText) {
    const std::string body = R"({"url":"http://127.0.0.1/products/2024/spring-collection-overview.html"})";
    const MessagePtr m = makeMessage(-11, Message::kIncoming, Message::kReceived, body);
    const QSizeF text = KX_ProductNoteCell::textSize(body);
    // The note row is its text height plus 30.
    EXPECT_EQ(KX_ProductNoteCell::getCellHeightWithContent(body), text.height() + 30);
    KX_ProductNoteCell cell("Cell -11");
    cell.setMessage(m);
    cell.refreshUI();
    // The bubble starts at (5, 0) and pads the text by 10 on each side, hence the +20 in both
    // directions.
    EXPECT_EQ(toolkit::frame(cell.noteBubble()), QRectF(5, 0, text.width() + 20, text.height() + 20));
    // The title sits at (10, 10), inside that padding, at exactly the text's size.
    EXPECT_EQ(toolkit::frame(cell.titleLabel()), QRectF(QPointF(10, 10), text));
}

TEST_F(ProductCards, ReceivedAndSentSideBySide) {
    const std::string image = serveFile("products/hotel.jpg", picture("JPEG", QSize(180, 180), QColor(0xE6, 0x7E, 0x22)));
    const base::Value product = {{"data",
                                  {{"imageUrl", image}, {"title", "春节专享北京奢华五星酒店套餐！多套餐任选"},
                                   {"tag", "含双早 · 免费取消"}, {"price", "1288.50"}, {"type", "酒店"},
                                   {"touchDtlUrl", service_.url("/product/1")}}}};
    const std::string json = PayloadJson::write(product);
    CellHostScreen* chat = showChat({makeMessage(1, Message::kIncoming, Message::kReceived, "您好，这款套餐还有名额吗？"),
                                     makeMessage(4096, Message::kMine, Message::kSent, "x", json),
                                     makeMessage(1, Message::kIncoming, Message::kReceived, "好的，我看看"),
                                     makeMessage(4096, Message::kIncoming, Message::kReceived, json)});
    // The header image loads from the local service asynchronously, so the test waits until row 1
    // shows it at 180 by 180.
    ASSERT_TRUE(waitUntil([&] {
        auto* cell = chat->cellAt<KX_ProductInfoCell>(1);
        return cell && cell->headerImageView()->image().size() == QSize(180, 180);
    }));
    // The note is not a table row here, so it is placed by hand 10 below the last row and laid out
    // before the picture is taken.
    auto* note = new KX_ProductNoteCell("Cell -11");
    note->setMessage(makeMessage(-11, Message::kMine, Message::kSent, R"({"url":"http://127.0.0.1/p/1288"})"));
    note->setParent(chat->table()->viewport());
    const QRectF last = chat->table()->rectForRowAtIndexPath(toolkit::IndexPath{0, 3});
    toolkit::setFrame(note, QRectF(0, last.bottom() + 10, toolkit::frame(chat->table()).width(), 60));
    note->refreshUI();
    note->show();
    savePng("cells_product");
}

}  // namespace
