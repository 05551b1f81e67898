// What the appearance screens set changes what a chat draws: the chat
// layer's text cell (its bubble and rich text label) and the chat's
// background looked up as the chat screens look it up. A chat of two messages is drawn
// before and after the user changes the font size, the colours and the
// background through the screens, each written as a PNG.
#include "ProfileTestSupport.h"

#include "profile/common/ColorPickerView.h"
#include "profile/common/TextInputAlert.h"
#include "profile/dressup/ChatBGImageSelectController.h"
#include "profile/dressup/ChatBubbleFontChangeViewController.h"
#include "profile/dressup/DefaultChatBGImageSelectController.h"
#include "profile/dressup/ImageDisplayCell.h"
#include "profile/dressup/ZRFontSettingVC.h"
#include "profile/dressup/ZRSliderView.h"

#include "chat/cells/text/SingleChatCell.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/appearance/ChatBackground.h"
#include "general/bubble/ChatBubbleView.h"
#include "general/bubble/MenuImageView.h"
#include "general/categories/UIColorUtility.h"
#include "general/markup/CTLabel.h"
#include "general/markup/TextCellCache.h"
#include "im/model/Message.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/Window.h"

#include <QFileInfo>
#include <QPushButton>

#include <cmath>
#include <memory>

namespace {

using profiletest::waitUntil;

// A chat with bob as its screen draws it: the background (picture or the
// list colour), then the chat layer's own text cells, laid out and stacked
// as the chat screen stacks them.
class ChatSurface {
public:
    explicit ChatSurface(toolkit::Window* window) : host_(new QWidget(window))
    {
        host_->setObjectName(QStringLiteral("chatSurface"));
        toolkit::setFrame(host_, 0, 64, 375, 603);
        background_ = new toolkit::ImageView(host_);
        background_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
        toolkit::setFrame(background_, 0, 0, 375, 603);
    }
    ~ChatSurface() { delete host_; }

    void draw()
    {
        for (SingleChatCell* cell : cells_) delete cell;
        cells_.clear();
        const ChatBackground::Lookup lookup = ChatBackground::lookup("bob@localhost");
        toolkit::setBackgroundColor(host_, lookup.pictureMode ? QColor(Qt::transparent) : UIColorUtility::zarvoChatBgColor());
        background_->setImage(lookup.picture);
        background_->setVisible(!lookup.picture.isNull());
        double top = 6;
        const struct {
            const char* text;
            int32_t direction;
        } messages[] = {{"明天的评审会几点开始？", Message::kIncoming}, {"下午三点，在三楼会议室。", Message::kMine}};
        for (const auto& m : messages) {
            auto message = std::make_shared<Message>();
            // New ids each time: nothing laid out before is reused.
            message->setMessageId("C" + std::to_string(draws_) + "-" + std::to_string(cells_.size()));
            message->message = m.text;
            message->messageType = 1;
            message->chatType = Message::kSingleChat;
            message->messageDirection = m.direction;
            message->messageState = m.direction == Message::kMine ? Message::kSent : Message::kReceived;
            message->from = m.direction == Message::kMine ? "alice@localhost" : "bob@localhost";
            auto* cell = new SingleChatCell(QStringLiteral("SingleChatCell"), host_);
            cell->setFrameWidth(375);
            cell->setMessage(message);
            TextCellCachePtr layout = SingleChatCell::getCellCacheByMessage(*message);
            cell->setTextCache(layout);
            cell->refreshUI();
            const double height = layout->CellSize.height();
            toolkit::setFrame(cell, 0, top, 375, height);
            toolkit::setBackgroundColor(cell, Qt::transparent);
            cell->show();
            cells_.push_back(cell);
            top += height;
        }
        ++draws_;
        host_->show();
        host_->raise();
        qttest::ScreenDriver::settle();
    }

