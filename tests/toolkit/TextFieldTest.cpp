/*
 * Tests the toolkit TextField's editing rules by driving it through the test driver and recording
 * what it asks its delegate. RecordingDelegate logs each delegate call as a string and answers
 * with flags that the tests flip. take() hands back the log and clears it, so each check sees only
 * the calls made since the last one. The fixture puts the field and a plain QLineEdit on one
 * screen, so focus has somewhere else to go, and settles the event loop before each test.
 */
#include "qtsupport/ScreenTest.h"
#include "toolkit/input/TextField.h"
#include "toolkit/screens/ViewController.h"
#include "toolkit/screens/Window.h"

#include <QLineEdit>
#include <QSignalSpy>

using toolkit::TextField;
using toolkit::TextRange;

namespace {

// Writes every call into a log; answers as told.
class RecordingDelegate : public toolkit::TextFieldDelegate {
public:
    bool textFieldShouldBeginEditing(TextField*) override {
        log << "shouldBegin";
        return allowBegin;
    }
    void textFieldDidBeginEditing(TextField*) override { log << "didBegin"; }
    bool textFieldShouldEndEditing(TextField*) override {
        log << "shouldEnd";
        return allowEnd;
    }
    void textFieldDidEndEditing(TextField*) override { log << "didEnd"; }
    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField*, TextRange range,
                                                                 const QString& string) override {
        log << QStringLiteral("change %1,%2 \"%3\"").arg(range.location).arg(range.length).arg(string);
        return allowChange;
    }
    bool textFieldShouldReturn(TextField*) override {
        log << "shouldReturn";
        return true;
    }
    // Swapping with an empty list returns everything logged so far and leaves the log empty in one
    // step, so a later take() sees only newer calls.
    QStringList take() {
        QStringList out;
        out.swap(log);
        return out;
    }

    QStringList log;
    // All three start true, so a test that never touches them sees every begin, end and change
    // accepted.
    bool allowBegin = true, allowEnd = true, allowChange = true;
};

class TextFieldTest : public qttest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        window = makeWindow();
        screen = new toolkit::ViewController;
        window->setRootViewController(screen);
        field = new TextField(screen->view());
        field->setObjectName("field");
        field->setGeometry(10, 100, 200, 30);
        // A second focusable widget, used to check that moving focus away still goes through the
        // delegate's end check.
        other = new QLineEdit(screen->view());
        other->setGeometry(10, 200, 200, 30);
        field->setDelegate(&delegate);
        field->show();
        other->show();
        driver.settle();
    }

    toolkit::Window* window = nullptr;
    toolkit::ViewController* screen = nullptr;
    TextField* field = nullptr;
    QLineEdit* other = nullptr;
    RecordingDelegate delegate;
};

TEST_F(TextFieldTest, EachChangeIsAskedForWithTheRangeItReplaces) {
    QSignalSpy changed(field, &TextField::editingChanged);
    // Typing into a field that is not editing first asks to begin, then reports the begin, then
    // asks for the whole string as one insertion at location 0 with length 0.
    ASSERT_TRUE(driver.type(field, "你好"));
    EXPECT_EQ(delegate.take(), (QStringList{"shouldBegin", "didBegin", "change 0,0 \"你好\""}));
    EXPECT_TRUE(field->isEditing());

    // Selecting the first character makes the next typed text replace range 0,1, turning "你好" into
    // "您好".
    field->setSelection(0, 1);
    driver.type(field, "您");
    field->end(false);
    // With the cursor at the end of "您好", Backspace asks to replace range 1,1 with an empty
    // string, leaving "您".
    driver.pressKey(field, Qt::Key_Backspace);
    EXPECT_EQ(delegate.take(), (QStringList{"change 0,1 \"您\"", "change 1,1 \"\""}));
    EXPECT_EQ(field->text(), "您");
    // Three accepted changes so far give three signals: the first typing, the replacement and the
    // deletion.
    EXPECT_EQ(changed.count(), 3);

    // Refused: the text stays and no change is reported.
    delegate.allowChange = false;
    driver.type(field, "们");
    EXPECT_EQ(field->text(), "您");
    EXPECT_EQ(changed.count(), 3);
    // The delegate is still asked, at insertion point 1 after "您", even though it refuses.
    EXPECT_EQ(delegate.take(), (QStringList{"change 1,0 \"们\""}));

    // Text set by code is not asked for.
    field->setText("abc");
    EXPECT_EQ(field->text(), "abc");
    // setText does not ask the delegate, so the log stays empty.
    EXPECT_TRUE(delegate.take().isEmpty());
}

