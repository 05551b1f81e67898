// The radio button and its groups, the dotted line and the view helpers,
// driven and drawn on the offscreen platform. PNGs under <build>/screens/.
#include "general/categories/UIColorUtility.h"
#include "general/controls/KXViewHelper.h"
#include "general/controls/LineView.h"
#include "general/controls/VRadioButton.h"
#include "qtsupport/ScreenTest.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/input/TextField.h"
#include "toolkit/screens/ViewController.h"
#include "toolkit/screens/Window.h"

#include <QPainter>

namespace {

// Writes "selected <title> <group>" and "unselected <title> <group>".
class RecordingRadioDelegate : public VRadioButtonDelegate {
public:
    // Logged only for a tap, never for setChecked or for buttons turned off by another button's
    // selection.
    void didSelectedRadioButton(VRadioButton* radio, const QString& groupId) override {
        log << "selected " + radio->text() + " " + groupId;
    }
    void didUnSelectedRadioButton(VRadioButton* radio, const QString& groupId) override {
        log << "unselected " + radio->text() + " " + groupId;
    }
    // Hands back and clears the log, as in the search bar test.
    QStringList take() {
        QStringList out;
        out.swap(log);
        return out;
    }
    QStringList log;
};

// Hears only selections.
class SelectionsOnly : public VRadioButtonDelegate {
public:
    // Overrides only the selection; didUnSelectedRadioButton falls back to the base class's
    // version.
    void didSelectedRadioButton(VRadioButton*, const QString&) override { ++selected; }
    int selected = 0;
};

// The pixels a widget draws over nothing.
QImage drawnAlone(QWidget* view) {
    // Filled transparent, so every pixel the widget does not paint keeps alpha 0 and ink can be
    // found by alpha alone.
    QImage out(view->size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // DrawChildren alone leaves out DrawWindowBackground, so the widget's background colour is not
    // drawn.
    view->render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

// The columns of row `y` whose opacity is at least half.
QList<int> opaqueColumns(const QImage& image, int y) {
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) >= 128) columns << x;
    return columns;
}

class SmallControlsTest : public qttest::ScreenTest {
protected:
    // Each test gets a new window with a white root screen.
    void SetUp() override {
        ScreenTest::SetUp();
        window = makeWindow();
        screen = new toolkit::ViewController;
        window->setRootViewController(screen);
        toolkit::setBackgroundColor(screen->view(), Qt::white);
        driver.settle();
    }
    VRadioButton* radio(VRadioButtonDelegate* delegate, const QString& group, const QString& title, double y) {
        // The delegate and group are given to the constructor; the title is set afterwards.
        auto* button = new VRadioButton(delegate, group, screen->view());
        button->setText(title);
        // 200 by 30 at x 20; the mark tests below rely on the height of 30.
        toolkit::setFrame(button, 20, y, 200, 30);
        button->show();
        driver.settle();
        return button;
    }

