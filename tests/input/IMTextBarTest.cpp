/*
 * Tests the input bar built by the BarTest fixture. makeBar takes an optional callback that sets
 * the bar's flags, and the host records what the bar hands back: calls, sent texts and markup,
 * tips and reported heights. The layout cases check each tool button's frame for each combination
 * of flags. The other tests cover sending with Return, refusing empty input, emoticons as markup
 * (through a stored draft and the clipboard), mentions, where the caret ends up, and the list
 * button.
 */
#include "BarTestFixture.h"

#include "input/bar/JJTextView.h"
#include "input/widgets/StateButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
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
    // The text view's x inside the bar.
    double fieldLeft;
    // The bar's width minus the right edge of the text view, the room the buttons to its right
    // take.
    double fieldRightReserve;
    // Defaults to false, so only the robot case needs to set it.
    bool listButton = false;
};

// gtest prints this name for the parameter in failure messages.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class BarRowTest : public BarTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(BarRowTest, ToolButtonsAndTheTextFieldTakeTheirPlaces)
{
    const RowCase c = GetParam();
    // The flags are set through makeBar's callback; every check below reads frames from the bar
    // that makeBar returns.
    IMTextBar* bar = makeBar([&](IMTextBar& b) {
        b.setHasVoice(c.voice);
        b.setHasEomtion(c.emoticons);
        b.setHasShowActionButton(c.listButton);
    });
    // The action button exists only when the list flag is set; otherwise it is a null pointer.
    EXPECT_EQ(bar->actionButton() != nullptr, c.listButton);
    if (c.listButton) EXPECT_EQ(toolkit::frame(bar->actionButton()), QRectF(0, 0, 44, 44));
    const double w = bar->width();
    // This is an ASSERT because the next line dereferences the emoticon button.
    ASSERT_EQ(bar->emotionButton() != nullptr, c.emoticons);
    if (c.emoticons) EXPECT_DOUBLE_EQ(w - toolkit::frame(bar->emotionButton()).x(), c.emotionRightGap);
    const QRectF field = toolkit::frame(bar->textView());
    EXPECT_DOUBLE_EQ(field.x(), c.fieldLeft);
    EXPECT_DOUBLE_EQ(w - field.right(), c.fieldRightReserve);
    // The expand button has the same frame, 35 by 35 at 40 points from the right edge, in all four
    // cases.
    EXPECT_EQ(toolkit::frame(bar->expandButton()), QRectF(w - 40, 5, 35, 35));
    EXPECT_EQ(bar->voiceButton() != nullptr, c.voice);
}

