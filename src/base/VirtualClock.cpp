/*
 * Simulated clock over a TimerTable. now() reads an atomic time that moves only through set() and
 * advance(). advance() pops due timers one at a time, runs each to completion before popping the
 * next, and then settles time at the target. Scheduling and cancelling go straight to the table.
 */
#include "base/VirtualClock.h"

#include "base/Logger.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace base {

VirtualClock::VirtualClock(double start) : now_(start) {}

double VirtualClock::now() const {
    return now_.load();
}

void VirtualClock::set(double time) {
    now_.store(time);
}

void VirtualClock::advance(double seconds) {
    // The target is fixed before any timer runs. A task that schedules with delay zero lands at
    // the current due time and fires within this same advance, and a negative step counts as zero.
    // For example, at now 100, advance(10) with a timer due at 101 that repeats every 3 fires at
    // 101, 104, 107 and 110, then leaves now at 110.
    const double target = now_.load() + std::max(seconds, 0.0);
    while (auto entry = table_.popDue(target)) {
        // Time never runs backwards, even for a timer left overdue by set().
        now_.store(std::max(now_.load(), entry->due));
        // A task that throws is logged and the loop goes on with the next timer, so the exception
        // never reaches the caller of advance().
        try {
            // On the main thread, the main queue's sync runs the task in place.
            if (entry->queue->isCurrent())
                entry->task();
            else
                entry->queue->sync(entry->task);
        } catch (const std::exception& e) {
            BLOG(Error, "timer " << entry->id << " on queue \"" << entry->queue->name()
                                 << "\" threw: " << e.what());
        } catch (...) {
            BLOG(Error, "timer " << entry->id << " on queue \"" << entry->queue->name()
                                 << "\" threw");
        }
    }
    now_.store(std::max(now_.load(), target));
}

TimerId VirtualClock::schedule(double delay, QueuePtr queue, DispatchQueue::Task task,
                               double repeat, std::string key, const void* target) {
    if (!queue) throw std::invalid_argument("timer without a queue");
    if (!task) throw std::invalid_argument("timer without a task");
    return table_.add(now() + std::max(delay, 0.0), std::move(queue), std::move(task), repeat,
                      std::move(key), target);
}

void VirtualClock::cancel(TimerId id) {
    table_.remove(id);
}

void VirtualClock::cancelKey(const void* target, const std::string& key) {
    table_.removeKey(target, key);
}

void VirtualClock::cancelTarget(const void* target) {
    table_.removeTarget(target);
}

bool VirtualClock::isScheduled(TimerId id) const {
    return table_.contains(id);
}

size_t VirtualClock::pendingCount() const {
    return table_.size();
}

}  // namespace base
