/*
 * Tests VirtualClock, a clock that moves only when advance() or set() is called and runs each
 * scheduled task on the queue given to schedule(). The fixture starts the clock at kStart, drains
 * the main queue around every test, and uses record() to schedule main-queue timers that append
 * their name and the time they observed to fired. Expectations are therefore written in time since
 * kStart. The tests cover firing order, delivery to another queue, cancellation by id, key and
 * target, repeats, timers that cancel or schedule others during an advance, set(), thrown
 * exceptions and argument checks.
 */
#include "base/VirtualClock.h"

#include "LogCapture.h"
#include "base/MainQueue.h"
#include "base/SerialQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using base::DispatchQueue;
using base::MainQueue;
using base::TimerId;
using base::VirtualClock;

namespace {

// Times in fired are offsets from this start, so a timer with delay 3 records 3 rather than 1003.
constexpr double kStart = 1000;

class VirtualClockTest : public ::testing::Test {
protected:
    void SetUp() override { main->drain(); }  // the test thread is the main thread
    // Draining again keeps main-queue tasks left by this test from running in the next one.
    void TearDown() override { main->drain(); }

    // Schedules a main-queue timer that records its name and the time it saw.
    TimerId record(const std::string& name, double delay, double repeat = 0,
                   std::string key = {}, const void* target = nullptr) {
        // The name is captured by value because the task runs during a later advance, after record
        // has returned. The time seen is clock.now() at the moment the task runs.
        return clock.schedule(
            delay, main, [this, name] { fired.emplace_back(name, clock.now() - kStart); }, repeat,
            std::move(key), target);
    }
    std::vector<std::string> firedNames() const {
        std::vector<std::string> names;
        for (const auto& f : fired) names.push_back(f.first);
        return names;
    }