// Voice moves the field from x 5 to 45, and the 44-point list button at x 0 pushes it to 84. The
// emoticon button sits at w−75 with voice and w−40 without, which leaves 80, 45 or (with no
// emoticon button) 5 points to the right of the field.
INSTANTIATE_TEST_SUITE_P(Flags, BarRowTest,
                         ::testing::Values(RowCase{"VoiceAndEmoticons", true, true, 75, 45, 80},
                                           RowCase{"EmoticonsWithoutVoice", false, true, 40, 5, 45},
                                           RowCase{"VoiceWithoutEmoticons", true, false, 0, 45, 5},
                                           RowCase{"RobotListButton", true, true, 75, 84, 80, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BarTest, EnterSendsTheTypedTextAndShiftEnterBreaksTheLine)
{
    IMTextBar* bar = makeBar();
    ASSERT_TRUE(driver.type(bar->textView(), QStringLiteral("你好")));
    // Typing reports to the host first, as "sendTyping".
    EXPECT_TRUE(host_->calls.size() >= 1 && host_->calls.front() == "sendTyping");
    EXPECT_FALSE(bar->placeholderLabel()->isVisible());
    QTest::keyClick(bar->textView(), Qt::Key_Return, Qt::ShiftModifier);
    driver.type(bar->textView(), QStringLiteral("world"));
    EXPECT_TRUE(host_->sentTexts.empty());
    QTest::keyClick(bar->textView(), Qt::Key_Return);
    // The line break stays in both the plain text and the markup.
    ASSERT_EQ(host_->sentTexts, std::vector<std::string>{"你好\nworld"});
    EXPECT_EQ(host_->sentMarkup, std::vector<std::string>{"你好\nworld"});
    // After a send the field is empty, the placeholder is back and the text has gone into the
    // sent-text history.
    EXPECT_TRUE(bar->getText()->isEmpty());
    EXPECT_TRUE(bar->placeholderLabel()->isVisible());
    EXPECT_EQ(history_->getMsgHistoryList(), std::vector<std::string>{"你好\nworld"});
}

TEST_F(BarTest, AnEmptyInputIsRefusedAndAReplyPrefixAloneToo)
{
    // A reply prefix is set, so text equal to the prefix alone counts as nothing to send.
    IMTextBar* bar = makeBar([](IMTextBar& b) { b.setReplyName(std::string("回复 bob:")); });
    bar->sendButtonClick();
    // An empty field gets the empty-input tip and leaves nothing in history.
    EXPECT_EQ(host_->tips, std::vector<std::string>{IMTextBarDelegate::kEmptyInputTip});
    EXPECT_TRUE(history_->getMsgHistoryList().empty());
    bar->setText(QStringLiteral("回复 bob:"));
    bar->sendButtonClick();
    EXPECT_EQ(host_->tips.back(), IMTextBarDelegate::kReplyOnlyTip);
    EXPECT_TRUE(host_->sentTexts.empty());
    EXPECT_TRUE(bar->getText()->isEmpty());
    // The prefix alone is not sent and the field is cleared, yet the prefix still goes into
    // history.
    EXPECT_EQ(history_->getMsgHistoryList(), std::vector<std::string>{"回复 bob:"});
}

TEST_F(BarTest, AnEmoticonIsSentAsMarkupAndComesBackFromTheDraft)
{
    IMTextBar* bar = makeBar();
    // firstFace gives the shortcut and the tip text of one built-in face.
    const auto [shortcut, tip] = firstFace();
    driver.type(bar->textView(), QStringLiteral("a"));
    bar->SendTheFaceStr(shortcut, EmotionManager::kBuiltInPackId, false);
    driver.type(bar->textView(), QStringLiteral("b"));

    // The markup form of one emoticon: an obj tag with the bracketed shortcut as its value.
    const std::string object = "[obj type=\"emoticon\" value=\"[" + shortcut + "]\" width=EmojiOne height=0 ]";
    EXPECT_EQ(bar->getSendAttributedText(), "a" + object + "b");
    const base::Value items = bar->getAttributedTextItems();
    // The item list holds text runs as plain strings and the emoticon as
    // "EmojiOne____<shortcut>____[<tip>]".
    const base::Value expected = base::Value::array({"a", "EmojiOne____" + shortcut + "____[" + tip + "]", "b"});
    EXPECT_EQ(items, expected);

    // Stored as the chat's unsent input when the screen goes, read back into
    // a new bar when it opens again.
    im_->manager()->setNotSendText(bar->getSendAttributedText(), items, "bob@localhost");
    // The draft comes back as an object keyed by the chat's jid. Its "inputItems" rebuilds the
    // emoticon in a second bar.
    const base::Value draft = im_->manager()->getNotSendTextByJid("bob@localhost");
    ASSERT_TRUE(draft.is_object());
    IMTextBar* second = makeBar();
    second->setAttributedTextWithItems(draft["inputItems"]);
    EXPECT_EQ(second->getSendAttributedText(), "a" + object + "b");
    EXPECT_EQ(second->getAttributedTextItems(), expected);
    EXPECT_FALSE(second->placeholderLabel()->isVisible());

    QTest::keyClick(second->textView(), Qt::Key_Return);
    ASSERT_EQ(host_->sentMarkup.size(), 1u);
    EXPECT_EQ(host_->sentMarkup[0], "a" + object + "b");
    // The plain text puts "[tip]" where the emoticon was.
    EXPECT_EQ(host_->sentTexts[0], "a[" + tip + "]b");
}

// Copy and paste with the keys, as at a desktop: the clipboard gets the text
// as it reads (no object character, which other programs would show as a
// box or drop), a paste back into the field brings the emoticons back, and
// text from elsewhere comes in plain, object characters left out.
TEST_F(BarTest, CopyAndPasteKeepEmoticonsAndPutReadableTextOnTheClipboard)
{
    IMTextBar* bar = makeBar();
    JJTextView* field = bar->textView();
    const auto [shortcut, tip] = firstFace();
    driver.type(field, QStringLiteral("a"));
    bar->SendTheFaceStr(shortcut, EmotionManager::kBuiltInPackId, false);
    driver.type(field, QStringLiteral("b"));
    const std::string object = "[obj type=\"emoticon\" value=\"[" + shortcut + "]\" width=EmojiOne height=0 ]";

    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "a[" + tip + "]b");
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // Pasting at the end doubles the content.
    EXPECT_EQ(bar->getSendAttributedText(), "a" + object + "ba" + object + "b");
    // Five items: "a", face, "ba", face, "b". The "b" that ended the copy and the "a" that began
    // the paste merge into one text run.
    EXPECT_EQ(bar->getAttributedTextItems().size(), 5u);

    bar->setText(QString());
    auto* outside = new QMimeData;
    outside->setHtml(QStringLiteral("<b>x</b>y"));
    // The outside text carries an object replacement character and HTML bold; both have to be
    // dropped.
    outside->setText(QStringLiteral("x") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral("y"));
    QGuiApplication::clipboard()->setMimeData(outside);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(bar->getSendAttributedText(), "xy");
    EXPECT_FALSE(field->textCursor().charFormat().font().bold()) << "no formatting comes in";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(host_->sentTexts.back(), "xy");
}

TEST_F(BarTest, ATypedRunWithTwoSeparatorsStaysText)
{
    IMTextBar* bar = makeBar();
    // Each string has two "____" separators, but because they are string items they are not read
    // as emoticons.
    const base::Value items = base::Value::array({"see a____b c____d", "x____y____z\""});
    bar->setAttributedTextWithItems(items);
    EXPECT_EQ(bar->getSendAttributedText(), "see a____b c____dx____y____z\"");
    // Neighbouring text items come back merged into one.
    EXPECT_EQ(bar->getAttributedTextItems(), base::Value::array({"see a____b c____dx____y____z\""}));
}

}  // namespace

