// The red packet and collection cards: sizes by the screen, titles and
// footers from the payload, no menu, and the server's receipt.
#include "chat/cells/CellTestFixture.h"
#include "chat/cells/payment/AACollectionCell.h"
#include "chat/cells/payment/RedPackCell.h"
#include "im/manager/ImNotifications.h"
#include "im/payloads/RedPacketPayload.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ActivityIndicatorView.h"

#include "base/NotificationCenter.h"

#include <QLabel>

using namespace celltest;

namespace {

class PaymentRequest : public CellScreenTest {};

TEST_F(PaymentRequest, CardsAreSizedByTheScreen) {
    // The card width is 5/7 of the screen; on a screen 375 wide, c is about 267.86.
    const double c = toolkit::Screen::bounds().width() * 5 / 7;
    EXPECT_DOUBLE_EQ(PaymentRequestCell::redPackCellWidth(), c);
    const MessagePtr in = makeMessage(512, Message::kIncoming, Message::kReceived, RedPacketPayload::kText);
    const MessagePtr out = makeMessage(512, Message::kMine, Message::kSent, RedPacketPayload::kText);
    EXPECT_DOUBLE_EQ(RedPackCell::getCellHeightWihtMessage(*in, 1), c * 4 / 9);
    // The red packet row is c·4/9, and chat type 2 adds 25 for an incoming one (about 119.05
    // becomes 144.05 at 375 wide).
    EXPECT_DOUBLE_EQ(RedPackCell::getCellHeightWihtMessage(*in, 2), c * 4 / 9 + 25);
    // An own message gets no extra 25 in chat type 2.
    EXPECT_DOUBLE_EQ(RedPackCell::getCellHeightWihtMessage(*out, 2), c * 4 / 9);
    EXPECT_DOUBLE_EQ(AACollectionCell::getCellHeightWihtMessage(*in, 1), c * 4 / 10 + 5);
    // The collection row is c·4/10 + 5, and chat type 2 also adds 25 here: 5 becomes 30.
    EXPECT_DOUBLE_EQ(AACollectionCell::getCellHeightWihtMessage(*in, 2), c * 4 / 10 + 30);

    CellHostScreen* chat = showChat({out});
    auto* cell = chat->cellAt<RedPackCell>(0);
    const QRectF bubble = toolkit::frame(cell->backView());
    EXPECT_DOUBLE_EQ(bubble.width(), c);
    // The bubble is 10 lower than the row, and its left edge puts its right side 5 from the
    // table's edge.
    EXPECT_DOUBLE_EQ(bubble.height(), c * 4 / 9 - 10);
    EXPECT_DOUBLE_EQ(bubble.left(), toolkit::frame(chat->table()).width() - 5 - c);
    EXPECT_FALSE(cell->backView()->image().isNull());
    // menuActionTypeList is dereferenced, so it must exist and be empty: no menu on this card.
    EXPECT_TRUE(cell->backView()->menuActionTypeList()->empty());
}

TEST_F(PaymentRequest, TitleAndFooterComeFromThePayload) {
    const MessagePtr fallback = makeMessage(512, Message::kIncoming, Message::kReceived, RedPacketPayload::kText);
    const MessagePtr both = makeMessage(512, Message::kIncoming, Message::kReceived, RedPacketPayload::kText,
                                        R"({"typestr":"恭喜发财","type":"拼手气红包","url":"u"})");
    const MessagePtr collection = makeMessage(513, Message::kIncoming, Message::kReceived, "",
                                              R"({"typestr":"周五聚餐","type":"ignored","url":"u"})");
    CellHostScreen* chat = showChat({fallback, both, collection});
    auto* first = chat->cellAt<RedPackCell>(0);
    EXPECT_TRUE(first->titleLabel()->text().isEmpty());
    // Without an extra JSON part the title stays empty and the footer falls back to the fixed red
    // packet wording.
    EXPECT_EQ(first->statementLabel()->text(), QString::fromUtf8("pirun红包"));
    auto* second = chat->cellAt<RedPackCell>(1);
    EXPECT_EQ(second->titleLabel()->text(), QString::fromUtf8("恭喜发财"));
    EXPECT_EQ(second->statementLabel()->text(), QString::fromUtf8("拼手气红包"));
    auto* third = chat->cellAt<AACollectionCell>(2);
    EXPECT_EQ(third->titleLabel()->text(), QString::fromUtf8("周五聚餐"));
    // The collection keeps its own footer and ignores the payload's "type", unlike the red packet
    // above.
    EXPECT_EQ(third->statementLabel()->text(), QString::fromUtf8("pirun AA收款"));
    EXPECT_EQ(third->tipLabel()->text(), QString::fromUtf8("点击查看"));
}

TEST_F(PaymentRequest, TheReceiptOfItsOwnMessageEndsTheSpinner) {
    const MessagePtr m = makeMessage(512, Message::kMine, Message::kSending, RedPacketPayload::kText);
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<RedPackCell>(0);
    EXPECT_TRUE(cell->actIndView()->isAnimating());
    base::NotificationCenter::defaultCenter().post(ImNotifications::kXmppStreamDidSendMessage,
                                                   base::Value{{"messageId", "another"}});
    // A receipt for another message id leaves the spinner running.
    EXPECT_TRUE(cell->actIndView()->isAnimating());
    base::NotificationCenter::defaultCenter().post(ImNotifications::kXmppStreamDidSendMessage,
                                                   base::Value{{"messageId", m->messageId()}});
    EXPECT_EQ(m->messageState, Message::kSent);
    // Only the receipt naming this message's id marks it kSent and stops the spinner.
    EXPECT_FALSE(cell->actIndView()->isAnimating());
}

TEST_F(PaymentRequest, ReceivedAndSentSideBySide) {
    showChat({makeMessage(512, Message::kIncoming, Message::kReceived, RedPacketPayload::kText,
                          R"({"typestr":"恭喜发财，大吉大利","type":"拼手气红包","url":"u"})"),
              makeMessage(512, Message::kMine, Message::kSent, RedPacketPayload::kText,
                          R"({"typestr":"新年快乐","type":"普通红包","url":"u"})"),
              makeMessage(513, Message::kIncoming, Message::kReceived, "", R"({"typestr":"周五聚餐 AA","url":"u"})"),
              makeMessage(513, Message::kMine, Message::kSending, "", R"({"typestr":"团建门票","url":"u"})")});
    // Includes a kSending collection, so the picture also shows a card's spinner.
    savePng("cells_payment_request");
}

}  // namespace