TEST_F(TextFieldTest, TheDelegateCanKeepEditingFromStartingOrEnding) {
    delegate.allowBegin = false;
    // A refused begin leaves focus and editing off, and only the question is logged, with no
    // didBegin.
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate.take(), QStringList{"shouldBegin"});

    delegate.allowBegin = true;
    EXPECT_TRUE(field->becomeFirstResponder());
    delegate.allowEnd = false;
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isEditing());
    // Moving the focus away is refused too.
    other->setFocus(Qt::MouseFocusReason);
    // Settling delivers the focus change; with ending refused, the field keeps focus and stays
    // editing.
    driver.settle();
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(field->hasFocus());

    delegate.allowEnd = true;
    // Drops the calls logged by the refused attempts, so the next check sees only the successful
    // resign.
    delegate.take();
    EXPECT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate.take(), (QStringList{"shouldEnd", "didEnd"}));
}

TEST_F(TextFieldTest, ReturnEndsEditingAfterTheEndOnExitEvent) {
    QStringList events;
    // Captures the delegate's log at the moment the signal fires, which shows that shouldReturn
    // was asked before it.
    QObject::connect(field, &TextField::editingDidEndOnExit, [&] { events << "endOnExit:" + delegate.log.join("|"); });
    QObject::connect(field, &TextField::editingDidEnd, [&] { events << "end"; });
    field->becomeFirstResponder();
    delegate.take();
    driver.pressKey(field, Qt::Key_Return);
    // Return asks shouldReturn, then emits editingDidEndOnExit, then ends editing through the
    // usual shouldEnd and didEnd.
    EXPECT_EQ(events, (QStringList{"endOnExit:shouldReturn", "end"}));
    EXPECT_EQ(delegate.take(), (QStringList{"shouldReturn", "shouldEnd", "didEnd"}));
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(TextFieldTest, ClearButtonAndLeftViewShowByMode) {
    field->setClearButtonMode(TextField::ViewMode::WhileEditing);
    // In WhileEditing mode the clear button stays off until editing starts, and it goes off again
    // when editing stops.
    EXPECT_FALSE(field->isClearButtonEnabled());
    field->becomeFirstResponder();
    EXPECT_TRUE(field->isClearButtonEnabled());
    field->resignFirstResponder();
    EXPECT_FALSE(field->isClearButtonEnabled());

    // The cursor rectangle's left edge before any left view, kept as the base for the 10-point
    // shift.
    const int before = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    auto* left = new QWidget;
    left->resize(10, 30);
    field->setLeftView(left);
    field->setLeftViewMode(TextField::ViewMode::Always);
    // A 10-point-wide left view shown Always reserves a 10-point left text margin, and the input
    // method's cursor rectangle moves right by the same 10.
    EXPECT_EQ(field->textMargins().left(), 10);
    EXPECT_EQ(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), before + 10);
    // Switched to WhileEditing on a field that is not editing, the view is hidden and the margin
    // goes back to 0.
    field->setLeftViewMode(TextField::ViewMode::WhileEditing);
    EXPECT_EQ(field->textMargins().left(), 0);
    EXPECT_FALSE(left->isVisible());
}

TEST_F(TextFieldTest, TraitsReachTheInputMethod) {
    field->setAutocapitalizationType(TextField::AutocapitalizationType::None);
    field->setAutocorrectionType(TextField::AutocorrectionType::No);
    field->setKeyboardType(TextField::KeyboardType::NumberPad);
    field->setReturnKeyType(TextField::ReturnKeyType::Search);
    // Each trait maps to a Qt hint: no autocapitalization to ImhNoAutoUppercase, no autocorrection
    // to ImhNoPredictiveText, and the number pad to ImhDigitsOnly.
    const Qt::InputMethodHints hints = field->inputMethodHints();
    EXPECT_TRUE(hints & Qt::ImhNoAutoUppercase);
    EXPECT_TRUE(hints & Qt::ImhNoPredictiveText);
    EXPECT_TRUE(hints & Qt::ImhDigitsOnly);
    // The return key type is not a hint; it is answered through the ImEnterKeyType query.
    EXPECT_EQ(field->inputMethodQuery(Qt::ImEnterKeyType).toInt(), Qt::EnterKeySearch);
}

}  // namespace
