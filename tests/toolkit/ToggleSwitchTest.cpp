#include "qtsupport/ScreenTest.h"
#include "toolkit/input/ToggleSwitch.h"
#include "toolkit/screens/ViewController.h"

#include <QImage>
#include <QSignalSpy>

namespace {

class ToggleSwitchTest : public qttest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        toggle = new toolkit::ToggleSwitch(makeScreen()->view());
        toggle->setGeometry(20, 100, 60, 25);
        toggle->show();
        driver.settle();
    }
    // The track's colour at its left end, where the knob never reaches
    // (the 41-point track is centred in the 60-point frame).
    QColor track() {
        const QImage picture = toggle->grab().toImage();
        const double scale = picture.devicePixelRatio();
        return picture.pixelColor(static_cast<int>(10.2 * scale), picture.height() / 2);
    }

    toolkit::ToggleSwitch* toggle = nullptr;
};

TEST_F(ToggleSwitchTest, ATapIsAUsersChangeThatSlidesWhileSettingInCodeIsSilent) {
    QSignalSpy toggled(toggle, &QAbstractButton::toggled);
    QSignalSpy clicked(toggle, &QAbstractButton::clicked);

    toggle->setOn(true, true);
    toggle->setOn(false, false);
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_FALSE(toggle->isOn());

    ASSERT_TRUE(driver.tap(toggle));
    EXPECT_TRUE(toggle->isOn());
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    EXPECT_EQ(clicked.count(), 1);

    // Half-way the track is neither colour; after the slide it is the on green.
    driver.advance(toolkit::ToggleSwitch::kSlide / 2);
    const QColor between = track();
    driver.advance(toolkit::ToggleSwitch::kSlide);
    const QColor on = track();
    EXPECT_GT(on.green(), 200);
    EXPECT_LT(on.red(), 100);
    EXPECT_GT(between.red(), on.red());

    toggle->setOn(false, false);
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_EQ(track().red(), track().green());
}

}  // namespace
