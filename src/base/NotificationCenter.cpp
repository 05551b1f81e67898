#include "base/NotificationCenter.h"

#include "base/Logger.h"
#include "base/MainQueue.h"

#include <algorithm>
#include <chrono>

namespace base {

namespace {

// Calls that end wake the removers waiting for them.
std::mutex& endedMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

std::condition_variable& ended() {
    static auto* cv = new std::condition_variable();
    return *cv;
}

// Removers waiting now: a call that ends wakes them only when there are any,
// so posting costs no lock otherwise.
std::atomic<int> waitingRemovers{0};

// The call counters of the handlers this thread is inside right now.
thread_local std::vector<const std::atomic<int>*> callsHere;

struct CountedCall {
    explicit CountedCall(std::atomic<int>& running) : running(running) {
        running.fetch_add(1);
        callsHere.push_back(&running);
    }
    ~CountedCall() {
        callsHere.pop_back();
        running.fetch_sub(1);
        // A remover counts itself before it looks at `running` under the
        // lock, so either it sees this call ended or it is woken here.
        if (waitingRemovers.load() > 0) {
            std::lock_guard<std::mutex> lock(endedMutex());
            ended().notify_all();
        }
    }
    std::atomic<int>& running;
};

}  // namespace

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: observers and queued posts may outlive static teardown.
    static auto* center = new NotificationCenter();
    return *center;
}

NotificationCenter::NotificationCenter() : alive_(std::make_shared<std::atomic<bool>>(true)) {}

NotificationCenter::~NotificationCenter() {
    alive_->store(false);
    deactivate([](const Observer&) { return true; });
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name,
                                                          Handler handler, const void* owner,
                                                          QueuePtr queue) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Token token = next_++;
    observers_.push_back(Observer{token, name, std::make_shared<Handler>(std::move(handler)),
                                  owner, std::move(queue),
                                  std::make_shared<std::atomic<bool>>(true),
                                  std::make_shared<std::atomic<int>>(0)});
    return token;
}

void NotificationCenter::deactivate(const std::function<bool(const Observer&)>& match) {
    std::vector<std::shared_ptr<std::atomic<int>>> running;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        auto gone = std::stable_partition(observers_.begin(), observers_.end(),
                                          [&](const Observer& o) { return !match(o); });
        for (auto it = gone; it != observers_.end(); ++it) {
            it->active->store(false);
            running.push_back(it->running);
        }
        observers_.erase(gone, observers_.end());
    }
    waitUntilEnded(running);
}

void NotificationCenter::waitUntilEnded(const std::vector<std::shared_ptr<std::atomic<int>>>& running) {
    auto othersRunning = [&] {
        for (const auto& counter : running) {
            // Calls this thread is inside (a handler removing itself) are not waited for.
            const auto own = std::count(callsHere.begin(), callsHere.end(), counter.get());
            if (counter->load() > own) return true;
        }
        return false;
    };
    if (running.empty()) return;
    waitingRemovers.fetch_add(1);
    bool done = false;
    {
        std::unique_lock<std::mutex> lock(endedMutex());
        done = ended().wait_for(lock, std::chrono::seconds(2), [&] { return !othersRunning(); });
    }
    waitingRemovers.fetch_sub(1);
    if (!done) BLOG(Warn, "an observer removed while its handler still runs on another thread");
}

void NotificationCenter::call(const Handler& handler, const std::atomic<bool>& active, std::atomic<int>& running,
                              const Notification& note) {
    // Counted before the check: a removal that clears `active` after it
    // waits for this call.
    CountedCall counted(running);
    if (active.load()) handler(note);
}

void NotificationCenter::removeObserver(Token token) {
    deactivate([token](const Observer& o) { return o.token == token; });
}

void NotificationCenter::removeObserver(const void* owner) {
    if (!owner) return;  // null owns nothing; it must not drop every ownerless observer
    deactivate([owner](const Observer& o) { return o.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    if (!owner) return;
    deactivate([&](const Observer& o) { return o.owner == owner && o.name == name; });
}

void NotificationCenter::post(const Notification& note) {
    std::vector<Observer> matched;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (const auto& o : observers_) {
            if (o.name == note.name) matched.push_back(o);
        }
    }
    // Handlers run without the lock, so they may post, add and remove freely.
    for (const auto& o : matched) {
        if (!o.active->load()) continue;
        if (o.queue) {
            o.queue->async([handler = o.handler, active = o.active, running = o.running, note] {
                call(*handler, *active, *running, note);
            });
        } else {
            call(*o.handler, *o.active, *o.running, note);
        }
    }
}

void NotificationCenter::post(const std::string& name, Value object, Value userInfo) {
    post(Notification{name, std::move(object), std::move(userInfo), nullptr});
}

void NotificationCenter::postOnMain(Notification note) {
    MainQueue::shared()->async([this, alive = alive_, note = std::move(note)] {
        if (alive->load()) post(note);
    });
}

void NotificationCenter::postOnMain(const std::string& name, Value object, Value userInfo) {
    postOnMain(Notification{name, std::move(object), std::move(userInfo), nullptr});
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return static_cast<size_t>(std::count_if(observers_.begin(), observers_.end(),
                                             [&](const Observer& o) { return o.name == name; }));
}

}  // namespace base
