#pragma once
#include "base/Clock.h"
#include "base/TimerTable.h"

#include <condition_variable>
#include <thread>

namespace base {

// Real time. One thread waits for the next due timer and queues its task
// asynchronously on the timer's queue.
class SystemClock : public Clock {
public:
    SystemClock();
    ~SystemClock() override;

    double now() const override;
    TimerId schedule(double delay, QueuePtr queue, DispatchQueue::Task task, double repeat = 0,
                     std::string key = {}, const void* target = nullptr) override;
    void cancel(TimerId id) override;
    void cancelKey(const void* target, const std::string& key) override;
    void cancelTarget(const void* target) override;
    bool isScheduled(TimerId id) const override;

private:
    void run();

    // Tasks handed to their queue that have not started yet; a cancel still
    // stops them. Shared with those tasks, which may outlive the clock.
    struct InFlight;
    std::shared_ptr<InFlight> inflight_;

    TimerTable table_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace base