    toolkit::Window* window = nullptr;
    toolkit::ViewController* screen = nullptr;
};

TEST_F(SmallControlsTest, TappingARadioButtonSelectsItAndTurnsItsGroupOff) {
    RecordingRadioDelegate delegate;
    VRadioButton* a = radio(&delegate, "team", "A", 100);
    VRadioButton* b = radio(&delegate, "team", "B", 140);
    VRadioButton* c = radio(&delegate, "other", "C", 180);
    EXPECT_FALSE(a->checked() || a->isSelected());

    // The first tap selects; a second tap on the same button turns it off again, and both are
    // reported.
    ASSERT_TRUE(driver.tap(a));
    EXPECT_TRUE(a->checked() && a->isSelected());
    driver.tap(a);
    EXPECT_FALSE(a->checked() || a->isSelected());
    EXPECT_EQ(delegate.take(), (QStringList{"selected A team", "unselected A team"}));

    // B turned on by code says nothing; a tap selecting A turns B off quietly,
    // and leaves the other group alone.
    b->setChecked(true);
    // Checking by code reports nothing to the delegate.
    c->setChecked(true);
    EXPECT_TRUE(delegate.take().isEmpty());
    // Selecting A turns off B, which shares its group, without an "unselected" entry, and leaves C
    // in another group checked.
    driver.tap(a);
    EXPECT_FALSE(b->checked() || b->isSelected());
    EXPECT_TRUE(c->checked());
    EXPECT_EQ(delegate.take(), QStringList{"selected A team"});
    qttest::ScreenDriver::savePng(window, "radio_buttons");
}

TEST_F(SmallControlsTest, RowsOfMembersActAsCheckBoxes) {
    // Each member is a group of its own; two rows of one member share it.
    RecordingRadioDelegate delegate;
    // The group id is a per-member key, so each member forms a group of its own.
    VRadioButton* alice = radio(&delegate, "alice@zarvo.com", "Alice", 100);
    VRadioButton* bob = radio(&delegate, "bob@zarvo.com", "Bob", 140);
    VRadioButton* aliceAgain = radio(&delegate, "alice@zarvo.com", "Alice", 180);
    driver.tap(alice);
    driver.tap(bob);
    EXPECT_TRUE(alice->checked() && bob->checked());
    // The second row shares the first row's group, so selecting it turns the first row off; the
    // other member's group is untouched.
    driver.tap(aliceAgain);
    EXPECT_FALSE(alice->checked());
    EXPECT_TRUE(bob->checked());
    EXPECT_EQ(delegate.take(), (QStringList{"selected Alice alice@zarvo.com", "selected Bob bob@zarvo.com",
                                            "selected Alice alice@zarvo.com"}));
}

TEST_F(SmallControlsTest, AButtonLeavesTheGroupItWasMadeWith) {
    RecordingRadioDelegate delegate;
    VRadioButton* moved = radio(&delegate, "first", "M", 100);
    VRadioButton* stays = radio(&delegate, "second", "S", 140);
    // The buttonsInGroup checks below show the registry still lists the button under the group it
    // was constructed with.
    moved->setGroupId("second");
    EXPECT_EQ(VRadioButton::buttonsInGroup("first"), QList<VRadioButton*>{moved});
    EXPECT_EQ(VRadioButton::buttonsInGroup("second"), QList<VRadioButton*>{stays});
    // The tap looks in the new group: S is turned off.
    stays->setChecked(true);
    // The tap uses the new group id, so the button checked in "second" is turned off.
    driver.tap(moved);
    EXPECT_FALSE(stays->checked());
    EXPECT_EQ(delegate.take(), QStringList{"selected M second"});

    // Deleting a button removes it from the registry of the group it was made with.
    delete moved;
    EXPECT_TRUE(VRadioButton::buttonsInGroup("first").isEmpty());
    EXPECT_EQ(VRadioButton::buttonsInGroup("second"), QList<VRadioButton*>{stays});
    delete stays;
    EXPECT_TRUE(VRadioButton::buttonsInGroup("second").isEmpty());
}

TEST_F(SmallControlsTest, ADelegateHearsOnlyWhatItImplements) {
    SelectionsOnly delegate;
    VRadioButton* button = radio(&delegate, "g", "X", 100);
    driver.tap(button);
    driver.tap(button);
    driver.tap(button);
    // Three taps select, unselect, select: two selections heard, and the unselection goes to the
    // base class.
    EXPECT_EQ(delegate.selected, 2);
    VRadioButton* none = radio(nullptr, "g2", "Y", 140);
    driver.tap(none);
    // With no delegate the tap still toggles the button.
    EXPECT_TRUE(none->checked());
}

TEST_F(SmallControlsTest, TheMarkIsCentredOnTheLeftAndTheTitleFollows) {
    VRadioButton* button = radio(nullptr, "look", "张三", 100);
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "normal");
        button->setChecked(selected);
        const QImage drawn = drawnAlone(button);
        // The mark: 16 x 16 at (0, 7) in a 30-point-high button.
        QRect mark, title;
        // Every non-transparent pixel left of x 18 is counted as the mark and the rest as the
        // title; the union of 1 by 1 rects gives each part's bounding box.
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qAlpha(drawn.pixel(x, y)) > 0) (x < 18 ? mark : title) |= QRect(x, y, 1, 1);
        // The 16 by 16 mark sits at y 7, centring it in the 30-point height: (30 - 16) / 2 = 7.
        EXPECT_TRUE(QRect(0, 7, 16, 16).contains(mark)) << mark.x() << "," << mark.y() << " " << mark.width();
        EXPECT_GE(mark.width(), 12);
        // The title starts at x 21 or later, leaving a gap after the mark.
        EXPECT_GE(title.left(), 21);
        EXPECT_FALSE(title.isEmpty());
    }
    // The loop ends with the button selected, so this image is the selected look, compared against
    // the unselected one.
    const QImage selectedLook = drawnAlone(button);
    button->setChecked(false);
    EXPECT_NE(drawnAlone(button), selectedLook);
}

