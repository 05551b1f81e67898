/*
 * Checks the process-wide clock: shared() keeps returning one SystemClock until setShared replaces
 * it, and setShared(nullptr) brings a system clock back. The test restores the original clock for
 * later tests.
 */
#include "base/Clock.h"

#include "base/SystemClock.h"
#include "base/VirtualClock.h"

#include <gtest/gtest.h>

using base::Clock;

namespace {

TEST(ClockTest, SharedIsOneSystemClockUntilReplacedAndComesBackWhenCleared) {
    auto original = Clock::shared();
    EXPECT_NE(std::dynamic_pointer_cast<base::SystemClock>(original), nullptr);
    EXPECT_EQ(Clock::shared(), original);

    auto virtualClock = std::make_shared<base::VirtualClock>(42);
    Clock::setShared(virtualClock);
    EXPECT_EQ(Clock::shared(), virtualClock);
    EXPECT_DOUBLE_EQ(Clock::shared()->now(), 42);

    Clock::setShared(nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<base::SystemClock>(Clock::shared()), nullptr);
    Clock::setShared(original);
}

}  // namespace
