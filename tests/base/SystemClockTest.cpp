#include "base/SystemClock.h"

#include "base/MainQueue.h"
#include "base/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <functional>
#include <future>
#include <string>
#include <vector>

using base::MainQueue;
using base::SystemClock;
using base::TimerId;

namespace {

constexpr double kPatience = 60;  // seconds; generous for a loaded machine

class SystemClockTest : public ::testing::Test {
protected:
    void SetUp() override { main->drain(); }
    void TearDown() override { main->drain(); }

    std::shared_ptr<MainQueue> main = MainQueue::shared();
    SystemClock clock;
};

TEST_F(SystemClockTest, NowIsWallTime) {
    EXPECT_LT(std::fabs(clock.now() - static_cast<double>(std::time(nullptr))), 5.0);
}

TEST_F(SystemClockTest, ShortTimerFiresOnItsQueueOnlyWhenThatQueueRuns) {
    std::atomic<bool> fired{false};
    bool onMain = false;
    const TimerId id = clock.schedule(0.02, main, [&] {
        onMain = main->isCurrent();
        fired = true;
    });
    EXPECT_TRUE(main->runUntil([&] { return fired.load(); }, kPatience));
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(clock.isScheduled(id));
}

TEST_F(SystemClockTest, RepeatingTimerKeepsFiringUntilCancelled) {
    std::atomic<int> ticks{0};
    TimerId id = 0;
    id = clock.schedule(0.01, main, [&] {
        if (++ticks == 3) clock.cancel(id);
    }, 0.01);
    EXPECT_TRUE(main->runUntil([&] { return ticks >= 3; }, kPatience));
    EXPECT_FALSE(clock.isScheduled(id));
    // One more timer after it shows nothing else of the cancelled one arrives.
    std::atomic<bool> marker{false};
    clock.schedule(0.05, main, [&] { marker = true; });
    EXPECT_TRUE(main->runUntil([&] { return marker.load(); }, kPatience));
    EXPECT_EQ(ticks.load(), 3);
}

// A timer due before the one the clock waits for fires at its own time, and
// one due after it waits its turn: every timer fires in the order of when
// it is due, whatever the order it was set in.
TEST_F(SystemClockTest, TimersFireInTheOrderTheyAreDueWhateverTheOrderTheyWereSet) {
    std::vector<std::string> fired;
    double earlyFiredAt = 0;
    const double start = clock.now();
    clock.schedule(0.8, main, [&] { fired.push_back("late"); });
    // The clock waits for it before the others are set.
    main->runUntil([] { return false; }, 0.05);
    clock.schedule(0.3, main, [&] { fired.push_back("middle"); });
    clock.schedule(0.4, main, [&] { fired.push_back("middle, set after"); });
    clock.schedule(0.01, main, [&] {
        earlyFiredAt = clock.now();
        fired.push_back("early");
    });
    EXPECT_TRUE(main->runUntil([&] { return fired.size() == 4; }, kPatience));
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "middle", "middle, set after", "late"}));
    // The early one did not wait for the timer the clock already waited for.
    EXPECT_LT(earlyFiredAt - start, 0.5);
}

TEST_F(SystemClockTest, CancelBeforeDueStopsTheTimer) {
    std::atomic<bool> fired{false};
    const TimerId id = clock.schedule(0.02, main, [&] { fired = true; });
    clock.cancel(id);
    EXPECT_FALSE(clock.isScheduled(id));
    std::atomic<bool> marker{false};
    clock.schedule(0.1, main, [&] { marker = true; });
    EXPECT_TRUE(main->runUntil([&] { return marker.load(); }, kPatience));
    EXPECT_FALSE(fired);
}

int owner = 0;

struct InFlightCase {
    const char* name;
    std::function<void(SystemClock&, TimerId)> cancel;
};

// The runner prints the case by its name.
void PrintTo(const InFlightCase& c, std::ostream* os) { *os << c.name; }

class SystemClockInFlightTest : public SystemClockTest,
                                public ::testing::WithParamInterface<InFlightCase> {};

// A timer whose task already waits in its queue is still stopped by a cancel.
TEST_P(SystemClockInFlightTest, CancelStopsATaskAlreadyHandedToItsQueue) {
    auto worker = base::SerialQueue::create("busy");
    std::promise<void> gate;
    worker->async([opened = gate.get_future().share()] { opened.wait(); });

    std::atomic<bool> fired{false};
    const TimerId id = clock.schedule(0, worker, [&] { fired = true; }, 0, "retry", &owner);
    // Timers are handed over in due order: once this one arrives, so has the first.
    std::atomic<bool> marker{false};
    clock.schedule(0, main, [&] { marker = true; });
    ASSERT_TRUE(main->runUntil([&] { return marker.load(); }, kPatience));
    EXPECT_TRUE(clock.isScheduled(id)) << "waiting in its queue still counts as scheduled";

    GetParam().cancel(clock, id);
    EXPECT_FALSE(clock.isScheduled(id));
    gate.set_value();
    worker->sync([] {});
    EXPECT_FALSE(fired);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemClockInFlightTest,
    ::testing::Values(
        InFlightCase{"ById", [](SystemClock& c, TimerId id) { c.cancel(id); }},
        InFlightCase{"ByKey", [](SystemClock& c, TimerId) { c.cancelKey(&owner, "retry"); }},
        InFlightCase{"ByTarget", [](SystemClock& c, TimerId) { c.cancelTarget(&owner); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemClockLifetimeTest, DestroyingTheClockDropsPendingTimers) {
    auto main = MainQueue::shared();
    main->drain();
    std::atomic<bool> fired{false};
    {
        SystemClock clock;
        clock.schedule(0.05, main, [&] { fired = true; });
    }
    std::atomic<bool> marker{false};
    SystemClock other;
    other.schedule(0.2, main, [&] { marker = true; });
    EXPECT_TRUE(main->runUntil([&] { return marker.load(); }, kPatience));
    EXPECT_FALSE(fired);
}

}  // namespace
