// The text message cell: its layout and row height, where the bubble and
// the send state go, the transfer progress over an inline picture, the
// menu, the double tap and the links.
#include "chat/cells/CellTestFixture.h"
#include "chat/cells/text/SingleChatCell.h"
#include "general/bubble/MenuImageView.h"
#include "general/markup/CTLabel.h"
#include "im/manager/ImNotifications.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/NavigationController.h"

#include "base/NotificationCenter.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>

using namespace celltest;

namespace {

class TextCell : public CellScreenTest {};

TEST_F(TextCell, AnEmptyBodyIsAFortyPointRowWithNothingDrawn) {
    Message empty;
    const TextCellCachePtr cache = SingleChatCell::getCellCacheByMessage(empty);
    // An empty body measures 30 wide (the minimum width) and 0 high.
    EXPECT_EQ(cache->textSize, QSizeF(30, 0));
    // An empty body makes a 40-high row, while a non-empty text's row is its height plus 30.
    EXPECT_EQ(cache->CellSize, QSizeF(30, 40));

    CellHostScreen* chat = showChat({makeMessage(1, Message::kIncoming, Message::kReceived, "")});
    auto* cell = chat->cellAt<SingleChatCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(toolkit::frame(cell->label()), QRectF());
    // The bubble is 25 wider than the 30-wide text (55) and is inset 5 from the row's top and
    // side.
    EXPECT_EQ(toolkit::frame(cell->backView()), QRectF(5, 5, 55, 30));
}

TEST_F(TextCell, AShortTextIsAtLeastThirtyWideAndTheRowThirtyHigherThanTheText) {
    const MessagePtr one = makeMessage(1, Message::kMine, Message::kSent, "a");
    const TextCellCachePtr cache = SingleChatCell::getCellCacheByMessage(*one);
    // A single character is widened to the 30 minimum.
    EXPECT_EQ(cache->textSize.width(), 30);
    EXPECT_EQ(cache->CellSize.height(), cache->textSize.height() + 30);

    CellHostScreen* chat = showChat({one});
    auto* cell = chat->cellAt<SingleChatCell>(0);
    const QRectF bubble = toolkit::frame(cell->backView());
    EXPECT_EQ(bubble.width(), 55);
    // An own bubble ends 5 from the table's right edge, and is 55 wide as in the empty case.
    EXPECT_EQ(bubble.right(), toolkit::frame(chat->table()).width() - 5);
    EXPECT_EQ(toolkit::frame(cell->label()).left(), 10);
}

TEST_F(TextCell, OwnMessagesShowSendingAndFailedLeftOfTheBubble) {
    const MessagePtr m = makeMessage(1, Message::kMine, Message::kSending, "on its way");
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<SingleChatCell>(0);
    const QRectF bubble = toolkit::frame(cell->backView());
    // A 30 by 30 square to the left of the bubble, with its bottom 5 above the bubble's bottom
    // (bottom − 35 + 30).
    const QRectF marks(bubble.left() - 30, bubble.bottom() - 35, 30, 30);
    EXPECT_TRUE(cell->activityView()->isAnimating());
    EXPECT_EQ(toolkit::frame(cell->activityView()), marks);

    m->messageState = Message::kFailed;
    cell->refreshUI();
    EXPECT_FALSE(cell->activityView()->isAnimating());
    EXPECT_TRUE(cell->failedView()->isVisible());
    // The failed mark takes the spinner's place in the same square.
    EXPECT_EQ(toolkit::frame(cell->failedView()), marks);

    // The server's receipt of a failed message leaves it failed; of a
    // sending one makes it sent.
    m->messageState = Message::kSending;
    base::NotificationCenter::defaultCenter().post(ImNotifications::kXmppStreamDidSendMessage,
                                                   base::Value{{"messageId", m->messageId()}});
    // The state is set back to kSending first, so the receipt turns it into kSent and hides both
    // marks.
    EXPECT_EQ(m->messageState, Message::kSent);
    EXPECT_FALSE(cell->activityView()->isVisible());
    EXPECT_FALSE(cell->failedView()->isVisible());
}

TEST_F(TextCell, APicturesUploadCoversTheTextWithWhatIsLeftToSend) {
    const MessagePtr m = makeMessage(1, Message::kMine, Message::kSending, "[obj type=\"image\" value=\"imageData\"]");
    const MessagePtr other = makeMessage(1, Message::kMine, Message::kSending, "other");
    CellHostScreen* chat = showChat({m, other});
    auto* cell = chat->cellAt<SingleChatCell>(0);
    // Builds the file manager's notification: the message's value, the "propress" key as the cell
    // reads it, an optional status, and the message as the sender object.
    auto post = [&](const MessagePtr& who, const char* progress, const char* status) {
        base::Value object{{"message", who->toValue()}, {"propress", progress}};
        if (status) object["status"] = status;
        base::NotificationCenter::defaultCenter().post(
            base::Notification{ImNotifications::kNotifyFileManagerUpdate, object, nullptr, who});
    };
    post(other, "0.25", nullptr);
    // The progress of another message leaves this cell's cover hidden.
    EXPECT_FALSE(cell->progressView()->isVisible());

    post(m, "0.25", nullptr);
    EXPECT_EQ(m->propress, 75);
    EXPECT_TRUE(cell->progressView()->isVisible());
    EXPECT_EQ(cell->progressLabel()->text(), "75%");
    const QRectF label = toolkit::frame(cell->label());
    // Progress 0.25 leaves 75% to send: the message's propress becomes 75, the label shows it, and
    // the cover spans 0.75 of the text's height.
    EXPECT_DOUBLE_EQ(toolkit::frame(cell->progressView()).height(), label.height() * 0.75);

    post(m, "1.1", "success");
    // A "success" status hides the cover, even though the progress is past 1.
    EXPECT_FALSE(cell->progressView()->isVisible());
    // The screen lays the message out again (each cell showing it asks).
    ASSERT_FALSE(chat->refreshedMessages.empty());
    // Each cell that shows m asks the screen to refresh it, so every refreshed entry must be m.
    for (const MessagePtr& refreshed : chat->refreshedMessages) EXPECT_EQ(refreshed, m);
}

TEST_F(TextCell, TheMenuCopiesPlainTextAndHandsOnTheRest) {
    const MessagePtr m = makeMessage(1, Message::kIncoming, Message::kReceived,
                                     "look [obj type=\"image\" value=\"" + service_.url("/file/y.png") + "\"] here");
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<SingleChatCell>(0);
    ASSERT_TRUE(cell->backView()->menuActionTypeList());
    EXPECT_EQ(*cell->backView()->menuActionTypeList(), (std::vector<int>{0, 3, 4, 1, 8}));
    cell->onMenuActionWithType(MenuImageView::kCopy);
    // Copy puts plain text on the clipboard, with the picture object replaced by [图片].
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("look [图片] here"));
    cell->onMenuActionWithType(MenuImageView::kDelete);
    cell->onMenuActionWithType(MenuImageView::kForward);
    // Copy stays in the cell; delete and forward each hand one event to the screen, in the order
    // they were called.
    ASSERT_EQ(chat->events.size(), 2u);
    EXPECT_EQ(chat->events[0].first, 3);
    EXPECT_EQ(chat->events[1].first, 1);
    // The screen receives event 3 for delete and event 1 for forward, and it gets the message
    // along with it.
    EXPECT_EQ(chat->events[0].second, m);
}

