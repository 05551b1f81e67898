/*
 * Checks the shared global queue: tasks run on parallel workers, sync runs on a worker and passes
 * exceptions back, and sync from its own tasks, directly or through a serial queue, completes.
 * Waits are bounded at 60 seconds, so a hang fails the test instead of stalling the run.
 */
#include "base/GlobalQueue.h"

#include "FinishesWithin.h"
#include "base/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>

using namespace std::chrono_literals;
using base::DispatchQueue;
using base::GlobalQueue;

namespace {

TEST(GlobalQueueTest, RunsTasksInParallel) {
    auto global = GlobalQueue::shared();
    // Each task waits for the other to start: only parallel workers finish both.
    std::promise<void> aStarted, bStarted;
    auto aSeen = aStarted.get_future();
    auto bSeen = bStarted.get_future();
    std::promise<bool> aDone, bDone;
    global->async([&] {
        aStarted.set_value();
        // Each task reports whether the other had started in time; on a single worker they would
        // run one after the other and the first would time out.
        aDone.set_value(bSeen.wait_for(60s) == std::future_status::ready);
    });
    global->async([&] {
        bStarted.set_value();
        bDone.set_value(aSeen.wait_for(60s) == std::future_status::ready);
    });
    EXPECT_TRUE(aDone.get_future().get());
    EXPECT_TRUE(bDone.get_future().get());
}

TEST(GlobalQueueTest, SyncRunsOnAWorkerAndRethrows) {
    auto global = GlobalQueue::shared();
    bool onGlobal = false;
    // Inside the task, both isCurrent and DispatchQueue::current must name the global queue.
    global->sync([&] { onGlobal = global->isCurrent() && DispatchQueue::current() == global.get(); });
    EXPECT_TRUE(onGlobal);
    // Back on the test thread the global queue is not current.
    EXPECT_FALSE(global->isCurrent());
    // An exception thrown inside sync reaches the caller with its own type.
    EXPECT_THROW(global->sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
}

TEST(GlobalQueueTest, SyncFromItsOwnTasksDoesNotDeadlockEvenWithEveryWorkerBusy) {
    auto global = GlobalQueue::shared();
    constexpr int kTasks = 16;  // more than there are workers
    std::atomic<int> inner{0};
    std::promise<void> allDone;
    std::atomic<int> outer{0};
    for (int i = 0; i < kTasks; ++i) {
        global->async([&] {
            // With every worker able to block here in a nested sync to its own queue, the test
            // finishes only if sync can still run the inner task.
            global->sync([&] { ++inner; });
            if (++outer == kTasks) allDone.set_value();
        });
    }
    ASSERT_EQ(allDone.get_future().wait_for(60s), std::future_status::ready) << "deadlocked";
    EXPECT_EQ(inner.load(), kTasks);
}

TEST(GlobalQueueTest, NestedSyncThroughASerialQueueWorks) {
    auto global = GlobalQueue::shared();
    auto serial = base::SerialQueue::create("between");
    std::vector<std::string> trail;
    ASSERT_TRUE(basetest::finishesWithin(60, [&] {
        global->sync([&] {
            serial->sync([&] {
                // The global queue is entered twice with the serial queue between, so the
                // innermost task must see the global queue as current.
                global->sync([&] { trail.push_back(DispatchQueue::current()->name()); });
                trail.push_back(DispatchQueue::current()->name());
            });
        });
    })) << "deadlocked";
    // The innermost push runs first, so "global" comes before "between".
    EXPECT_EQ(trail, (std::vector<std::string>{"global", "between"}));
}

}  // namespace
