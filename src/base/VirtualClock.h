#pragma once
#include "base/Clock.h"
#include "base/TimerTable.h"

#include <atomic>

namespace base {

// Time that moves only when a test says so. advance() fires every timer that
// falls due, in due order; each runs on its queue (inline when that queue is
// the caller's own, else synchronously) before the next one fires, and now()
// reads the timer's due time while it runs.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(double start = 1700000000.0);

    double now() const override;
    void set(double time);  // moves time without firing anything
    void advance(double seconds);

    TimerId schedule(double delay, QueuePtr queue, DispatchQueue::Task task, double repeat = 0,
                     std::string key = {}, const void* target = nullptr) override;
    void cancel(TimerId id) override;
    void cancelKey(const void* target, const std::string& key) override;
    void cancelTarget(const void* target) override;
    bool isScheduled(TimerId id) const override;
    size_t pendingCount() const;

private:
    std::atomic<double> now_;
    TimerTable table_;
};

}  // namespace base
