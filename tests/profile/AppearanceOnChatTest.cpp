// What the appearance screens set changes what a chat draws: the chat's
// bubble (MenuImageView) and rich text label (CTLabel) of the UI
// foundations, which the chat screens' cells use, and the chat's background
// looked up as the chat screens look it up. A chat of two messages is drawn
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

#include "app/navigation/ZarvoNavController.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/appearance/ChatBackground.h"
#include "general/bubble/ChatBubbleView.h"
#include "general/bubble/MenuImageView.h"
#include "general/categories/UIColorUtility.h"
#include "general/markup/CTLabel.h"
#include "general/markup/ChatFontSize.h"
#include "general/markup/TextCellCache.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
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
// list colour), then text bubbles laid out as the text cells lay them out.
class ChatSurface {
public:
    explicit ChatSurface(toolkit::Window* window) : host_(new QWidget(window))
    {
        host_->setObjectName(QStringLiteral("chatSurface"));
        toolkit::setFrame(host_, 0, 64, 375, 603);
        background_ = new toolkit::ImageView(host_);
        background_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
        toolkit::setFrame(background_, 0, 0, 375, 603 - 40);
    }
    ~ChatSurface() { delete host_; }

    void draw()
    {
        for (QWidget* bubble : bubbles_) delete bubble;
        bubbles_.clear();
        labels_.clear();
        const ChatBackground::Lookup lookup = ChatBackground::lookup("bob@localhost");
        toolkit::setBackgroundColor(host_, lookup.pictureMode ? QColor(Qt::transparent) : UIColorUtility::zarvoChatBgColor());
        background_->setImage(lookup.picture);
        background_->setVisible(!lookup.picture.isNull());
        double top = 16;
        const struct {
            const char* text;
            int direction;
        } messages[] = {{"明天的评审会几点开始？", 1}, {"下午三点，在三楼会议室。", 0}};
        for (const auto& m : messages) {
            MessageFacts facts;
            facts.messageId = std::string("C") + std::to_string(bubbles_.size());
            facts.message = m.text;
            facts.messageDirection = m.direction;
            facts.from = m.direction == 0 ? "alice@localhost" : "bob@localhost";
            const QFont font = toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", ChatFontSize::currentFontSize() - 2);
            TextCellCachePtr layout = TextCellCache::build(facts, font, 375 * 240 / 320.0);
            const double w = std::max(std::floor(layout->textSize.width() + 1), 30.0);
            const double h = std::floor(layout->textSize.height() + 1) + 3;
            auto* bubble = new MenuImageView(host_);
            bubble->setMessage(facts);
            bubble->setFrame(QRectF(m.direction == 0 ? 375 - 10 - (w + 25) : 10, top, w + 25, h + 20));
            auto* label = new CTLabel(bubble);
            toolkit::setFrame(label, m.direction == 0 ? 10 : 15, 12, w, h);
            layout->showIn(*label);
            bubble->show();
            bubbles_.push_back(bubble);
            labels_.push_back(label);
            top += h + 40;
        }
        host_->show();
        host_->raise();
        qttest::ScreenDriver::settle();
    }

    void hide() { host_->hide(); }
    MenuImageView* mine() const { return bubbles_[1]; }
    MenuImageView* received() const { return bubbles_[0]; }
    CTLabel* mineText() const { return labels_[1]; }
    CTLabel* receivedText() const { return labels_[0]; }
    QColor backgroundAt(QPoint point) const { return host_->grab().toImage().pixelColor(point); }

private:
    QWidget* host_;
    toolkit::ImageView* background_;
    std::vector<MenuImageView*> bubbles_;
    std::vector<CTLabel*> labels_;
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
