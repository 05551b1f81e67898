#pragma once
#include "base/DispatchQueue.h"
#include "base/SerialQueue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// Spreads background downloads over four serial queues ("http thread No.0"
// to "No.3") in turn: the first block goes to No.1, then No.2, No.3, No.0,
// No.1 and so on. Blocks on one queue run one at a time, in order; the four
// queues run side by side.
class HttpRequestMonitor {
public:
    static constexpr int kThreadCount = 4;

    static HttpRequestMonitor& sharedInstance();

    HttpRequestMonitor(const HttpRequestMonitor&) = delete;
    HttpRequestMonitor& operator=(const HttpRequestMonitor&) = delete;

    // Hands the block to the next queue and returns at once. Any thread.
    void runblock(base::DispatchQueue::Task block);

    // Blocks handed out so far.
    int64_t requestCount() const { return requestCount_.load(); }
    const std::array<std::shared_ptr<base::SerialQueue>, kThreadCount>& threads() const { return threads_; }

private:
    HttpRequestMonitor();

    std::array<std::shared_ptr<base::SerialQueue>, kThreadCount> threads_;
    std::atomic<int64_t> requestCount_{0};
};
