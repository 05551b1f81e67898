#include "BarTestFixture.h"

#include "input/bar/JJTextView.h"
#include "input/widgets/StateButton.h"

#include <QLabel>
#include <QTest>
#include <QTextDocument>

using namespace inputtest;

namespace {

// Which tool buttons the bar has, and where the emoticon button and the
// text field then stand (measured from the bar's right edge).
struct RowCase {
    const char* name;
    bool voice;
    bool emoticons;
    double emotionRightGap;  // bar width minus the emoticon button's x
    double fieldLeft;
    double fieldRightReserve;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class BarRowTest : public BarTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(BarRowTest, ToolButtonsAndTheTextFieldTakeTheirPlaces)
{
    const RowCase c = GetParam();
    IMTextBar* bar = makeBar([&](IMTextBar& b) {
        b.setHasVoice(c.voice);
        b.setHasEomtion(c.emoticons);
    });
    const double w = bar->width();
    ASSERT_EQ(bar->emotionButton() != nullptr, c.emoticons);
    if (c.emoticons) EXPECT_DOUBLE_EQ(w - toolkit::frame(bar->emotionButton()).x(), c.emotionRightGap);
    const QRectF field = toolkit::frame(bar->textView());
    EXPECT_DOUBLE_EQ(field.x(), c.fieldLeft);
    EXPECT_DOUBLE_EQ(w - field.right(), c.fieldRightReserve);
    EXPECT_EQ(toolkit::frame(bar->expandButton()), QRectF(w - 40, 5, 35, 35));
    EXPECT_EQ(bar->voiceButton() != nullptr, c.voice);
}

INSTANTIATE_TEST_SUITE_P(Flags, BarRowTest,
                         ::testing::Values(RowCase{"VoiceAndEmoticons", true, true, 75, 45, 80},
                                           RowCase{"EmoticonsWithoutVoice", false, true, 40, 5, 45},
                                           RowCase{"VoiceWithoutEmoticons", true, false, 0, 45, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BarTest, EnterSendsTheTypedTextAndShiftEnterBreaksTheLine)
{
    IMTextBar* bar = makeBar();
    ASSERT_TRUE(driver.type(bar->textView(), QStringLiteral("你好")));
    EXPECT_TRUE(host_->calls.size() >= 1 && host_->calls.front() == "sendTyping");
    EXPECT_FALSE(bar->placeholderLabel()->isVisible());
    QTest::keyClick(bar->textView(), Qt::Key_Return, Qt::ShiftModifier);
    driver.type(bar->textView(), QStringLiteral("world"));
    EXPECT_TRUE(host_->sentTexts.empty());
    QTest::keyClick(bar->textView(), Qt::Key_Return);
    ASSERT_EQ(host_->sentTexts, std::vector<std::string>{"你好\nworld"});
    EXPECT_EQ(host_->sentMarkup, std::vector<std::string>{"你好\nworld"});
    EXPECT_TRUE(bar->getText()->isEmpty());
    EXPECT_TRUE(bar->placeholderLabel()->isVisible());
    EXPECT_EQ(history_->getMsgHistoryList(), std::vector<std::string>{"你好\nworld"});
}

TEST_F(BarTest, AnEmptyInputIsRefusedAndAReplyPrefixAloneToo)
{
    IMTextBar* bar = makeBar([](IMTextBar& b) { b.setReplyName(std::string("回复 bob:")); });
    bar->sendButtonClick();
    EXPECT_EQ(host_->tips, std::vector<std::string>{IMTextBarDelegate::kEmptyInputTip});
    EXPECT_TRUE(history_->getMsgHistoryList().empty());
    bar->setText(QStringLiteral("回复 bob:"));
    bar->sendButtonClick();
    EXPECT_EQ(host_->tips.back(), IMTextBarDelegate::kReplyOnlyTip);
    EXPECT_TRUE(host_->sentTexts.empty());
    EXPECT_TRUE(bar->getText()->isEmpty());
    EXPECT_EQ(history_->getMsgHistoryList(), std::vector<std::string>{"回复 bob:"});
}

TEST_F(BarTest, AnEmoticonIsSentAsMarkupAndComesBackFromTheDraft)
{
    IMTextBar* bar = makeBar();
    const auto [shortcut, tip] = firstFace();
    driver.type(bar->textView(), QStringLiteral("a"));
    bar->SendTheFaceStr(shortcut, EmotionManager::kBuiltInPackId, false);
    driver.type(bar->textView(), QStringLiteral("b"));

    const std::string object = "[obj type=\"emoticon\" value=\"[" + shortcut + "]\" width=EmojiOne height=0 ]";
    EXPECT_EQ(bar->getSendAttributedText(), "a" + object + "b");
    const base::Value items = bar->getAttributedTextItems();
    const base::Value expected = base::Value::array({"a", "EmojiOne____" + shortcut + "____[" + tip + "]", "b"});
    EXPECT_EQ(items, expected);

    // The draft goes into a new bar, as when the chat opens again.
    IMTextBar* second = makeBar();
    second->setAttributedTextWithItems(items);
    EXPECT_EQ(second->getSendAttributedText(), "a" + object + "b");
    EXPECT_EQ(second->getAttributedTextItems(), expected);
    EXPECT_FALSE(second->placeholderLabel()->isVisible());

    QTest::keyClick(second->textView(), Qt::Key_Return);
    ASSERT_EQ(host_->sentMarkup.size(), 1u);
    EXPECT_EQ(host_->sentMarkup[0], "a" + object + "b");
    EXPECT_EQ(host_->sentTexts[0], "a[" + tip + "]b");
}

TEST_F(BarTest, ATypedRunWithTwoSeparatorsStaysText)
{
    IMTextBar* bar = makeBar();
    const base::Value items = base::Value::array({"see a____b c____d", "x____y____z\""});
    bar->setAttributedTextWithItems(items);
    EXPECT_EQ(bar->getSendAttributedText(), "see a____b c____dx____y____z\"");
    EXPECT_EQ(bar->getAttributedTextItems(), base::Value::array({"see a____b c____dx____y____z\""}));
}

}  // namespace

namespace {

TEST_F(BarTest, TextStatePicture)
{
    IMTextBar* bar = makeBar();
    driver.type(bar->textView(), QStringLiteral("明天上午十点开会"));
    bar->SendTheFaceStr(firstFace().first, EmotionManager::kBuiltInPackId, false);
    qttest::ScreenDriver::advance(1);
    qttest::ScreenDriver::savePng(window_, "input_bar_text");
}

}  // namespace