namespace {

// Saves a screenshot of the bar holding text and a face; there are no assertions.
TEST_F(BarTest, TextStatePicture)
{
    IMTextBar* bar = makeBar();
    driver.type(bar->textView(), QStringLiteral("明天上午十点开会"));
    bar->SendTheFaceStr(firstFace().first, EmotionManager::kBuiltInPackId, false);
    qttest::ScreenDriver::advance(1);
    qttest::ScreenDriver::savePng(window_, "input_bar_text");
}

}  // namespace

namespace {

TEST_F(BarTest, ALongPressedAvatarAddsItsNameAsAMention)
{
    IMTextBar* bar = makeBar();
    driver.type(bar->textView(), QStringLiteral("好的"));
    // A posted notification carrying a name appends "@name" to what was typed.
    base::NotificationCenter::defaultCenter().post(IMTextBar::kATSomeOneNotifacation, "李雷");
    qttest::ScreenDriver::settle();
    EXPECT_EQ(bar->plainText(), QStringLiteral("好的@李雷"));
    EXPECT_FALSE(bar->placeholderLabel()->isVisible());
}

// Where the caret goes when editing ends: after the "]" of a bracketed
// token it stands in, else where it is.
struct CaretCase {
    const char* name;
    const char* text;
    int caret;
    int expected;
};

void PrintTo(const CaretCase& c, std::ostream* os) { *os << c.name; }

class CaretRuleTest : public BarTest, public ::testing::WithParamInterface<CaretCase> {};

TEST_P(CaretRuleTest, EndingEditingMovesTheCaretOutOfABracketedToken)
{
    const CaretCase c = GetParam();
    IMTextBar* bar = makeBar();
    driver.tap(bar->textView());
    bar->setText(QString::fromUtf8(c.text));
    // TextRange is {location, length}, so this is a caret with nothing selected.
    bar->textView()->setSelectedRange(toolkit::TextRange{c.caret, 0});
    bar->needFirstResponder(false);
    qttest::ScreenDriver::settle();
    EXPECT_EQ(bar->currentRange().location, c.expected);
    EXPECT_EQ(bar->selectedRange().location, c.expected);
}

// In "a[微笑]b" offset 3 falls between 微 and 笑, inside the token, so the caret moves to 5, just
// after "]". In "a[x]b]" offset 5 has no open "[" before it, so it stays.
INSTANTIATE_TEST_SUITE_P(Carets, CaretRuleTest,
                         ::testing::Values(CaretCase{"InsideATokenGoesAfterIt", "a[微笑]b", 3, 5},
                                           CaretCase{"AClosedTokenBeforeStays", "a[x]b]", 5, 5},
                                           CaretCase{"PlainTextStays", "hello", 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class ListHost : public BarHost {
public:
    int menus = 0;
    // Counts the requests to show the robot menu.
    void showActionBottomView() override { ++menus; }
};

TEST_F(BarTest, TheListButtonSwitchesToTheRobotMenuOnceTheBarIsDown)
{
    // The root controller and host_ are replaced before makeBar, so the new bar reports to this
    // host.
    auto* host = new ListHost;
    window_->setRootViewController(host);
    host_ = host;
    qttest::ScreenDriver::settle();
    IMTextBar* bar = makeBar([](IMTextBar& b) { b.setHasShowActionButton(true); });
    driver.tap(bar->actionButton());
    EXPECT_EQ(host->menus, 1);
    driver.tap(bar->textView());
    driver.tap(bar->actionButton());
    // With the keyboard up, the second press first lowers the bar; the menu opens only after the
    // 0.3 s advance.
    EXPECT_EQ(host->menus, 1) << "the bar goes down first";
    EXPECT_FALSE(bar->isFirst());
    qttest::ScreenDriver::advance(0.3);
    EXPECT_EQ(host->menus, 2);
}

}  // namespace
