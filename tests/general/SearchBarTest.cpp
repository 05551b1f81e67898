// The search bar as the lists set it up, driven like a user: layout for
// the list widths, the text's alignment, every delegate operation in order,
// a delegate that implements nothing, one that refuses changes. PNGs under
// <build>/screens/.
#include "general/categories/UIColorUtility.h"
#include "general/controls/SearchBar.h"
#include "general/platform/LocalizedStrings.h"
#include "qtsupport/ScreenTest.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/ViewController.h"
#include "toolkit/screens/Window.h"

#include <QLabel>
#include <QPushButton>

using toolkit::TextField;

// Lets gtest print a QRectF as "(x, y, width, height)" when a frame comparison fails, instead of
// its raw bytes.
inline void PrintTo(const QRectF& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace {

// Writes each operation as its number (1 to 9) with its arguments.
class RecordingDelegate : public SearchBarDelgt {
public:
    // Operation 1 is logged after an accepted edit, so each "1:" entry follows the "2:" entry of
    // the same edit, as in "2:0,0,ab" then "1:ab".
    void searchBarTextDidChange(SearchBar*, const QString& text) override { log << "1:" + text; }
    // Operation 2 logs location, length and replacement; returning allowChange as false keeps the
    // bar's text and no "1:" entry follows. Backspace on "ab" logs "2:1,1,": location 1, length 1,
    // empty replacement.
    bool searchBarShouldChangeTextInRangeReplacementText(SearchBar*, toolkit::TextRange range,
                                                         const QString& text) override {
        log << QStringLiteral("2:%1,%2,%3").arg(range.location).arg(range.length).arg(text);
        return allowChange;
    }
    // Operation 3 always allows editing, so a tap on the field logs "3" then "4".
    bool searchBarShouldBeginEditing(SearchBar*) override {
        log << "3";
        return true;
    }
    void searchBarTextDidBeginEditing(SearchBar*) override { log << "4"; }
    // Operation 5 hands back allowEnd; when it is false, resignFirstResponder fails and no "6" is
    // logged.
    bool searchBarShouldEndEditing(SearchBar*) override {
        log << "5";
        return allowEnd;
    }
    void searchBarTextDidEndEditing(SearchBar*) override { log << "6"; }
    // Records the alignment at the moment of the search, which shows whether the bar re-aligned
    // its text before asking 5 and 6.
    void searchBarSearchButtonClicked(SearchBar* bar) override {
        log << QStringLiteral("7:%1").arg(bar->textField()->alignment() & Qt::AlignHCenter ? "centred" : "left");
    }
    // Swaps the log with an empty list, so each call returns only what came after the previous
    // call; tests also call it to throw away setup entries.
    QStringList take() {
        QStringList out;
        out.swap(log);
        return out;
    }
    QStringList log;
    bool allowChange = true;
    bool allowEnd = true;
};

class SearchBarTest : public qttest::ScreenTest {
protected:
    // Made as every list makes it.
    // As the lists put it: below the status bar and a navigation bar.
    SearchBar* makeBar(SearchBarDelgt* delegate, double width = 320, double y = 64) {
        // The window and its white root screen are made on the first call only and reused, so one
        // test can put several bars on the same screen.
        if (!window) {
            window = makeWindow();
            screen = new toolkit::ViewController;
            window->setRootViewController(screen);
            toolkit::setBackgroundColor(screen->view(), Qt::white);
            driver.settle();
        }
        // Made with an empty frame; the real frame is set once all properties are in place, so the
        // bar is laid out at the requested width.
        auto* bar = new SearchBar(QRectF(), QString(), screen->view());
        bar->setPlaceHolder(QString::fromStdString(LocalizedStrings::text("common_search_tips")));
        bar->setReturnKeyType(TextField::ReturnKeyType::Search);
        bar->setAutocapitalizationType(TextField::AutocapitalizationType::None);
        bar->setAutocorrectionType(TextField::AutocorrectionType::No);
        bar->setDelegate(delegate);
        // Text set by code does not reach the delegate, so the log is still empty when the bar is
        // handed back.
        bar->setText("");
        toolkit::setFrame(bar, 0, y, width, 44);
        bar->show();
        // Lets pending layout and painting run before the caller reads frames or pixels.
        driver.settle();
        return bar;
    }

    toolkit::Window* window = nullptr;
    toolkit::ViewController* screen = nullptr;
};

TEST_F(SearchBarTest, PartsAreLaidOutForTheBarsWidth) {
    struct Case {
        double width;
        bool centred;
        QRectF field;
        QRectF textField;
    };
    // The field is inset 8 points on each side (320 - 16 = 304, 375 - 16 = 359); the text field
    // starts at 22 and is 30 narrower than the bar when left aligned (290, 345), 14 narrower again
    // when centred (276). The 320.5 case gives the same rects as 320.
    const Case cases[] = {
        {320, false, {8, 8, 304, 28}, {22, 9, 290, 28}},
        {320, true, {8, 8, 304, 28}, {22, 9, 276, 28}},
        {320.5, false, {8, 8, 304, 28}, {22, 9, 290, 28}},
        {375, false, {8, 8, 359, 28}, {22, 9, 345, 28}},
    };
    RecordingDelegate delegate;
    SearchBar* bar = makeBar(&delegate);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.centred ? " centred" : " left"));
        // Only a search that ends with an empty field centres the text.
        bar->setText(c.centred ? "" : "x");
        // Starts editing and then searches, which is what sets the alignment for this case.
        bar->becomeFirstResponder();
        driver.pressKey(bar->textField(), Qt::Key_Return);
        toolkit::setFrame(bar, 0, 0, c.width, 44);
        // Runs the whole layout animation; frames read earlier would be part way between the two
        // widths.
        driver.advance(SearchBar::kLayoutDuration);
        // The background image always spans the full bar.
        EXPECT_EQ(toolkit::frame(bar->imageViewBG()), QRectF(0, 0, c.width, 44));
        EXPECT_EQ(toolkit::frame(bar->searchTextBG()), c.field);
        EXPECT_EQ(toolkit::frame(bar->textField()), c.textField);
    }
}

