/*
 * Resets the shared state screen tests read before each test, and checks and releases it
 * afterwards. SetUp installs a fresh virtual clock and empties the alert, URL, feedback and
 * terminator records. TearDown deletes alert views and the fixture's windows, settles, and fails
 * the test on pictures that were asked for but are missing.
 */
#include "qtsupport/ScreenTest.h"

#include "base/VirtualClock.h"
#include "toolkit/alerts/AlertBase.h"
#include "toolkit/alerts/AlertRecorder.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/platform/ApplicationTerminator.h"
#include "toolkit/platform/Feedback.h"
#include "toolkit/platform/UrlOpener.h"
#include "toolkit/core/Colors.h"
#include "toolkit/screens/ViewController.h"

namespace qttest {

void ScreenTest::SetUp() {
    clock = std::make_shared<base::VirtualClock>();
    base::Clock::setShared(clock);
    toolkit::AlertRecorder::shared().clear();
    toolkit::UrlOpener::clear();
    toolkit::Feedback::clear();
    toolkit::ApplicationTerminator::clear();
    // Names left by earlier tests are discarded, so TearDown reports only the pictures this test
    // asked for.
    toolkit::ImageBundle::shared().takeMissing();
}

void ScreenTest::TearDown() {
    // Alert views are deleted here, before the windows go; entries whose view is null are skipped.
    for (const auto& r : toolkit::AlertRecorder::shared().all())
        if (r->view) delete r->view.data();
    windows_.clear();
    // Settling after the windows are destroyed delivers what their destruction posted before the
    // missing pictures are collected.
    ScreenDriver::settle();
    const QStringList missing = toolkit::ImageBundle::shared().takeMissing();
    EXPECT_TRUE(missing.isEmpty()) << "pictures missing from the artwork: "
                                   << qPrintable(missing.join(", "));
}

toolkit::Window* ScreenTest::makeWindow() {
    // One window on screen at a time: the driver searches every visible
    // window, and their order among the top-level widgets is not fixed.
    for (const auto& earlier : windows_) earlier->hide();
    // Earlier windows are only hidden, and the fixture keeps all of them until TearDown.
    windows_.push_back(std::make_unique<toolkit::Window>());
    toolkit::Window* w = windows_.back().get();
    w->makeKeyAndVisible();
    ScreenDriver::settle();
    return w;
}

toolkit::ViewController* ScreenTest::makeScreen() {
    toolkit::Window* w = makeWindow();
    auto* screen = new toolkit::ViewController;
    w->setRootViewController(screen);
    toolkit::setBackgroundColor(screen->view(), Qt::white);
    ScreenDriver::settle();
    return screen;
}

}  // namespace qttest
