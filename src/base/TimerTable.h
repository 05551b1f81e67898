#pragma once
#include "base/Clock.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace base {

// The bookkeeping shared by both clocks: pending timers ordered by due time,
// then by the order they were scheduled.
class TimerTable {
public:
    struct Entry {
        TimerId id = 0;
        double due = 0;
        double repeat = 0;
        QueuePtr queue;
        DispatchQueue::Task task;
        std::string key;
        const void* target = nullptr;
    };

    TimerId add(double due, QueuePtr queue, DispatchQueue::Task task, double repeat,
                std::string key, const void* target);
    void remove(TimerId id);
    void removeKey(const void* target, const std::string& key);
    void removeTarget(const void* target);
    bool contains(TimerId id) const;
    size_t size() const;
    // Due time of the earliest timer, if any.
    std::optional<double> nextDue() const;
    // Takes the earliest timer due at or before `time`. A repeating timer is
    // put back at due + repeat under the same id.
    std::optional<Entry> popDue(double time);

private:
    mutable std::mutex mutex_;
    TimerId nextId_ = 1;
    std::map<std::pair<double, TimerId>, Entry> byDue_;
    std::map<TimerId, double> dueById_;
};

}  // namespace base
