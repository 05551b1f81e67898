#include "general/controls/HttpRequestMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits until `count` blocks have called done().
class Countdown {
public:
    explicit Countdown(int count) : left_(count) {}
    void done()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--left_ == 0) cv_.notify_all();
    }
    bool wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return left_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int left_;
};

std::string currentQueue()
{
    return base::DispatchQueue::current() ? base::DispatchQueue::current()->name() : "";
}

TEST(HttpRequestQueues, FourNamedQueuesInTurnStartingAtOne)
{
    auto& monitor = HttpRequestMonitor::sharedInstance();
    EXPECT_EQ(&monitor, &HttpRequestMonitor::sharedInstance());
    for (int i = 0; i < HttpRequestMonitor::kThreadCount; ++i) {
        EXPECT_EQ(monitor.threads()[i]->name(), "http thread No." + std::to_string(i));
    }

    const int64_t before = monitor.requestCount();
    std::mutex mutex;
    std::vector<std::string> queues(5);
    std::vector<std::thread::id> threads(5);
    Countdown finished(5);
    for (int i = 0; i < 5; ++i) {
        monitor.runblock([&, i] {
            {
                std::lock_guard<std::mutex> lock(mutex);
                queues[i] = currentQueue();
                threads[i] = std::this_thread::get_id();
            }
            finished.done();
        });
    }
    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(monitor.requestCount(), before + 5);
    std::vector<std::string> expected;
    for (int64_t n = before + 1; n <= before + 5; ++n) {
        expected.push_back("http thread No." + std::to_string(n % 4));
    }
    EXPECT_EQ(queues, expected);
    if (before % 4 == 0) {
        // A fresh monitor: 1, 2, 3, 0, 1.
        EXPECT_EQ(queues, (std::vector<std::string>{"http thread No.1", "http thread No.2", "http thread No.3",
                                                    "http thread No.0", "http thread No.1"}));
    }
    for (const auto& id : threads) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
    // The first and the fifth shared a queue, hence its thread.
    EXPECT_EQ(threads[0], threads[4]);
}

TEST(HttpRequestQueues, OneAtATimePerQueueFourSideBySide)
{
    auto& monitor = HttpRequestMonitor::sharedInstance();
    // Four blocks in a row land on four queues; each waits until all four
    // run at once, which only side-by-side queues allow.
    std::atomic<int> arrived{0};
    Countdown together(4);
    for (int i = 0; i < 4; ++i) {
        monitor.runblock([&] {
            ++arrived;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (arrived.load() < 4 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::yield();
            }
            together.done();
        });
    }
    ASSERT_TRUE(together.wait());
    EXPECT_EQ(arrived.load(), 4);

    // Many blocks from several threads: never two at once on one queue, and
    // each queue keeps the order its blocks were handed in.
    std::mutex mutex;
    std::map<std::string, int> running;
    std::map<std::string, std::vector<int>> order;
    bool overlapped = false;
    const int perThread = 50;
    Countdown all(4 * perThread);
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&, t] {
            for (int k = 0; k < perThread; ++k) {
                monitor.runblock([&, t, k] {
                    const std::string queue = currentQueue();
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        overlapped |= ++running[queue] > 1;
                        order[queue].push_back(t * 1000 + k);
                    }
                    std::this_thread::yield();
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        --running[queue];
                    }
                    // Last: the test's locals go once every block is done.
                    all.done();
                });
            }
        });
    }
    for (auto& caller : callers) caller.join();
    ASSERT_TRUE(all.wait());
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(order.size(), 4u);
    for (const auto& [queue, blocks] : order) {
        // Blocks of one caller reach one queue in the order that caller handed them in.
        std::map<int, int> lastOfCaller;
        for (int block : blocks) {
            auto [it, inserted] = lastOfCaller.emplace(block / 1000, block % 1000);
            if (!inserted) {
                EXPECT_GT(block % 1000, it->second) << queue;
                it->second = block % 1000;
            }
        }
    }
}

}  // namespace