TEST_F(SearchBarTest, LooksLikeALightStripWithAWhiteRoundedField) {
    RecordingDelegate delegate;
    SearchBar* bar = makeBar(&delegate, 375, 64);
    // The placeholder is the localized text for the key "common_search_tips".
    EXPECT_EQ(bar->placeHolder(), "搜索");
    EXPECT_EQ(bar->textField()->font(), toolkit::Fonts::systemFont(14));
    EXPECT_EQ(bar->returnKeyType(), TextField::ReturnKeyType::Search);
    EXPECT_EQ(bar->textField()->clearButtonMode(), TextField::ViewMode::WhileEditing);
    EXPECT_FALSE(bar->textField()->hasFrame());

    // Grabbed in the bar's own coordinates; the field occupies (8, 8) to (367, 36) at this width.
    const QImage shown = bar->grab().toImage();
    const QColor strip = UIColorUtility::spectralColorLightColor();
    EXPECT_EQ(shown.pixelColor(2, 2), strip);
    EXPECT_EQ(shown.pixelColor(8, 8), strip);        // the field's corner is rounded off
    EXPECT_EQ(shown.pixelColor(12, 22), QColor(Qt::white));
    // x 370 lies in the bar's right margin, past the field's right edge at 367.
    EXPECT_EQ(shown.pixelColor(370, 22), strip);

    // The spare parts stay out of sight.
    for (QWidget* part : std::initializer_list<QWidget*>{bar->buttonBack(), bar->buttonBar(), bar->labelHint(),
                                                         bar->indicatorView()})
        EXPECT_FALSE(part->isVisible()) << part->objectName().toStdString();
    // The visibility flags agree with the hidden widgets.
    EXPECT_FALSE(bar->isBackButtonShow() || bar->isButtonShow() || bar->isIndicatorShow() || bar->isLabelShow());

    qttest::ScreenDriver::savePng(window, "search_bar_placeholder");
    // Checks that no label text is cut off in the screenshot just saved.
    EXPECT_TRUE(driver.clippedTexts().isEmpty()) << driver.clippedTexts().join("\n").toStdString();
    driver.tap(bar->textField());
    driver.type(bar->textField(), "张三");
    qttest::ScreenDriver::savePng(window, "search_bar_typing");
    EXPECT_TRUE(driver.clippedTexts().isEmpty()) << driver.clippedTexts().join("\n").toStdString();
}

