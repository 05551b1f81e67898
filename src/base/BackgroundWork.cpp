/*
 * Keeps one process-wide atomic count of background tasks, raised by queued() and lowered by
 * finished(). waitUntilIdle runs the main queue until that count reaches zero or the time runs
 * out, and logs how many tasks are left.
 */
#include "base/BackgroundWork.h"

#include "base/Logger.h"
#include "base/MainQueue.h"

#include <atomic>

namespace base {

namespace {

// Never destroyed: workers count while the process exits.
std::atomic<size_t>& counter() {
    static auto* pending = new std::atomic<size_t>(0);
    return *pending;
}

}  // namespace

void BackgroundWork::queued() { counter().fetch_add(1); }

void BackgroundWork::finished() { counter().fetch_sub(1); }

size_t BackgroundWork::pending() { return counter().load(); }

bool BackgroundWork::waitUntilIdle(double seconds) {
    const bool idle = MainQueue::shared()->runUntil([] { return pending() == 0; }, seconds);
    if (!idle) BLOG(Warn, pending() << " background tasks still queued or running after " << seconds << " s");
    return idle;
}

}  // namespace base
