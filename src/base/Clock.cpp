#include "base/Clock.h"

#include "base/SystemClock.h"

#include <mutex>

namespace base {

namespace {

struct SharedClock {
    std::mutex mutex;
    std::shared_ptr<Clock> clock;
};

SharedClock& sharedClock() {
    // Never destroyed: timers may be scheduled while the process exits.
    static auto* slot = new SharedClock;
    return *slot;
}

}  // namespace

std::shared_ptr<Clock> Clock::shared() {
    auto& slot = sharedClock();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (!slot.clock) slot.clock = std::make_shared<SystemClock>();
    return slot.clock;
}

void Clock::setShared(std::shared_ptr<Clock> clock) {
    auto& slot = sharedClock();
    std::shared_ptr<Clock> old;
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        old = std::move(slot.clock);
        slot.clock = std::move(clock);  // null: a fresh SystemClock on next use
    }
    // `old` may be the last reference; let it go outside the lock.
}

}  // namespace base
