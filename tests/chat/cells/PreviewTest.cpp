// The full-screen text preview and its wrapper: the large text centred or
// scrolling, the backgrounds by direction, the given layout for an empty
// text, and the tap that closes it with the status bar back.
#include "chat/cells/CellTestFixture.h"
#include "chat/cells/text/SingleChatCell.h"
#include "chat/cells/viewers/MWPhotoBrowserNavController.h"
#include "chat/cells/viewers/PreviewMsgVC.h"
#include "general/categories/UIColorUtility.h"
#include "general/markup/CTLabel.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/screens/Window.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace celltest;

namespace {

class Preview : public CellScreenTest {
protected:
    // Double-taps the first row's bubble, runs the loop one tick, then unwraps the presented
    // wrapper; it returns null when either the wrapper or its top screen is not a preview.
    PreviewMsgVC* open(CellHostScreen* chat) {
        ASSERT_TRUE_OR_NULL(driver.doubleTap(chat->cellAt<SingleChatCell>(0)->backView()));
        driver.advance(1);
        auto* wrapper = qobject_cast<MWPhotoBrowserNavController*>(chat->presentedViewController());
        return wrapper ? qobject_cast<PreviewMsgVC*>(wrapper->topViewController()) : nullptr;
    }
    // It returns its argument unchanged, so open() goes on whatever the double tap returned, and a
    // null result then fails the caller's ASSERT_TRUE.
    static bool ASSERT_TRUE_OR_NULL(bool ok) { return ok; }
};

TEST_F(Preview, AOneLineTextIsCentredInLargeTypeAndATapCloses) {
    CellHostScreen* chat = showChat({makeMessage(1, Message::kIncoming, Message::kReceived, "晚上见")});
    PreviewMsgVC* preview = open(chat);
    ASSERT_TRUE(preview);
    // The status bar stays hidden while the preview is shown, and it comes back after the closing
    // tap.
    EXPECT_TRUE(window_->isStatusBarHidden());
    // An incoming message is previewed on white.
    EXPECT_EQ(toolkit::backgroundColor(preview->view()), QColor(Qt::white));
    const QRectF label = toolkit::frame(preview->label());
    const QRectF area = toolkit::frame(preview->scrollView());
    EXPECT_NEAR(label.center().x(), area.width() / 2, 0.5);
    // The one-line label is centred both ways in the scroll area, within half a point.
    EXPECT_NEAR(label.center().y(), area.height() / 2, 0.5);
    // Large type: a single line of text taller than 30.
    EXPECT_GT(label.height(), 30);
    savePng("preview_text");
    ASSERT_TRUE(driver.tap(preview->view()));
    driver.advance(1);
    EXPECT_FALSE(chat->presentedViewController());
    EXPECT_FALSE(window_->isStatusBarHidden());
}

TEST_F(Preview, ALongTextStartsAtTheTopAndScrollsToItsEnd) {
    std::string text;
    // Forty copies of the sentence make a text far taller than the screen.
    for (int i = 0; i < 40; ++i) text += "这是一段很长的消息，用来看看预览能不能滚动到最后。";
    CellHostScreen* chat = showChat({makeMessage(1, Message::kMine, Message::kSent, text)});
    PreviewMsgVC* preview = open(chat);
    ASSERT_TRUE(preview);
    // An own message on the default own-bubble green, whatever the user chose.
    EXPECT_EQ(toolkit::backgroundColor(preview->view()), toolkit::rgba(PreviewMsgVC::kOwnBackground));
    const QRectF label = toolkit::frame(preview->label());
    EXPECT_EQ(label.top(), 0);
    // The scrolled content is the label's height plus 20, rounded up to whole pixels, so the end
    // of the text can be scrolled into view.
    EXPECT_EQ(preview->scrollView()->widget()->height(), static_cast<int>(std::ceil(label.height() + 20)));
    EXPECT_GT(preview->scrollView()->verticalScrollBar()->maximum(), 0);
    savePng("preview_long_text");
}

TEST_F(Preview, AnEmptyTextShowsTheLayoutTheCellGave) {
    auto preview = std::make_unique<PreviewMsgVC>();
    const MessagePtr m = makeMessage(1, Message::kIncoming, Message::kReceived, "");
    auto given = SingleChatCell::getCellCacheByMessage(*makeMessage(1, 1, 0, "given"));
    preview->setMessage(m);
    preview->setTextCache(given);
    preview->loadViewIfNeeded();
    // With an empty text the preview keeps the layout it was handed instead of building one of its
    // own.
    EXPECT_EQ(preview->textCache(), given);
}

TEST(PhotoBrowserWrapper, TheOrientationFollowsTheDevice) {
    EXPECT_EQ(MWPhotoBrowserNavController::preferredInterfaceOrientationForDevice(3), 4);
    EXPECT_EQ(MWPhotoBrowserNavController::preferredInterfaceOrientationForDevice(4), 3);
    EXPECT_EQ(MWPhotoBrowserNavController::preferredInterfaceOrientationForDevice(2), 2);
    // Device orientations 3 and 4 swap, 2 stays 2, and 5 maps to 1.
    EXPECT_EQ(MWPhotoBrowserNavController::preferredInterfaceOrientationForDevice(5), 1);
}

}  // namespace
