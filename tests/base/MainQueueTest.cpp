/*
 * Exercises the process-wide main queue. Tasks posted with async run only when this thread drains
 * or runs the queue. sync runs in place on the main thread but from a worker waits for the main
 * thread, and a sync back onto main from a queue the main thread waits on is refused. The tests
 * also drive runUntil, runForever with stop, and the wake hook, which fires when the queue turns
 * non-empty. Draining around every test keeps one test's tasks out of the next.
 */
#include "base/MainQueue.h"

#include "FinishesWithin.h"
#include "LogCapture.h"
#include "base/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using base::DispatchQueue;
using base::MainQueue;

namespace {

class MainQueueTest : public ::testing::Test {
protected:
    void SetUp() override { main->drain(); }  // leftovers of earlier tests; makes us main
    void TearDown() override { main->drain(); }

    // shared() returns the same queue to every test, so a wake hook stays installed until a test
    // clears it.
    std::shared_ptr<MainQueue> main = MainQueue::shared();
};

TEST_F(MainQueueTest, TasksWaitForDrainWhichAlsoRunsTheTasksTheyQueue) {
    std::vector<int> order;
    std::vector<bool> onMain;
    main->async([&] {
        order.push_back(1);
        // Inside a task, the thread is main, the queue is current, and DispatchQueue::current()
        // points at it.
        onMain.push_back(MainQueue::isMainThread() && main->isCurrent() &&
                         DispatchQueue::current() == main.get());
        main->async([&] { order.push_back(3); });
    });
    main->async([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());

    // Three tasks ran: the two posted here plus the one the first task queued during the drain, so
    // drain keeps going until the queue is empty.
    EXPECT_EQ(main->drain(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(onMain, std::vector<bool>{true});
    EXPECT_TRUE(MainQueue::isMainThread());
    EXPECT_FALSE(main->isCurrent());  // not inside a task any more
    EXPECT_EQ(main->drain(), 0u);
}

TEST_F(MainQueueTest, IsLabelledMain) {
    EXPECT_EQ(main->name(), "main");
    std::string seen;
    main->async([&] { seen = DispatchQueue::current()->name(); });
    main->drain();
    EXPECT_EQ(seen, "main");
}

TEST_F(MainQueueTest, SyncFromAWorkerWaitsUntilTheMainThreadDrainsIt) {
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        EXPECT_FALSE(MainQueue::isMainThread());
        main->sync([&] { ranOnMain = MainQueue::isMainThread() && main->isCurrent(); });
        returned = true;
    });
    // The 50 ms gives a sync that did not need the main thread time to finish, which would wrongly
    // set returned.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(returned) << "sync ran without the main thread";

    // runUntil drains until the predicate holds or 60 seconds pass, and returns true only if it
    // held.
    EXPECT_TRUE(main->runUntil([&] { return returned.load(); }, 60));
    worker.join();
    EXPECT_TRUE(ranOnMain);
}

TEST_F(MainQueueTest, SyncFromTheMainThreadRunsInPlace) {
    bool ran = false;
    main->sync([&] { ran = main->isCurrent(); });
    EXPECT_TRUE(ran);
    // Running in place queues nothing, so there is nothing left to drain.
    EXPECT_EQ(main->drain(), 0u);

    // Also from inside a main task.
    std::vector<int> order;
    main->async([&] {
        // Inside a main task, sync on main runs at once rather than waiting for the task it is
        // inside, so 1 comes before 2.
        main->sync([&] { order.push_back(1); });
        order.push_back(2);
    });
    main->drain();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(MainQueueTest, SyncBackOntoMainFromAQueueTheMainThreadWaitsForIsRefused) {
    auto worker = base::SerialQueue::create("worker");
    basetest::LogCapture log;
    std::string outcome;
    main->async([&] {
        worker->sync([&] {
            try {
                // The main thread is blocked inside worker->sync waiting for this block, so a
                // queued main task could never run and a std::logic_error is expected instead.
                main->sync([] {});
                outcome = "ran";
            } catch (const std::logic_error&) {
                outcome = "refused";
            }
        });
    });
    // Bounding the drain turns a deadlock into a failure instead of a hang.
    ASSERT_TRUE(basetest::finishesWithin(60, [&] { main->drain(); })) << "deadlocked";
    EXPECT_EQ(outcome, "refused");
    // The refusal is expected to log exactly one line at Error level.
    EXPECT_EQ(log.texts(base::LogLevel::Error).size(), 1u);
}

TEST_F(MainQueueTest, RunUntilRunsTasksAsTheyComeAndGivesUpAtTheDeadline) {
    std::atomic<int> count{0};
    std::thread poster([&] {
        for (int i = 0; i < 5; ++i) {
            main->async([&] { ++count; });
            std::this_thread::sleep_for(1ms);
        }
    });
    EXPECT_TRUE(main->runUntil([&] { return count == 5; }, 60));
    poster.join();

    // The predicate never holds, so runUntil gives up after about 10 ms and returns false.
    EXPECT_FALSE(main->runUntil([] { return false; }, 0.01));
}

TEST_F(MainQueueTest, RunForeverReturnsAfterStopAndCanRunAgain) {
    for (int round = 0; round < 2; ++round) {
        std::vector<int> ran;
        std::thread poster([&] {
            for (int i = 0; i < 3; ++i) main->async([&, i] { ran.push_back(i); });
            // stop is posted after the three tasks from the same thread, so runForever returns
            // only after they ran in order.
            main->async([&] { main->stop(); });
        });
        // The second round shows runForever can start again after stop.
        ASSERT_TRUE(basetest::finishesWithin(60, [&] { main->runForever(); }))
            << "round " << round;
        poster.join();
        EXPECT_EQ(ran, (std::vector<int>{0, 1, 2})) << "round " << round;
    }
}

TEST_F(MainQueueTest, WakeHookFiresOnlyWhenTheQueueTurnsNonEmpty) {
    std::atomic<int> wakes{0};
    main->setWakeHook([&] { ++wakes; });
    main->async([] {});
    main->async([] {});  // already non-empty: no second wake
    EXPECT_EQ(wakes, 1);
    main->drain();
    main->async([] {});
    EXPECT_EQ(wakes, 2);

    // A new hook sees the tasks already waiting at once.
    std::atomic<int> second{0};
    main->setWakeHook([&] { ++second; });
    // A hook set while tasks already wait is called at once, so second is 1 before any new async.
    EXPECT_EQ(second, 1);
    main->drain();

    main->setWakeHook(nullptr);
    main->async([] {});
    // With no hook, the task posted above wakes nobody and waits for TearDown's drain.
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(second, 1);
}

TEST_F(MainQueueTest, WakeHookLosesNoTaskWhenTheMainThreadDrainsOnlyWhenWoken) {
    // The main thread plays a GUI loop: it drains only after a wake, as the
    // Qt side does. A lost wake would leave tasks behind and time out.
    std::atomic<int> pendingWakes{0};
    main->setWakeHook([&] { ++pendingWakes; });
    std::atomic<int> ran{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            // Four threads post 2000 tasks each, giving the 8000 the loop waits for.
            for (int i = 0; i < 2000; ++i) main->async([&] { ++ran; });
        });
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (ran < 8000 && std::chrono::steady_clock::now() < deadline) {
        // Each wake is used for exactly one drain. If a wake were lost while tasks stayed queued,
        // later posts would not wake again, and ran would stall below 8000 until the deadline.
        if (pendingWakes > 0) {
            --pendingWakes;
            main->drain();
        } else {
            std::this_thread::yield();
        }
    }
    for (auto& p : posters) p.join();
    // The hook captures the local pendingWakes, so it is cleared before the test returns.
    main->setWakeHook(nullptr);
    EXPECT_EQ(ran, 8000);
}

}  // namespace