TEST_F(TextCell, ADoubleTapReadsTheMessageFullScreen) {
    const MessagePtr m = makeMessage(1, Message::kIncoming, Message::kReceived, "read me large");
    CellHostScreen* chat = showChat({m});
    ASSERT_TRUE(driver.doubleTap(chat->cellAt<SingleChatCell>(0)->backView()));
    driver.advance(1);
    // The double tap reports the message to the screen before the wrapper is presented.
    ASSERT_EQ(chat->browsed.size(), 1u);
    EXPECT_EQ(chat->browsed[0], m);
    ASSERT_TRUE(chat->presentedViewController());
    EXPECT_EQ(chat->presentedViewController()->metaObject()->className(), QString("MWPhotoBrowserNavController"));
}

TEST_F(TextCell, DigitsAreDialledAndAddressesOpenInTheBrowser) {
    CellHostScreen* chat = showChat({makeMessage(1, Message::kIncoming, Message::kReceived, "x")});
    auto* cell = chat->cellAt<SingleChatCell>(0);
    LinkResult digits;
    digits.url = QUrl("13800138000");
    LinkResult web;
    web.url = QUrl(QString::fromStdString(service_.url("/page")));
    // A bare run of digits is not followed as a link, while an address with a scheme is.
    EXPECT_EQ(cell->attributedLabelShouldFollowLink(*cell->label(), digits), false);
    EXPECT_EQ(cell->attributedLabelShouldFollowLink(*cell->label(), web), true);
    EXPECT_TRUE(cell->openURL(*web.url));
    driver.advance(1);
    // openURL pushes a ZarvoWebView onto the chat's navigation stack.
    EXPECT_EQ(chat->navigationController()->topViewController()->metaObject()->className(), QString("ZarvoWebView"));
}

TEST_F(TextCell, ReceivedAndSentSideBySide) {
    showChat({makeMessage(1, Message::kIncoming, Message::kReceived, "你好，周末的方案我看过了，整体没问题。"),
              makeMessage(1, Message::kMine, Message::kSent, "好的，我下午把报价也发给你 😀"),
              makeMessage(1, Message::kIncoming, Message::kReceived, "资料在这里：http://127.0.0.1/plan 和电话 13800138000"),
              makeMessage(1, Message::kMine, Message::kSending, "正在发送的消息"),
              makeMessage(1, Message::kMine, Message::kFailed, "发送失败的消息")});
    savePng("cells_text");
}

// A row's label is laid out while its cell is still hidden: laid out at
// show, its change to the system font would ask the bubble for a layout.
TEST_F(TextCell, ShownRowsAskTheirBubblesForNoLayout) {
    struct BubbleLayoutRequests : QObject {
        int count = 0;
        bool eventFilter(QObject* watched, QEvent* e) override {
            // Counts only the layout requests sent to a MenuImageView, which is the bubble; the
            // filter returns false, so events still go through.
            count += e->type() == QEvent::LayoutRequest && qobject_cast<MenuImageView*>(watched);
            return false;
        }
    } requests;
    // The filter is installed only while showChat runs, so only requests made while the rows are
    // first shown are counted.
    qApp->installEventFilter(&requests);
    CellHostScreen* chat = showChat({makeMessage(1, Message::kIncoming, Message::kReceived, "周末的方案我看过了 😀"),
                                     makeMessage(1, Message::kMine, Message::kSent, "See you at the meeting")});
    qApp->removeEventFilter(&requests);
    EXPECT_EQ(requests.count, 0);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        CTLabel* label = chat->cellAt<SingleChatCell>(row)->label();
        // After being shown, each label is at the system size it takes once drawn.
        EXPECT_EQ(label->font().pixelSize(), CTLabel::kSystemFontSizeAfterDraw);
        // The whole attributed text is visible, so the layout made while the cell was hidden did
        // not cut the text short.
        EXPECT_EQ(label->textFrame().visibleEnd(), label->attributedText().length());
    }
}

}  // namespace
