#pragma once
// The fixture for screen tests: a fresh virtual clock, empty records of
// alerts and platform services, windows made with makeWindow() closed
// afterwards, and a failure when a screen asked for a picture the artwork
// does not have.
#include "qtsupport/ScreenDriver.h"
#include "toolkit/screens/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qttest {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A shown key window of the screen's size, deleted after the test.
    toolkit::Window* makeWindow();
    // Such a window whose root is a plain white screen, returned for the
    // test's widgets.
    toolkit::ViewController* makeScreen();

    std::shared_ptr<base::VirtualClock> clock;
    ScreenDriver driver;

private:
    std::vector<std::unique_ptr<toolkit::Window>> windows_;
};

}  // namespace qttest
