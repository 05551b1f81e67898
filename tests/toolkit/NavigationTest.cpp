/*
 * Runs the screen fixture once with the navigation controller header built in.
 */
#include "qtsupport/ScreenTest.h"
#include "toolkit/screens/NavigationController.h"

namespace {
using ScreensTest = qttest::ScreenTest;
TEST_F(ScreensTest, Builds) {}
}  // namespace
