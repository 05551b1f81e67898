/*
 * Runs background blocks on four serial queues, made once in a never-destroyed singleton and
 * chosen round robin by an atomic counter.
 */
#include "general/controls/HttpRequestMonitor.h"

#include <string>

HttpRequestMonitor& HttpRequestMonitor::sharedInstance()
{
    static auto* monitor = new HttpRequestMonitor();
    return *monitor;
}

HttpRequestMonitor::HttpRequestMonitor()
{
    for (int i = 0; i < kThreadCount; ++i) {
        threads_[i] = base::SerialQueue::create("http thread No." + std::to_string(i));
    }
}

void HttpRequestMonitor::runblock(base::DispatchQueue::Task block)
{
    // The increment comes before the modulo, so the first block gets count 1 and queue No.1.
    const int64_t count = ++requestCount_;
    threads_[count % kThreadCount]->async(std::move(block));
}
