// The bar's frames per state: keyboard, each panel, back to the keyboard,
// disengaged; the height it reports; the growth of the text view.
#include "BarTestFixture.h"

#include "input/bar/JJTextView.h"
#include "input/panels/IMTextBarExpandView.h"
#include "input/panels/VoiceChatView.h"
#include "input/widgets/StateButton.h"
#include "toolkit/drawing/ImageView.h"

#include <QTest>

using namespace inputtest;

namespace {

enum class Step { Focus, Voice, Emotion, Expand, Again, Disengage, RecordToggle };

const char* stepName(Step step)
{
    switch (step) {
    case Step::Focus: return "Keyboard";
    case Step::Voice: return "Voice";
    case Step::Emotion: return "Emoticons";
    case Step::Expand: return "Plus";
    case Step::Again: return "SameButtonAgain";
    case Step::Disengage: return "Disengaged";
    case Step::RecordToggle: return "RecordToggle";
    }
    return "?";
}

// A sequence of steps and where the bar then stands: its y measured up from
// the host's bottom, the height last reported, the panel shown.
struct ModeCase {
    std::vector<Step> steps;
    double distanceFromBottom;
    double reported;
    const char* panel;  // objectName of the panel shown, or ""
};

void PrintTo(const ModeCase& c, std::ostream* os)
{
    for (Step s : c.steps) *os << stepName(s);
}

class BarModeTest : public BarTest, public ::testing::WithParamInterface<ModeCase> {
protected:
    StateButton* lastButton = nullptr;

