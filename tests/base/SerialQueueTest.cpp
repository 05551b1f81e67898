#include "base/SerialQueue.h"

#include "FinishesWithin.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using base::DispatchQueue;
using base::SerialQueue;
using basetest::finishesWithin;

namespace {

TEST(SerialQueueTest, TasksFromSeveralThreadsRunOneAtATimeInPostingOrder) {
    auto queue = SerialQueue::create("order");
    constexpr int kThreads = 4;
    constexpr int kPerThread = 400;
    std::vector<std::vector<int>> seen(kThreads);  // touched only on the queue
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> offQueue{false};

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                queue->async([&, t, i] {
                    if (inside.fetch_add(1) != 0) overlapped = true;
                    if (DispatchQueue::current() != queue.get() || !queue->isCurrent())
                        offQueue = true;
                    seen[t].push_back(i);
                    std::this_thread::yield();
                    inside.fetch_sub(1);
                });
            }
        });
    }
    for (auto& p : posters) p.join();
    queue->sync([] {});

    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(offQueue);
    EXPECT_FALSE(queue->isCurrent());
    EXPECT_EQ(DispatchQueue::current(), nullptr);
    std::vector<int> expected(kPerThread);
    std::iota(expected.begin(), expected.end(), 0);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], expected) << "poster " << t;
}

// Every way of syncing back onto a queue that is waiting for the caller.
struct SelfSyncCase {
    const char* name;
    // Returns what the inner sync did: "ran" or the logic_error's text.
    std::function<std::string(SerialQueue& a, SerialQueue& b)> attempt;
};

// The runner prints the case by its name.
void PrintTo(const SelfSyncCase& c, std::ostream* os) { *os << c.name; }

std::string trySync(SerialQueue& q) {
    try {
        q.sync([] {});
        return "ran";
    } catch (const std::logic_error& e) {
        return e.what();
    }
}

class SerialQueueSelfSyncTest : public ::testing::TestWithParam<SelfSyncCase> {};