    std::shared_ptr<MainQueue> main = MainQueue::shared();
    VirtualClock clock{kStart};
    std::vector<std::pair<std::string, double>> fired;
};

using Fired = std::vector<std::pair<std::string, double>>;

TEST_F(VirtualClockTest, AdvanceFiresDueTimersInOrderWithNowAtTheirDueTime) {
    record("c", 3);
    record("a", 1);
    record("b1", 2);
    record("b2", 2);  // same due: scheduling order
    record("later", 6);

    // advance(5) runs everything due up to kStart + 5, earliest first, and sets now() to each
    // timer's due time while its task runs. That is why the entries read 1, 2, 2, 3 and not 5. The
    // timer due at 6 stays pending.
    clock.advance(5);

    EXPECT_EQ(fired, (Fired{{"a", 1}, {"b1", 2}, {"b2", 2}, {"c", 3}}));
    EXPECT_DOUBLE_EQ(clock.now(), kStart + 5);
    EXPECT_EQ(clock.pendingCount(), 1u);
    EXPECT_EQ(main->drain(), 0u) << "a main timer on the main thread runs in place";

    // advance is relative: one more unit reaches 6, which fires "later".
    clock.advance(1);
    EXPECT_EQ(fired.back(), (std::pair<std::string, double>{"later", 6}));
}

TEST_F(VirtualClockTest, TimerOnAnotherQueueRunsThereBeforeAdvanceGoesOn) {
    auto worker = base::SerialQueue::create("timers");
    std::vector<std::string> trail;
    clock.schedule(1, worker, [&] {
        trail.push_back(DispatchQueue::current() == worker.get() ? "worker" : "elsewhere");
    });
    clock.schedule(2, main, [&] { trail.push_back(main->isCurrent() ? "main" : "elsewhere"); });
    // The worker timer runs on the worker queue, and advance waits for it before reaching the main
    // timer due at 2, so "worker" comes before "main".
    clock.advance(2);
    EXPECT_EQ(trail, (std::vector<std::string>{"worker", "main"}));

    // From a task of the timer's own queue it runs in place (no self-sync).
    clock.schedule(1, worker, [&] { trail.push_back(worker->isCurrent() ? "inline" : "?"); });
    worker->sync([&] { clock.advance(1); });
    EXPECT_EQ(trail.back(), "inline");
}

// Only the addresses of ownerA and ownerB are used, as two distinct target pointers.
int ownerA = 0;
int ownerB = 0;

// A named cancellation step plus the timer names expected to fire afterwards. The step receives
// retryA's id so the ById case can cancel it.
struct CancelCase {
    const char* name;
    std::function<void(VirtualClock&, TimerId retryA)> cancel;
    std::vector<std::string> expected;
};

// The runner prints the case by its name.
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class VirtualClockCancelTest : public VirtualClockTest,
                               public ::testing::WithParamInterface<CancelCase> {};

TEST_P(VirtualClockCancelTest, CancelledTimersDoNotFire) {
    // Three timers: key "retry" for ownerA and for ownerB, and key "ping" for ownerA. ById and
    // ByKey each remove only retryA. ByTarget removes every timer of ownerA, both retryA and
    // pingA. In every case nothing is left pending after advance(10).
    const TimerId retryA = record("retryA", 1, 0, "retry", &ownerA);
    record("retryB", 2, 0, "retry", &ownerB);
    record("pingA", 3, 0, "ping", &ownerA);
    GetParam().cancel(clock, retryA);
    clock.advance(10);
    EXPECT_EQ(firedNames(), GetParam().expected);
    EXPECT_FALSE(clock.isScheduled(retryA));
    EXPECT_EQ(clock.pendingCount(), 0u);
}

// The last argument names each instantiation after its case's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, VirtualClockCancelTest,
    ::testing::Values(
        CancelCase{"ById", [](VirtualClock& c, TimerId id) { c.cancel(id); },
                   {"retryB", "pingA"}},
        CancelCase{"ByKey", [](VirtualClock& c, TimerId) { c.cancelKey(&ownerA, "retry"); },
                   {"retryB", "pingA"}},
        CancelCase{"ByTarget", [](VirtualClock& c, TimerId) { c.cancelTarget(&ownerA); },
                   {"retryB"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VirtualClockTest, RepeatingTimerFiresOncePerPeriodCrossedUntilCancelled) {
    // Delay 2 with a repeat of 2 makes it due at 2, 4, 6, 8 and so on. advance(7) crosses three
    // periods and fires once for each, with now() at that multiple. At 7.5 nothing fires, and
    // reaching exactly 8 fires again, so a due time equal to the target counts as due.
    const TimerId tick = record("tick", 2, 2);
    clock.advance(7);
    EXPECT_EQ(fired, (Fired{{"tick", 2}, {"tick", 4}, {"tick", 6}}));
    clock.advance(0.5);
    EXPECT_EQ(fired.size(), 3u);
    clock.advance(0.5);
    EXPECT_EQ(fired.back(), (std::pair<std::string, double>{"tick", 8}));
    EXPECT_TRUE(clock.isScheduled(tick));

    clock.cancel(tick);
    clock.advance(10);
    EXPECT_EQ(fired.size(), 4u);
}

TEST_F(VirtualClockTest, TimerCancelledByAnEarlierTimerInTheSameAdvanceDoesNotFire) {
    // Both ids are assigned after their schedule() call returns, which works because the lambdas
    // read them by reference only when they run.
    TimerId victim = 0;
    clock.schedule(1, main, [&] { clock.cancel(victim); });
    victim = record("victim", 2);
    record("bystander", 3);
    // A repeating timer may cancel itself from its own task.
    TimerId self = 0;
    self = clock.schedule(1, main, [&] {
        fired.emplace_back("self", clock.now() - kStart);
        if (fired.size() >= 2) clock.cancel(self);
    }, 1);

    clock.advance(10);
    // The canceller, due at 1 and scheduled first, runs before "self" at 1 and removes the victim
    // before it is due at 2. "self" cancels itself on its second run, when fired holds two
    // entries. pendingCount of 0 shows the repeat was not re-armed after that cancel.
    EXPECT_EQ(fired, (Fired{{"self", 1}, {"self", 2}, {"bystander", 3}}));
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(VirtualClockTest, TimerScheduledByAFiringTimerFiresInTheSameAdvanceWhenDue) {
    // Fires at 1, so "chained" is due at 3, inside this advance to 5, and fires in it. "too-late"
    // is due at 11 and stays pending.
    clock.schedule(1, main, [&] {
        record("chained", 2);    // due at 3
        record("too-late", 10);  // due at 11
    });
    clock.advance(5);
    EXPECT_EQ(fired, (Fired{{"chained", 3}}));
    EXPECT_EQ(clock.pendingCount(), 1u);
}

TEST_F(VirtualClockTest, SetMovesTimeWithoutFiringAndTimeNeverRunsBack) {
    record("overdue", 1);
    // set jumps to kStart + 5 without running the timer that became overdue at 1.
    clock.set(kStart + 5);
    EXPECT_TRUE(fired.empty());
    clock.advance(0);
    // advance(0) runs the overdue timer, but now() stays at 5 instead of moving back to its due
    // time of 1.
    EXPECT_EQ(fired, (Fired{{"overdue", 5}}));
    EXPECT_DOUBLE_EQ(clock.now(), kStart + 5);
}

TEST_F(VirtualClockTest, AThrowingTimerIsLoggedAndLaterTimersStillFire) {
    basetest::LogCapture log;
    // The exception is caught inside advance and logged at Error with its message, and advance
    // goes on to run the timer due at 2.
    clock.schedule(1, main, [] { throw std::runtime_error("broken timer"); });
    record("after", 2);
    clock.advance(3);
    EXPECT_EQ(firedNames(), std::vector<std::string>{"after"});
    const auto errors = log.texts(base::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken timer"), std::string::npos) << errors[0];
}

TEST_F(VirtualClockTest, ScheduleWithoutQueueOrTaskIsRejected) {
    // A null queue or a null task throws invalid_argument, and neither call adds a timer.
    EXPECT_THROW(clock.schedule(1, nullptr, [] {}), std::invalid_argument);
    EXPECT_THROW(clock.schedule(1, main, nullptr), std::invalid_argument);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

}  // namespace
