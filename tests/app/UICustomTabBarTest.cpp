// The custom tab bar: selection by tap, the selected item letting touches
// through to its tap area (single tap shakes the first badge, double tap is
// reported), and the numeric badge's shape.
#include "app/tabs/CustomTabBarButton.h"
#include "app/tabs/UICustomTabBar.h"

#include "qtsupport/ScreenTest.h"
#include "toolkit/core/Frame.h"
#include "toolkit/screens/ViewController.h"
#include "toolkit/screens/Window.h"

#include <QLabel>

namespace {

// Puts a four-item UICustomTabBar, 375 wide and 47.5 high, on a plain screen, and records its
// delegate calls in two lists, one for selections and one for double taps. The driver finds the
// buttons and their tap areas by object name, and the bar finds the same widgets by tag. Timed
// behaviour, the wait for a second tap and the badge shake, is stepped with driver.advance.
struct RecordingDelegate : UICustomTabBarDelegate {
    std::vector<unsigned> selected;
    std::vector<unsigned> doubled;
    void customTabBarDidSelectIndex(UICustomTabBar&, unsigned index) override { selected.push_back(index); }
    void customTabBarDoubleClickIndex(UICustomTabBar&, unsigned index) override { doubled.push_back(index); }
};

class UICustomTabBarTest : public qttest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        window_ = makeWindow();
        auto* screen = new toolkit::ViewController;
        window_->setRootViewController(screen);
        bar_ = new UICustomTabBar(4, QRectF(0, 600, 375, 47.5), screen);
        bar_->show();
        // The delegate is attached only after construction; the first test expects the initial
        // selection of item 0 to go unreported.
        bar_->setDelegate(&delegate_);
        driver.settle();
    }
    // The numeric badge label of item i's button.
    QLabel* badge(unsigned i) { return bar_->buttonAtIndex(i)->badgeNumberLabel(); }

    toolkit::Window* window_ = nullptr;
    UICustomTabBar* bar_ = nullptr;
    RecordingDelegate delegate_;
};

TEST_F(UICustomTabBarTest, StartsOnTheFirstItemWithoutTellingAnyone) {
    EXPECT_EQ(bar_->selectedIndex(), 0u);
    EXPECT_TRUE(bar_->buttonAtIndex(0)->isSelected());
    EXPECT_TRUE(delegate_.selected.empty());
    // Tags and object names must agree: area tags are 101 plus the index, button tags 100011 plus
    // the index.
    EXPECT_EQ(bar_->viewWithTag(101 + 2), driver.find("tabBarArea2"));
    EXPECT_EQ(bar_->viewWithTag(100011 + 3), driver.find("tabBarButton3"));
    // Each button is 375 / 4 = 93.75 wide, so button 1 starts at x 93.75, 2 below the bar's top,
    // and is as tall as the bar.
    EXPECT_EQ(toolkit::frame(driver.find("tabBarButton1")), QRectF(375.0 / 4, 2, 375.0 / 4, 47.5));
}

TEST_F(UICustomTabBarTest, TappingAnItemSelectsItOnceAndFreesThePreviousOne) {
    ASSERT_TRUE(driver.tap("tabBarButton2"));
    EXPECT_EQ(bar_->selectedIndex(), 2u);
    EXPECT_EQ(delegate_.selected, std::vector<unsigned>{2});
    EXPECT_FALSE(bar_->buttonAtIndex(0)->isSelected());
    // The selected button lets mouse events through so taps reach the tap area beneath it; the
    // previous button takes them again.
    EXPECT_FALSE(bar_->buttonAtIndex(0)->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(bar_->buttonAtIndex(2)->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Again: the touch reaches the tap area, not the button.
    ASSERT_TRUE(driver.tap("tabBarArea2"));
    // Half a second is past the double-tap wait; the repeated tap is not reported as a selection,
    // and item 2's badge does not shake.
    driver.advance(0.5);
    EXPECT_EQ(delegate_.selected, std::vector<unsigned>{2});
    EXPECT_FALSE(bar_->isShakingBadge());

    ASSERT_TRUE(driver.tap("tabBarButton0"));
    EXPECT_EQ(delegate_.selected, (std::vector<unsigned>{2, 0}));
}

TEST_F(UICustomTabBarTest, SingleTapOnTheSelectedFirstItemShakesItsBadgeAndDoubleTapIsReported) {
    // Gives item 0 a badge of 3 so there is something to shake.
    bar_->setBadgeNumberByItemIndex(3, 0);
    const QRectF home = toolkit::frame(badge(0));
    ASSERT_TRUE(driver.tap("tabBarArea0"));
    // A single tap waits for a possible second tap before acting.
    EXPECT_FALSE(bar_->isShakingBadge());  // waiting for a second tap
    // After 0.35 s the wait is over and the shake has begun, moving the badge off its x.
    driver.advance(0.35);
    EXPECT_TRUE(bar_->isShakingBadge());
    EXPECT_NE(toolkit::frame(badge(0)).x(), home.x());
    // 0.6 s later the shake has ended and the badge is back exactly where it was.
    driver.advance(0.6);
    EXPECT_FALSE(bar_->isShakingBadge());
    EXPECT_EQ(toolkit::frame(badge(0)), home);

    // A double tap is reported once and starts no shake.
    ASSERT_TRUE(driver.doubleTap(driver.find("tabBarArea0")));
    driver.advance(0.5);
    EXPECT_EQ(delegate_.doubled, std::vector<unsigned>{0});
    EXPECT_FALSE(bar_->isShakingBadge());
}

TEST_F(UICustomTabBarTest, BadgeIsHiddenForZeroACircleForOneDigitAndAPillForMore) {
    struct Case {
        unsigned long count;
        bool shown;
        const char* text;
    } cases[] = {{7, true, "7"}, {120, true, "120"}, {0, false, "0"}};
    for (const auto& c : cases) {
        bar_->setBadgeNumberByItemIndex(c.count, 0);
        EXPECT_EQ(badge(0)->isVisible(), c.shown) << c.count;
        EXPECT_EQ(badge(0)->text(), c.text);
        const QRectF f = toolkit::frame(badge(0));
        // The height is always 15: one digit gives a 15-wide circle, three digits a wider pill.
        EXPECT_EQ(f.height(), 15);
        if (c.count == 7) {
            EXPECT_EQ(f.width(), 15);
            // A red badge with white digits, even inside its button.
            const QImage shown = badge(0)->grab().toImage();
            // Sampled at the top centre, one pixel in: red above 200 with green below 60 shows the
            // red fill is drawn.
            const QColor corner = shown.pixelColor(shown.width() / 2, 1);
            EXPECT_GT(corner.red(), 200);
            EXPECT_LT(corner.green(), 60);
        }
        if (c.count == 120) EXPECT_GT(f.width(), 15);
    }
}

}  // namespace