TEST_F(SearchBarTest, EditingReachesTheDelegateInOrder) {
    RecordingDelegate delegate;
    SearchBar* bar = makeBar(&delegate);
    EXPECT_FALSE(bar->textField()->alignment() & Qt::AlignHCenter);  // a new bar starts left aligned

    // Asserted because every later step needs the field focused.
    ASSERT_TRUE(driver.tap(bar->textField()));
    EXPECT_TRUE(bar->isFirstResponder());
    driver.type(bar->textField(), "ab");
    driver.pressKey(bar->textField(), Qt::Key_Backspace);
    // The two typed letters arrive as one insertion at 0, length 0; backspace replaces the range
    // at 1, length 1, with nothing.
    EXPECT_EQ(delegate.take(), (QStringList{"3", "4", "2:0,0,ab", "1:ab", "2:1,1,", "1:a"}));

    // Search with a letter typed: the text stays left; the keyboard goes.
    driver.pressKey(bar->textField(), Qt::Key_Return);
    // The search is reported before the bar asks to end editing, and the bar then resigns on its
    // own.
    EXPECT_EQ(delegate.take(), (QStringList{"7:left", "5", "6"}));
    EXPECT_FALSE(bar->isFirstResponder());

    // Search with an empty field: the placeholder moves to the middle, in
    // 0.15 s of clock time.
    driver.tap(bar->textField());
    // Emptying the field: the take() below drops the 3, 4, 2 and 1 entries this produces.
    bar->textField()->selectAll();
    driver.pressKey(bar->textField(), Qt::Key_Delete);
    delegate.take();
    driver.pressKey(bar->textField(), Qt::Key_Return);
    // "centred" at the time of 7: the alignment is switched before the delegate hears of the
    // search.
    EXPECT_EQ(delegate.take(), (QStringList{"7:centred", "5", "6"}));
    // The width is not changed at once; the animation starts from 290.
    EXPECT_EQ(toolkit::frame(bar->textField()).width(), 290);
    driver.advance(SearchBar::kLayoutDuration / 2);
    const double halfway = toolkit::frame(bar->textField()).width();
    // Halfway through the duration the width is strictly between the two ends.
    EXPECT_LT(halfway, 290);
    EXPECT_GT(halfway, 276);
    driver.advance(SearchBar::kLayoutDuration / 2);
    EXPECT_EQ(toolkit::frame(bar->textField()).width(), 276);
    qttest::ScreenDriver::savePng(window, "search_bar_centred");
    EXPECT_TRUE(driver.clippedTexts().isEmpty()) << driver.clippedTexts().join("\n").toStdString();

    // Editing again moves it back to the left.
    driver.tap(bar->textField());
    // A tap begins editing and, after one full duration, the text is left aligned and 290 wide
    // again.
    driver.advance(SearchBar::kLayoutDuration);
    EXPECT_FALSE(bar->textField()->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(toolkit::frame(bar->textField()).width(), 290);
}

TEST_F(SearchBarTest, ResigningReAlignsAndAsksTheDelegate) {
    RecordingDelegate delegate;
    SearchBar* bar = makeBar(&delegate);
    // The bar is empty, which decides the centred alignment checked below.
    bar->becomeFirstResponder();
    delegate.allowEnd = false;
    delegate.take();
    // The refusal from operation 5 makes resign return false and keeps the focus.
    EXPECT_FALSE(bar->resignFirstResponder());
    EXPECT_TRUE(bar->isFirstResponder());
    EXPECT_TRUE(bar->textField()->alignment() & Qt::AlignHCenter);  // empty: centred all the same
    delegate.allowEnd = true;
    EXPECT_TRUE(bar->resignFirstResponder());
    EXPECT_FALSE(bar->isFirstResponder());
    // One "5" per resign attempt, and "6" only for the one that succeeded.
    EXPECT_EQ(delegate.take(), (QStringList{"5", "5", "6"}));
    // A bar that has resigned can still take the focus again.
    EXPECT_TRUE(bar->canBecomeFirstResponder());
}

TEST_F(SearchBarTest, ADelegateThatImplementsNothingAllowsEverything) {
    // The base class is used directly: its defaults let editing begin, change and end.
    SearchBarDelgt silent;
    SearchBar* bar = makeBar(&silent);
    ASSERT_TRUE(driver.tap(bar->textField()));
    driver.type(bar->textField(), "李四");
    EXPECT_EQ(bar->text(), "李四");
    driver.pressKey(bar->textField(), Qt::Key_Return);
    EXPECT_FALSE(bar->isFirstResponder());
    EXPECT_TRUE(bar->becomeFirstResponder());
    EXPECT_TRUE(bar->resignFirstResponder());

    // A null delegate is accepted too; this second bar sits at y 50 on the same screen.
    SearchBar* none = makeBar(nullptr, 320, 50);
    ASSERT_TRUE(driver.tap(none->textField()));
    driver.type(none->textField(), "x");
    EXPECT_EQ(none->text(), "x");
}

TEST_F(SearchBarTest, ARefusedChangeKeepsTheTextAndIsNotReported) {
    RecordingDelegate delegate;
    SearchBar* bar = makeBar(&delegate);
    driver.tap(bar->textField());
    driver.type(bar->textField(), "王");
    delegate.allowChange = false;
    delegate.take();
    // With changes refused, typing is still offered to the delegate as an insertion at 1, length
    // 0, and backspace as a deletion at 0, length 1.
    driver.type(bar->textField(), "五");
    driver.pressKey(bar->textField(), Qt::Key_Backspace);
    EXPECT_EQ(bar->text(), "王");
    // Only "2:" entries: a refused change is never followed by "1:".
    EXPECT_EQ(delegate.take(), (QStringList{"2:1,0,五", "2:0,1,"}));
}

// The lists set the text by code (empty at creation, cleared on cancel).
TEST_F(SearchBarTest, TextSetByCodeIsNotReported) {
    RecordingDelegate delegate;
    SearchBar* bar = makeBar(&delegate);
    bar->setText("abc");
    EXPECT_EQ(bar->text(), "abc");
    // Setting the text by code logs nothing, not even operation 2.
    EXPECT_TRUE(delegate.take().isEmpty());
}

}  // namespace
