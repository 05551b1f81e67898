/*
 * Keeps pending timers in two maps under one mutex. byDue_ is keyed by (due, id), so timers with
 * equal due times come out in the order they were added. dueById_ maps each id to its due time, so
 * a timer can be found by id without a scan. Every method keeps the same ids in both maps.
 */
#include "base/TimerTable.h"

namespace base {

TimerId TimerTable::add(double due, QueuePtr queue, DispatchQueue::Task task, double repeat,
                        std::string key, const void* target) {
    std::lock_guard<std::mutex> lock(mutex_);
    const TimerId id = nextId_++;
    Entry entry;
    entry.id = id;
    entry.due = due;
    // A zero or negative repeat makes a one-shot timer.
    entry.repeat = repeat > 0 ? repeat : 0;
    entry.queue = std::move(queue);
    entry.task = std::move(task);
    entry.key = std::move(key);
    entry.target = target;
    byDue_.emplace(std::make_pair(due, id), std::move(entry));
    dueById_.emplace(id, due);
    return id;
}

void TimerTable::remove(TimerId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = dueById_.find(id);
    if (it == dueById_.end()) return;
    // The due time from dueById_ rebuilds the byDue_ key. An unknown id has already returned with
    // nothing changed.
    byDue_.erase({it->second, id});
    dueById_.erase(it);
}

void TimerTable::removeKey(const void* target, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Matching by key scans every timer. A null target matches only timers scheduled without a
    // target that carry the same key.
    for (auto it = byDue_.begin(); it != byDue_.end();) {
        if (it->second.target == target && it->second.key == key) {
            dueById_.erase(it->second.id);
            it = byDue_.erase(it);
        } else {
            ++it;
        }
    }
}

void TimerTable::removeTarget(const void* target) {
    // A null target names no receiver; it must not sweep every anonymous timer.
    if (!target) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = byDue_.begin(); it != byDue_.end();) {
        if (it->second.target == target) {
            dueById_.erase(it->second.id);
            it = byDue_.erase(it);
        } else {
            ++it;
        }
    }
}

bool TimerTable::contains(TimerId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dueById_.count(id) != 0;
}

size_t TimerTable::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return byDue_.size();
}

std::optional<double> TimerTable::nextDue() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (byDue_.empty()) return std::nullopt;
    return byDue_.begin()->first.first;
}

std::optional<TimerTable::Entry> TimerTable::popDue(double time) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (byDue_.empty() || byDue_.begin()->first.first > time) return std::nullopt;
    auto node = byDue_.extract(byDue_.begin());
    Entry entry = std::move(node.mapped());
    // A repeat is counted from the timer's own due time, not from `time`. With due 10, repeat 5
    // and time 22, the copy goes back at 15 and is due again at once, while the returned entry
    // keeps due 10.
    if (entry.repeat > 0) {
        Entry again = entry;
        again.due = entry.due + entry.repeat;
        dueById_[entry.id] = again.due;
        byDue_.emplace(std::make_pair(again.due, again.id), std::move(again));
    } else {
        dueById_.erase(entry.id);
    }
    return entry;
}

}  // namespace base