    void hide() { host_->hide(); }
    MenuImageView* mine() const { return cells_[1]->backView(); }
    MenuImageView* received() const { return cells_[0]->backView(); }
    CTLabel* mineText() const { return cells_[1]->label(); }
    CTLabel* receivedText() const { return cells_[0]->label(); }
    QColor backgroundAt(QPoint point) const { return host_->grab().toImage().pixelColor(point); }

private:
    QWidget* host_;
    toolkit::ImageView* background_;
    std::vector<SingleChatCell*> cells_;
    int draws_ = 0;
};

class AppearanceOnChatTest : public profiletest::ProfileScreenTest {
protected:
    void SetUp() override
    {
        ProfileScreenTest::SetUp();
        signedInAs("alice");
        showMainTabs();
    }
};

TEST_F(AppearanceOnChatTest, FontColoursAndBackgroundChangeWhatTheChatDraws)
{
    ChatSurface chat(window());
    chat.draw();
    const QString before = qttest::ScreenDriver::savePng(window(), "profile_chat_appearance_before");
    EXPECT_GT(QFileInfo(before).size(), 2000);
    EXPECT_EQ(chat.mine()->bubbleView()->fillColor(), QColor(0x3C, 0xC9, 0x7C));
    EXPECT_EQ(chat.received()->bubbleView()->fillColor(), QColor(Qt::white));
    EXPECT_EQ(chat.mineText()->attributedText().runs()[0].color, QColor(Qt::white));
    EXPECT_EQ(chat.mineText()->attributedText().runs()[0].font.pixelSize(), 16);
    EXPECT_EQ(chat.backgroundAt({5, 300}), QColor(0xF4, 0xF4, 0xF4));
    const double bubbleHeightBefore = toolkit::frame(chat.received()).height();
    chat.hide();

    // The largest font size on the slider.
    auto* font = push(new ZRFontSettingVC);
    const QRectF track = font->sliderView()->trackFrame();
    ASSERT_TRUE(driver.tapAt(window(), font->sliderView()->mapTo(window(), QPointF(track.right(), 85).toPoint())));
    leave();

    // Own bubbles typed in as 8E44AD and saved; received text picked red.
    auto* colours = push(new ChatBubbleFontChangeViewController);
    ASSERT_TRUE(driver.tap("myBubbleColorBtn"));
    ASSERT_TRUE(driver.tap("rgbInputButton"));
    auto* alert = qobject_cast<TextInputAlert*>(driver.lastAlert()->view.data());
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(driver.type(alert->textField(), QStringLiteral("8E44AD")));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("确定")));
    ASSERT_TRUE(driver.tap(QString::fromUtf8("保  存")));
    driver.advance(1.5);
    ASSERT_TRUE(driver.tap("otherFontColorBtn"));
    colours->picker()->setSelectedColor(QColor(0xC0, 0x39, 0x2B));
    ASSERT_TRUE(driver.tap(QString::fromUtf8("保  存")));
    driver.advance(1.5);
    leave();

    // A built-in background for this chat, opened from the chat.
    auto* chooser = new ChatBGImageSelectController(QImage());
    chooser->setUserID("bob@localhost");
    chooser->setIsFromChat(true);
    push(chooser);
    ASSERT_TRUE(driver.tap(chooser->tableView()->cellForRowAtIndexPath({0, 1})));
    driver.advance(0.5);
    auto* grid = qobject_cast<DefaultChatBGImageSelectController*>(navigation()->topViewController());
    ASSERT_NE(grid, nullptr);
    auto* row = qobject_cast<ImageDisplayCell*>(grid->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(driver.tap(row->imageViews()[1]));
    driver.advance(0.5);
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("确定")));
    leave();

    chat.draw();
    const QString after = qttest::ScreenDriver::savePng(window(), "profile_chat_appearance_after");
    EXPECT_GT(QFileInfo(after).size(), 2000);
    EXPECT_EQ(chat.mine()->bubbleView()->fillColor(), QColor(0x8E, 0x44, 0xAD));
    EXPECT_EQ(chat.received()->bubbleView()->fillColor(), QColor(Qt::white));
    EXPECT_EQ(chat.receivedText()->attributedText().runs()[0].color, QColor(0xC0, 0x39, 0x2B));
    EXPECT_EQ(chat.mineText()->attributedText().runs()[0].font.pixelSize(), 22);
    EXPECT_GT(toolkit::frame(chat.received()).height(), bubbleHeightBefore);
    // The chat's own picture behind the list: the first row's second
    // built-in picture (light blue).
    const QColor ground = chat.backgroundAt({5, 300});
    EXPECT_NE(ground, QColor(0xF4, 0xF4, 0xF4));
    EXPECT_GT(ground.blue(), ground.red());
}

}  // namespace