TEST_P(SerialQueueSelfSyncTest, IsRefusedWithLogicErrorInsteadOfDeadlocking) {
    auto a = SerialQueue::create("queue-a");
    auto b = SerialQueue::create("queue-b");
    basetest::LogCapture log;

    std::string outcome;
    ASSERT_TRUE(finishesWithin(60, [&] { outcome = GetParam().attempt(*a, *b); }))
        << "deadlocked";
    EXPECT_NE(outcome, "ran");
    EXPECT_NE(outcome.find("queue-a"), std::string::npos) << outcome;
    const auto errors = log.texts(base::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("queue-a"), std::string::npos) << errors[0];
    // Both queues still work afterwards.
    int after = 0;
    a->sync([&] { after += 1; });
    b->sync([&] { after += 2; });
    EXPECT_EQ(after, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SerialQueueSelfSyncTest,
    ::testing::Values(
        SelfSyncCase{"FromAsyncTask",
                     [](SerialQueue& a, SerialQueue&) {
                         std::promise<std::string> result;
                         a.async([&] { result.set_value(trySync(a)); });
                         return result.get_future().get();
                     }},
        SelfSyncCase{"FromSyncTask",
                     [](SerialQueue& a, SerialQueue&) {
                         std::string r;
                         a.sync([&] { r = trySync(a); });
                         return r;
                     }},
        SelfSyncCase{"BackThroughAnotherQueue",
                     [](SerialQueue& a, SerialQueue& b) {
                         std::string r;
                         a.sync([&] { b.sync([&] { r = trySync(a); }); });
                         return r;
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerialQueueTest, NestedSyncAcrossQueuesRunsEachTaskOnItsQueue) {
    auto a = SerialQueue::create("a");
    auto b = SerialQueue::create("b");
    auto c = SerialQueue::create("c");
    std::vector<std::string> trail;
    ASSERT_TRUE(finishesWithin(60, [&] {
        a->sync([&] {
            trail.push_back(DispatchQueue::current()->name());
            b->sync([&] {
                trail.push_back(DispatchQueue::current()->name());
                c->sync([&] { trail.push_back(DispatchQueue::current()->name()); });
                trail.push_back(DispatchQueue::current()->name());
            });
            trail.push_back(DispatchQueue::current()->name());
        });
    })) << "deadlocked";
    EXPECT_EQ(trail, (std::vector<std::string>{"a", "b", "c", "b", "a"}));
}

TEST(SerialQueueTest, SyncRethrowsTheTaskExceptionAndAsyncFailuresDoNotStopTheQueue) {
    auto q = SerialQueue::create("throws");
    basetest::LogCapture log;
    EXPECT_THROW(q->sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    q->async([] { throw std::runtime_error("lost"); });
    int ran = 0;
    q->sync([&] { ran = 1; });
    EXPECT_EQ(ran, 1);
    const auto errors = log.texts(base::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);  // the async failure is logged, the sync one rethrown
    EXPECT_NE(errors[0].find("lost"), std::string::npos) << errors[0];
}

TEST(SerialQueueTest, DestructionRunsEveryQueuedTaskFirst) {
    auto q = SerialQueue::create("drain");
    std::atomic<int> ran{0};
    q->async([&] {
        std::this_thread::sleep_for(20ms);  // lets the rest pile up
        ++ran;
    });
    for (int i = 0; i < 200; ++i) q->async([&] { ++ran; });
    q.reset();
    EXPECT_EQ(ran.load(), 201);
}

TEST(SerialQueueTest, DroppingTheLastReferenceInsideOwnTaskFinishesQueuedTasksAfterIt) {
    auto q = SerialQueue::create("self-destroy");
    std::vector<int> order;  // touched only by the worker
    std::promise<void> gate;
    std::promise<void> done;
    q->async([opened = gate.get_future().share()] { opened.wait(); });
    q->async([&] {
        order.push_back(1);
        q.reset();  // the only reference: destroys the queue on its own worker
        order.push_back(2);
    });
    q->async([&] { order.push_back(3); });
    q->async([&] {
        order.push_back(4);
        done.set_value();
    });
    gate.set_value();
    ASSERT_EQ(done.get_future().wait_for(60s), std::future_status::ready) << "hung";
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(SerialQueueTest, DroppingTheLastReferenceInsideASyncItWaitsOnDoesNotHang) {
    auto x = SerialQueue::create("x");
    auto y = SerialQueue::create("y");
    std::vector<int> order;
    std::promise<void> gate;
    std::promise<void> done;
    x->async([opened = gate.get_future().share()] { opened.wait(); });
    x->async([&] {
        // x's worker waits here while y destroys x.
        y->sync([&] { x.reset(); });
        order.push_back(1);
    });
    x->async([&] {
        order.push_back(2);
        done.set_value();
    });
    gate.set_value();
    ASSERT_EQ(done.get_future().wait_for(60s), std::future_status::ready) << "hung";
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// The last reference may live in what a task captured: the queue then dies
// when the task is released, still in the task, and its worker leaves.
TEST(SerialQueueTest, ATaskHoldingTheLastReferenceInItsCapturesLeavesNoWorkerBehind) {
    auto threads = [] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
        return n;
    };
    const size_t before = threads();
    for (int i = 0; i < 20; ++i) {
        auto q = SerialQueue::create("owned-by-its-task");
        SerialQueue* raw = q.get();
        std::promise<void> ran;
        auto done = ran.get_future();
        raw->async([q = std::move(q), &ran]() mutable { ran.set_value(); });
        ASSERT_EQ(done.wait_for(10s), std::future_status::ready) << "hung";
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (threads() > before && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(threads(), before) << "a worker outlived its queue";
    // Queues made afterwards (at the freed addresses) work.
    for (int i = 0; i < 20; ++i) {
        auto q = SerialQueue::create("after");
        int value = 0;
        q->sync([&] { value = 1; });
        EXPECT_EQ(value, 1);
    }
}

// A queue destroyed in its own task leaves its address free while that task
// still runs; a new queue made there is not held by the task, so dropping it
// stops and joins its idle worker (no worker left asleep on freed memory).
TEST(SerialQueueTest, AQueueMadeWhereOneDiedInItsOwnTaskStillJoinsItsWorker) {
    auto threads = [] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
        return n;
    };
    bool reused = false;
    for (int attempt = 0; attempt < 20 && !reused; ++attempt) {
        const size_t before = threads();
        auto q = SerialQueue::create("dies-in-its-task");
        const void* address = q.get();
        std::promise<void> done;
        q->async([&] {
            q.reset();
            auto fresh = SerialQueue::create("fresh");
            reused = fresh.get() == address;
            std::this_thread::sleep_for(20ms);  // its worker starts and waits for work
            fresh.reset();
            done.set_value();
        });
        ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready) << "hung";
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (threads() > before && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        EXPECT_EQ(threads(), before) << "a worker outlived its queue";
    }
    if (!reused) GTEST_SKIP() << "the allocator never gave the address back";
}

// ---- sync tasks on the caller's thread ---------------------------------------

TEST(SerialQueueTest, SyncOnAnIdleQueueCanRunOnTheCallersThreadAsTheQueue) {
    auto q = SerialQueue::create("here", SerialQueue::SyncMode::OnCallerWhenIdle);
    std::thread::id ranOn;
    bool current = false;
    q->sync([&] {
        ranOn = std::this_thread::get_id();
        current = q->isCurrent() && DispatchQueue::current() == q.get();
    });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(current);
    EXPECT_FALSE(q->isCurrent());
    EXPECT_EQ(DispatchQueue::current(), nullptr);
    // The default mode keeps every task on the worker.
    auto worker = SerialQueue::create("worker");
    worker->sync([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_NE(ranOn, std::this_thread::get_id());
    // A sync task that throws reaches the caller and leaves the queue usable.
    EXPECT_THROW(q->sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    int ran = 0;
    q->async([&] { ran += 1; });
    q->sync([&] { ran += 2; });
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(trySync(*q), "ran");
    std::string nested;
    q->sync([&] { nested = trySync(*q); });
    EXPECT_NE(nested.find("here"), std::string::npos) << nested;
}

TEST(SerialQueueTest, SyncOnTheCallersThreadKeepsOrderAndRunsAloneUnderLoad) {
    auto q = SerialQueue::create("shared", SerialQueue::SyncMode::OnCallerWhenIdle);
    // Tasks queued before a sync run before it; tasks queued while it runs
    // run after it.
    std::vector<int> order;  // touched only by the queue's tasks
    std::promise<void> gate;
    q->async([opened = gate.get_future().share()] { opened.wait(); });
    q->async([&] { order.push_back(1); });
    std::thread releaser([&] {
        std::this_thread::sleep_for(20ms);
        gate.set_value();
    });
    q->sync([&] {
        order.push_back(2);
        q->async([&] { order.push_back(3); });
    });
    releaser.join();
    q->sync([&] { order.push_back(4); });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));

    // Syncs and asyncs from several threads never overlap, and none is lost.
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    int count = 0;  // touched only by the queue's tasks
    auto body = [&] {
        if (inside.fetch_add(1) != 0) overlapped = true;
        ++count;
        std::this_thread::yield();
        inside.fetch_sub(1);
    };
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                if ((i + t) % 3 == 0) {
                    q->async(body);
                } else {
                    q->sync(body);
                }
            }
        });
    }
    ASSERT_TRUE(finishesWithin(60, [&] {
        for (auto& c : callers) c.join();
        q->sync([] {});
    })) << "deadlocked";
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(count, 2000);
}

}  // namespace
