// The notice cells: the time pill and the withdrawn notice, the window
// shake, and the centred notice with links.
#include "chat/cells/CellTestFixture.h"
#include "chat/cells/common/SenderHeader.h"
#include "chat/cells/notice/ChatNotifyInfoCell.h"
#include "chat/cells/notice/ShockMsgCell.h"
#include "chat/cells/notice/SingleChatTimestampCell.h"
#include "general/categories/NSDateCategory.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>

using namespace celltest;

namespace {

// Adds nothing to CellScreenTest; every test here builds its messages with makeMessage and shows
// them through showChat on that base.
class NoticeCells : public CellScreenTest {};

TEST_F(NoticeCells, TimeRowsAreTwentyFiveHighWithACentredPill) {
    const MessagePtr time = makeMessage(101, Message::kIncoming, Message::kReceived, "");
    // The row height is 25 in each of the three chat types tried, so the time row does not grow
    // when a chat type adds sender names.
    for (int32_t chatType : {1, 2, 3}) EXPECT_EQ(SingleChatTimestampCell::getCellHeightWihtMessage(*time, chatType), 25);
    CellHostScreen* chat = showChat({time});
    auto* cell = chat->cellAt<SingleChatTimestampCell>(0);
    // The expected text comes from the same NSDateCategory formatter at 1700000000, so this checks
    // that the label shows the formatter's output for the message's time rather than any fixed
    // wording.
    EXPECT_EQ(cell->timeLabel()->text(), QString::fromStdString(NSDateCategory::formattedDateDescription(1700000000)));
    const QRectF pill = toolkit::frame(cell->timeButton());
    // Centred exactly on the table, not the screen: the pill's centre must equal half the table's
    // width.
    EXPECT_DOUBLE_EQ(pill.center().x(), toolkit::frame(chat->table()).width() / 2);
    EXPECT_EQ(pill.top(), 3);
    // With its top at 3 and a height of 20, the pill ends at 23 in the 25-high row, leaving 2
    // below it.
    EXPECT_EQ(pill.height(), 20);
}

TEST_F(NoticeCells, AWithdrawnMessageNamesItsSender) {
    storeUsers({{"bob", "鲍勃", "销售部"}});
    const MessagePtr known = makeMessage(-1, Message::kIncoming, Message::kReceived, "x");
    const MessagePtr foreign = makeMessage(-1, Message::kIncoming, Message::kReceived, "x");
    foreign->from = "carol@other.example";
    const MessagePtr nameless = makeMessage(-1, Message::kIncoming, Message::kReceived, "x");
    nameless->from = "dave@localhost";
    // The default sender of makeMessage maps to the stored user bob, so the notice uses the stored
    // name 鲍勃 instead of an address.
    EXPECT_EQ(SingleChatTimestampCell::textFor(*known), "鲍勃撤回了该条消息");
    EXPECT_EQ(SingleChatTimestampCell::textFor(*foreign), "carol@other.example撤回了该条消息");
    // As the three cases show, an address at localhost loses its domain, while one at another
    // domain is shown whole.
    EXPECT_EQ(SingleChatTimestampCell::textFor(*nameless), "dave撤回了该条消息");
}

TEST_F(NoticeCells, ALongPillGrowsWithItsTextAndStaysCentred) {
    const MessagePtr m = makeMessage(-1, Message::kIncoming, Message::kReceived, "x");
    // An address elsewhere is kept whole, so this long sender makes a pill text wide enough to
    // pass 250.
    m->from = "a.very.long.sender.name.for.the.pill@elsewhere.example";
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<SingleChatTimestampCell>(0);
    const QRectF pill = toolkit::frame(cell->timeButton());
    EXPECT_GT(pill.width(), 250);
    EXPECT_DOUBLE_EQ(pill.center().x(), toolkit::frame(chat->table()).width() / 2);
    // The pill must be at least as wide as the label's preferred width, so the long text is not
    // clipped.
    EXPECT_GE(pill.width(), cell->timeLabel()->sizeHint().width());
}

TEST_F(NoticeCells, AWindowShakeHasNoSendStateAndGroupSendersKeepTheirColour) {
    const MessagePtr sent = makeMessage(10, Message::kMine, Message::kSending, "您发送了一个窗口抖动。");
    // A shake row is 60 high in chat type 1 and 80 in chat type 2, 20 more for the sender's name.
    EXPECT_EQ(ShockMsgCell::getCellHeightWihtMessage(*sent, 1), 60);
    EXPECT_EQ(ShockMsgCell::getCellHeightWihtMessage(*sent, 2), 80);
    CellHostScreen* chat = showChat({sent});
    auto* cell = chat->cellAt<ShockMsgCell>(0);
    const double width = toolkit::frame(chat->table()).width();
    // The own bubble is right-aligned with a 5 margin: x is width − 125, which is width − 5 − 120.
    EXPECT_EQ(toolkit::frame(cell->backView()), QRectF(width - 125, 5, 120, 40));
    // The message is still kSending, yet the spinner stays hidden.
    EXPECT_FALSE(cell->actIndView()->isVisible());
    EXPECT_EQ(cell->titleLabel()->text(), QString::fromUtf8("窗口抖动"));
    // Unlike a text bubble, the shake bubble offers no long-press menu.
    EXPECT_FALSE(cell->backView()->canShowMenu());

    const MessagePtr a = makeMessage(10, Message::kIncoming, Message::kReceived, "x");
    a->nickName = "alice.w";
    const MessagePtr b = makeMessage(10, Message::kIncoming, Message::kReceived, "x");
    b->nickName = "bob.l";
    CellHostScreen* group = showChat({a, b}, 2);
    auto* first = group->cellAt<ShockMsgCell>(0);
    auto* second = group->cellAt<ShockMsgCell>(1);
    // In chat type 2 the incoming bubble sits at y 30, below the 20-high name label that ends at
    // 25, and at x 65, to the right of the 50-wide head that ends at 55.
    EXPECT_EQ(toolkit::frame(first->backView()), QRectF(65, 30, 120, 40));
    EXPECT_EQ(toolkit::frame(first->nameLabel()), QRectF(60, 5, 100, 20));
    EXPECT_EQ(toolkit::frame(first->HeadView()), QRectF(5, 5, 50, 50));
    const QColor colourA = first->nameLabel()->palette().color(QPalette::WindowText);
    EXPECT_EQ(colourA, SenderHeader::colorOfName("alice.w"));
    // The colour comes from SenderHeader::colorOfName on the nickname, so the NE check only holds
    // because these two nicknames map to different colours.
    EXPECT_NE(colourA, second->nameLabel()->palette().color(QPalette::WindowText));
}

TEST_F(NoticeCells, TheCentredNoticeOpensOnlyLinksWithAScheme) {
    const MessagePtr empty = makeMessage(15, Message::kIncoming, Message::kReceived, "");
    const MessagePtr m = makeMessage(15, Message::kIncoming, Message::kReceived, "该会话已转移成功。");
    const TextCellCachePtr layout = ChatNotifyInfoCell::getCellCacheByMessage(*m);
    EXPECT_EQ(layout->textSize, layout->CellSize);
    // The notice's cell size equals its text size, and chat type 2 adds 20 to it for the row.
    EXPECT_EQ(ChatNotifyInfoCell::getCellHeightWihtMessage(*m, 2), layout->CellSize.height() + 20);

    auto* cell = new ChatNotifyInfoCell("Cell 15");
    cell->setFrameWidth(375);
    cell->setMessage(empty);
    cell->refreshUI();
    // With an empty text the background is 10 by 10 and centred in the 375-wide frame: 375 / 2 − 5
    // = 182.5, at y 5.
    EXPECT_EQ(toolkit::frame(cell->backgroundView()), QRectF(182.5, 5, 10, 10));
    LinkResult bare;
    bare.url = QUrl("www.example.com");
    LinkResult full;
    full.url = QUrl("https://www.example.com/a");
    EXPECT_EQ(cell->attributedLabelShouldFollowLink(*cell->label(), bare), false);
    EXPECT_EQ(cell->attributedLabelShouldFollowLink(*cell->label(), full), true);
    // The cell was made with new and never given a parent, so the test deletes it itself.
    delete cell;
}

TEST_F(NoticeCells, ReceivedAndSentSideBySide) {
    storeUsers({{"bob", "鲍勃", "销售部"}});
    const MessagePtr shakeIn = makeMessage(10, Message::kIncoming, Message::kReceived, "给您发送了一个窗口抖动。");
    const MessagePtr shakeOut = makeMessage(10, Message::kMine, Message::kSent, "您发送了一个窗口抖动。");
    showChat({makeMessage(101, Message::kIncoming, Message::kReceived, ""), shakeIn,
              makeMessage(-1, Message::kIncoming, Message::kReceived, "x"), shakeOut,
              makeMessage(101, Message::kIncoming, Message::kReceived, "")});
    // savePng writes the chat as it is shown under this name; this test checks nothing else.
    savePng("cells_notice");
    const MessagePtr groupShake = makeMessage(10, Message::kIncoming, Message::kReceived, "x");
    groupShake->nickName = "鲍勃";
    showChat({makeMessage(101, Message::kIncoming, Message::kReceived, ""), groupShake,
              makeMessage(10, Message::kMine, Message::kSent, "x"),
              makeMessage(15, Message::kIncoming, Message::kReceived,
                          "该会话已转移成功。[obj type=\"url\" value=\"http://127.0.0.1/help\"]")},
             2, QString::fromUtf8("项目群"));
    savePng("cells_notice_group");
}

}  // namespace