    void run(IMTextBar* bar, Step step)
    {
        switch (step) {
        case Step::Focus: driver.tap(bar->textView()); break;
        case Step::Voice: lastButton = bar->voiceButton(); driver.tap(lastButton); break;
        case Step::Emotion: lastButton = bar->emotionButton(); driver.tap(lastButton); break;
        case Step::Expand: lastButton = bar->expandButton(); driver.tap(lastButton); break;
        case Step::Again: driver.tap(lastButton); break;
        case Step::Disengage: bar->needFirstResponder(false); break;
        case Step::RecordToggle: driver.tap(bar->recordButton()); break;
        }
        qttest::ScreenDriver::advance(0.5);
    }
};

TEST_P(BarModeTest, TheBarStandsWhereItsStateSays)
{
    const ModeCase c = GetParam();
    IMTextBar* bar = makeBar();
    for (Step step : c.steps) run(bar, step);
    const double H = host_->view()->height();
    EXPECT_NEAR(H - toolkit::frame(bar).y(), c.distanceFromBottom, 1e-6);
    ASSERT_FALSE(host_->heights.empty());
    EXPECT_DOUBLE_EQ(host_->heights.back().first, c.reported);
    for (const char* name : {"voiceChatView", "emotionContainer", "expandView"}) {
        QWidget* panel = bar->findChild<QWidget*>(name);
        const bool shown = std::string(name) == c.panel;
        if (shown) ASSERT_NE(panel, nullptr) << name;
        // A panel never opened may not be built yet; it is not shown either.
        EXPECT_EQ(panel && panel->isVisible(), shown) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, BarModeTest,
    ::testing::Values(ModeCase{{Step::Focus}, 50, 0, ""},
                      ModeCase{{Step::Emotion}, 266, 216, "emotionContainer"},
                      ModeCase{{Step::Expand}, 266, 216, "expandView"},
                      ModeCase{{Step::Voice}, 266, 216, "voiceChatView"},
                      // The keyboard-hide of the text view while a panel opens leaves the bar there.
                      ModeCase{{Step::Focus, Step::Emotion}, 266, 216, "emotionContainer"},
                      ModeCase{{Step::Emotion, Step::Expand}, 266, 216, "expandView"},
                      ModeCase{{Step::Emotion, Step::Again}, 50, 0, "emotionContainer"},
                      ModeCase{{Step::Expand, Step::Disengage}, 50, 0, "expandView"},
                      ModeCase{{Step::Voice, Step::RecordToggle}, 50, 8, "voiceChatView"},
                      ModeCase{{Step::Voice, Step::RecordToggle, Step::RecordToggle}, 266, 216, "voiceChatView"}),
    [](const auto& info) {
        std::string name;
        for (Step s : info.param.steps) name += stepName(s);
        return name;
    });

TEST_F(BarTest, PressingTheEmoticonButtonTwiceReturnsToTheKeyboard)
{
    IMTextBar* bar = makeBar();
    driver.tap(bar->emotionButton());
    EXPECT_TRUE(bar->emotionButton()->isSelected());
    EXPECT_FALSE(bar->textView()->isFirstResponder());
    driver.tap(bar->emotionButton());
    EXPECT_FALSE(bar->emotionButton()->isSelected());
    EXPECT_TRUE(bar->textView()->isFirstResponder());
}

// Another window of the application takes the activation from the bar's.
void activateInstead(QWidget& other)
{
    other.setGeometry(400, 0, 100, 100);
    other.show();
    other.activateWindow();
    qttest::ScreenDriver::settle();
}

// Focus given while another window is active waits for this window's
// activation (a scripted answer focuses the field so); the emoticon button
// pressed meanwhile keeps its panel when the window then becomes active.
TEST_F(BarTest, AFocusWaitingForTheWindowDoesNotTakeTheEmoticonPanelBack)
{
    IMTextBar* bar = makeBar();
    QWidget* window = bar->window();
    QWidget other;
    activateInstead(other);
    ASSERT_FALSE(window->isActiveWindow());
    bar->textView()->setFocus(Qt::OtherFocusReason);
    ASSERT_FALSE(bar->textView()->isFirstResponder());

    driver.tap(bar->emotionButton());
    EXPECT_TRUE(bar->emotionButton()->isSelected());
    window->activateWindow();
    driver.settle();
    ASSERT_TRUE(window->isActiveWindow());
    EXPECT_TRUE(bar->emotionButton()->isSelected());
    EXPECT_FALSE(bar->textView()->isFirstResponder());
    QWidget* panel = bar->findChild<QWidget*>("emotionContainer");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(host_->heights.back().first, toolkit::frame(bar->textView()).height() + 216 - 30);
}

TEST_F(BarTest, APressOnTheFieldThatActivatesTheWindowBeginsTyping)
{
    IMTextBar* bar = makeBar();
    QWidget* window = bar->window();
    QWidget other;
    activateInstead(other);
    ASSERT_FALSE(window->isActiveWindow());

    // The person's first click lands on the field of a window that is not
    // active yet; the window system activates it for that click.
    QWidget* field = bar->textView();
    ASSERT_TRUE(driver.tapAt(window, field->mapTo(window, field->rect().center())));
    window->activateWindow();
    driver.settle();
    ASSERT_TRUE(window->isActiveWindow());
    EXPECT_TRUE(bar->textView()->isFirstResponder()) << "the click was lost: nothing to type into";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hi"));
    EXPECT_EQ(bar->textView()->toPlainText(), QStringLiteral("hi"));
}

TEST_F(BarTest, OnlyTheFirstKeyboardReportAsksToScrollUnlessSomethingWasSent)
{
    IMTextBar* bar = makeBar();
    driver.tap(bar->textView());
    ASSERT_EQ(host_->heights.size(), 1u);
    EXPECT_TRUE(host_->heights[0].second);
    bar->needFirstResponder(false);
    driver.tap(bar->textView());
    EXPECT_FALSE(host_->heights.back().second);
    driver.type(bar->textView(), QStringLiteral("hi"));
    QTest::keyClick(bar->textView(), Qt::Key_Return);
    // The report after the send asks to scroll.
    EXPECT_TRUE(host_->heights.back().second);
}

TEST_F(BarTest, ASendTellsTheHostWhatTheBarStillCovers)
{
    // From a field that never had the keyboard (the text handed in as an
    // input method commits it) the bar stays at rest, and so must the host's
    // table; from the emoticon panel the panel stays up.
    IMTextBar* bar = makeBar();
    const double field = toolkit::frame(bar->textView()).height();
    ASSERT_FALSE(bar->textView()->isFirstResponder());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("typed elsewhere"));
    QCoreApplication::sendEvent(bar->textView(), &commit);
    QTest::keyClick(bar->textView(), Qt::Key_Return);
    ASSERT_EQ(host_->sentTexts.back(), "typed elsewhere");
    EXPECT_EQ(host_->heights.back().first, field - 30);

    driver.tap(bar->emotionButton());
    bar->textView()->setPlainText(QStringLiteral("from the panel"));
    bar->sendButtonClick();
    ASSERT_EQ(host_->sentTexts.back(), "from the panel");
    EXPECT_EQ(host_->heights.back().first, toolkit::frame(bar->textView()).height() + 216 - 30);
}

TEST_F(BarTest, TheTextViewGrowsLineByLineUpToItsLimit)
{
    IMTextBar* bar = makeBar();
    driver.tap(bar->textView());
    qttest::ScreenDriver::advance(0.5);
    JJTextView* text = bar->textView();
    driver.type(text, QStringLiteral("1"));
    const double oneLine = text->contentSize().height();
    const double barY = toolkit::frame(bar).y();
    const double line = text->lineHeight();
    for (int i = 2; i <= 10; ++i) {
        QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
        driver.type(text, QString::number(i));
    }
    // Eight lines at most; the rest scrolls inside.
    const double grown = toolkit::frame(text).height();
    EXPECT_NEAR(grown, 8 * line, 0.5);
    // Each step moves the bar by the change in whole points.
    EXPECT_NEAR(toolkit::frame(bar).y(), barY - (grown - oneLine), 7);
    EXPECT_NEAR(toolkit::frame(bar->textViewBackgroundView()).height(), grown + 5, 0.01);
    // Back to one line: the bar comes down again.
    text->selectAll();
    QTest::keyClick(text, Qt::Key_Backspace);
    driver.type(text, QStringLiteral("x"));
    EXPECT_NEAR(toolkit::frame(bar).y(), barY, 1);
}

TEST_F(BarTest, ASmallHeightChangeResizesTheTextViewButDoesNotMoveTheBar)
{
    IMTextBar* bar = makeBar();
    JJTextView* text = bar->textView();
    const QRectF before = toolkit::frame(bar);
    const double panelY = toolkit::frame(bar->expandView()).y();
    text->setContentSize(QSizeF(text->width(), text->contentSize().height() + 9));
    EXPECT_EQ(toolkit::frame(bar).y(), before.y());
    EXPECT_EQ(toolkit::frame(bar->expandView()).y(), panelY);
    text->setContentSize(QSizeF(text->width(), text->contentSize().height() + 10));
    EXPECT_EQ(toolkit::frame(bar).y(), before.y() - 10);
    EXPECT_EQ(toolkit::frame(bar->expandView()).y(), panelY + 10);
}

TEST_F(BarTest, AHostWithoutRootFrameMeasuresAgainstTheScreen)
{
    IMTextBar bar(QRectF(0, 600, 375, 480));
    EXPECT_EQ(bar.rootFrame(), toolkit::Screen::bounds());
}

}  // namespace
