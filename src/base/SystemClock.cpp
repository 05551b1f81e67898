#include "base/SystemClock.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace base {

namespace {
// The longest single wait, so a changed wall clock is noticed in time.
constexpr double kMaxWaitSeconds = 1.0;
}  // namespace

struct SystemClock::InFlight {
    struct Item {
        uint64_t serial;
        TimerId id;
        std::string key;
        const void* target;
    };
    std::mutex mutex;
    std::vector<Item> items;
    uint64_t nextSerial = 1;

    // True when the item was still pending (not cancelled); forgets it.
    bool take(uint64_t serial) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = std::find_if(items.begin(), items.end(),
                               [serial](const Item& i) { return i.serial == serial; });
        if (it == items.end()) return false;
        items.erase(it);
        return true;
    }
    template <typename Pred>
    void drop(Pred pred) {
        std::lock_guard<std::mutex> lock(mutex);
        items.erase(std::remove_if(items.begin(), items.end(), pred), items.end());
    }
};

SystemClock::SystemClock() : inflight_(std::make_shared<InFlight>()) {
    worker_ = std::thread([this] { run(); });
}

SystemClock::~SystemClock() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
}

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

TimerId SystemClock::schedule(double delay, QueuePtr queue, DispatchQueue::Task task,
                              double repeat, std::string key, const void* target) {
    if (!queue) throw std::invalid_argument("timer without a queue");
    if (!task) throw std::invalid_argument("timer without a task");
    const double due = now() + std::max(delay, 0.0);
    TimerId id;
    bool earliest;
    {
        // Under the lock the worker looks at the table with: it either saw
        // the earlier timer this one waits behind, and wakes for it first,
        // or it looks again after this one is in.
        std::lock_guard<std::mutex> lock(mutex_);
        const std::optional<double> before = table_.nextDue();
        id = table_.add(due, std::move(queue), std::move(task), repeat, std::move(key), target);
        earliest = !before || due < *before;
    }
    // Waking the worker costs a system call: only a new earliest timer
    // changes when it must wake.
    if (earliest) cv_.notify_all();
    return id;
}

void SystemClock::cancel(TimerId id) {
    table_.remove(id);
    inflight_->drop([id](const InFlight::Item& i) { return i.id == id; });
}

void SystemClock::cancelKey(const void* target, const std::string& key) {
    table_.removeKey(target, key);
    inflight_->drop(
        [&](const InFlight::Item& i) { return i.target == target && i.key == key; });
}

void SystemClock::cancelTarget(const void* target) {
    if (!target) return;
    table_.removeTarget(target);
    inflight_->drop([target](const InFlight::Item& i) { return i.target == target; });
}

bool SystemClock::isScheduled(TimerId id) const {
    std::lock_guard<std::mutex> lock(inflight_->mutex);
    if (table_.contains(id)) return true;
    return std::any_of(inflight_->items.begin(), inflight_->items.end(),
                       [id](const InFlight::Item& i) { return i.id == id; });
}

void SystemClock::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        const auto next = table_.nextDue();
        if (!next) {
            cv_.wait(lock);
            continue;
        }
        const double wait = *next - now();
        if (wait > 0) {
            cv_.wait_for(lock, std::chrono::duration<double>(std::min(wait, kMaxWaitSeconds)));
            continue;
        }
        lock.unlock();
        for (;;) {
            std::optional<TimerTable::Entry> entry;
            uint64_t serial = 0;
            {
                // Popping and recording under one lock: a cancel never falls
                // between the two.
                std::lock_guard<std::mutex> flightLock(inflight_->mutex);
                entry = table_.popDue(now());
                if (!entry) break;
                serial = inflight_->nextSerial++;
                inflight_->items.push_back({serial, entry->id, entry->key, entry->target});
            }
            entry->queue->async([inflight = inflight_, serial, task = std::move(entry->task)] {
                if (inflight->take(serial)) task();
            });
        }
        lock.lock();
    }
}

}  // namespace base
