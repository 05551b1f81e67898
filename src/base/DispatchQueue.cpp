/*
 * Tracks, per thread, the queue whose task is running and a chain of holds that links every queue
 * waiting on it through sync. CurrentScope saves the previous thread-local values, pushes its own
 * hold and restores them on destruction, so scopes must end in reverse order. runAndWait hands the
 * caller's chain into the queued task, so a sync back onto any waiting queue can be detected.
 */
#include "base/DispatchQueue.h"

#include <atomic>
#include <exception>
#include <future>

namespace base {

namespace {
thread_local DispatchQueue* tlsCurrent = nullptr;
// Holds the chain of DispatchQueue::Hold (a protected type) of this thread.
thread_local const void* tlsHolds = nullptr;
}  // namespace

DispatchQueue::DispatchQueue() : identity_([] {
    // Identities come from one process-wide atomic counter, so two queue objects never share one,
    // even at the same address.
    static std::atomic<uint64_t> next{1};
    return next++;
}()) {}

DispatchQueue* DispatchQueue::current() {
    return tlsCurrent;
}

const DispatchQueue::Hold* DispatchQueue::callerHolds() {
    return static_cast<const Hold*>(tlsHolds);
}

bool DispatchQueue::isHeldByCaller(const DispatchQueue* q) {
    for (const Hold* h = callerHolds(); h; h = h->outer) {
        if (h->queue == q && h->identity == q->identity_) return true;
    }
    return false;
}

DispatchQueue::CurrentScope::CurrentScope(DispatchQueue* q)
    : CurrentScope(q, callerHolds()) {}

DispatchQueue::CurrentScope::CurrentScope(DispatchQueue* q, const Hold* waiting)
    : previous_(tlsCurrent), previousHold_(callerHolds()), hold_{q, q ? q->identity_ : 0, waiting} {
    tlsCurrent = q;
    tlsHolds = &hold_;
}

DispatchQueue::CurrentScope::~CurrentScope() {
    tlsCurrent = previous_;
    tlsHolds = previousHold_;
}

}  // namespace base

namespace base {

void DispatchQueue::runAndWait(const Task& task) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    const Hold* holds = callerHolds();
    // The task and the promise are captured by reference; finished.get() below blocks until the
    // queued task has set the promise, which keeps both alive for the whole run.
    async([this, &task, &done, holds] {
        CurrentScope scope(this, holds);
        try {
            task();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

}  // namespace base