TEST_F(SmallControlsTest, TheDottedRuleOfTheLoginScreens) {
    LineView* line = LineView::initDottedWithFrame(QRectF(20, 200, 300, 4), screen->view());
    // Gray dashes with transparent gaps between them.
    line->setArrayColor({UIColorUtility::spectralColorGrayColor(), Qt::transparent});
    line->show();
    driver.settle();
    const QImage drawn = drawnAlone(line);
    for (int y : {0, 1}) {
        SCOPED_TRACE(y);
        const QList<int> columns = opaqueColumns(drawn, y);
        int dashes = 0;
        for (int x : columns) {
            // Dashes repeat every 7 columns and are 2 columns wide: a dash starts at each multiple
            // of 7, and no opaque column falls at 2 to 6 past a multiple of 7.
            if (x % 7 == 0) ++dashes;
            EXPECT_LT(x % 7, 2) << x;
        }
        // Dashes start at 0, 7, ..., 287 (41 × 7), which is 42 dashes of 2 columns each, so 84
        // columns.
        EXPECT_EQ(dashes, 42);
        EXPECT_EQ(columns.size(), 84);
        EXPECT_EQ(columns.last(), 288);  // the last dash, 287 to 289
        EXPECT_EQ(drawn.pixelColor(287, y), UIColorUtility::spectralColorGrayColor());
    }
    // Only the top two rows of the 4-point-high view are drawn.
    for (int y : {2, 3}) EXPECT_TRUE(opaqueColumns(drawn, y).isEmpty());

    // A new frame draws anew: 150 points hold 21 dashes (the last ends at 142).
    toolkit::setFrame(line, 20, 200, 150, 4);
    driver.settle();
    // At a width of 150 the last dash starts at 140 (20 × 7), so the last opaque column is 141.
    EXPECT_EQ(opaqueColumns(drawnAlone(line), 0).last(), 141);

    // The default stripes, one point each.
    LineView* plain = LineView::initDottedWithFrame(QRectF(20, 220, 14, 2), screen->view());
    // With no colours set the line uses its default colours, and column 3 of the first row is left
    // transparent.
    const QImage twoStripes = drawnAlone(plain);
    EXPECT_EQ(twoStripes.pixelColor(0, 0), QColor(0xD3, 0xDA, 0xDA));
    EXPECT_EQ(twoStripes.pixelColor(8, 1), QColor(0xBF, 0xC8, 0xC8));
    EXPECT_EQ(qAlpha(twoStripes.pixel(3, 0)), 0);
    qttest::ScreenDriver::savePng(window, "dotted_line");
}

TEST_F(SmallControlsTest, FieldsGetALeftInsetAndViewsRoundCorners) {
    // The text and the placeholder both move 10 points right.
    auto leftmostInk = [](QWidget* view) {
        const QImage drawn = drawnAlone(view);
        for (int x = 0; x < drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y)
                if (const QColor c = drawn.pixelColor(x, y); c.alpha() > 40 && qGray(c.rgb()) < 200) return x;
        return -1;
    };
    for (bool placeholder : {true, false}) {
        SCOPED_TRACE(placeholder ? "placeholder" : "text");
        auto* field = new toolkit::TextField(screen->view());
        toolkit::setBackgroundColor(field, Qt::white);
        if (placeholder)
            field->setPlaceholderText("请输入手机号");
        else
            field->setText("13800138000");
        toolkit::setFrame(field, 20, 300, 260, 40);
        field->show();
        driver.settle();
        const int before = leftmostInk(field);
        // Adds a 10-point left view that is always shown, so the text or placeholder moves right
        // by exactly 10.
        KXViewHelper::setTextFieldLeftView(field);
        driver.settle();
        EXPECT_EQ(leftmostInk(field), before + 10);
        ASSERT_TRUE(field->leftView());
        EXPECT_EQ(field->leftView()->width(), 10);
        EXPECT_EQ(field->leftViewMode(), toolkit::TextField::ViewMode::Always);
        // Deleted so the next case's field, in the same frame, is drawn alone.
        delete field;
    }

    auto* box = new QWidget(screen->view());
    toolkit::setBackgroundColor(box, Qt::white);
    // Red behind a white box, so a rounded corner shows red at the box's corner pixels.
    toolkit::setBackgroundColor(screen->view(), Qt::red);
    toolkit::setFrame(box, 20, 300, 100, 40);
    box->show();
    KXViewHelper::setRadiusToView(box);
    driver.settle();
    const QImage shown = screen->view()->grab().toImage();
    // (20, 300) and (119, 339) are the box's top left and bottom right pixels, cut away by the
    // rounding; (23, 303) and the middle of the top edge stay white.
    EXPECT_EQ(shown.pixelColor(20, 300), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(119, 339), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(23, 303), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(70, 300), QColor(Qt::white));
}

}  // namespace
