#pragma once
#include "base/DispatchQueue.h"

#include <cstdint>
#include <memory>
#include <string>

namespace base {

using TimerId = uint64_t;

// Wall time and timers. Every delayed call and repeating timer of the client
// goes through a Clock so tests can swap in a VirtualClock.
class Clock {
public:
    virtual ~Clock() = default;

    // Seconds since 1970, with fractions.
    virtual double now() const = 0;

    // Runs `task` on `queue` once `delay` seconds have passed, then every
    // `repeat` seconds when repeat > 0. `key` and `target` name the call for
    // cancelKey/cancelTarget (a selector name and its receiver).
    virtual TimerId schedule(double delay, QueuePtr queue, DispatchQueue::Task task,
                             double repeat = 0, std::string key = {},
                             const void* target = nullptr) = 0;
    virtual void cancel(TimerId id) = 0;
    virtual void cancelKey(const void* target, const std::string& key) = 0;
    virtual void cancelTarget(const void* target) = 0;
    virtual bool isScheduled(TimerId id) const = 0;

    // The process clock (a SystemClock unless a test set another).
    static std::shared_ptr<Clock> shared();
    static void setShared(std::shared_ptr<Clock> clock);
};

using ClockPtr = std::shared_ptr<Clock>;

}  // namespace base
