#include "base/NotificationCenter.h"

#include "base/MainQueue.h"

#include <algorithm>

namespace base {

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
                                  std::make_shared<std::atomic<bool>>(true)});
    return token;
}

void NotificationCenter::deactivate(const std::function<bool(const Observer&)>& match) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto gone = std::stable_partition(observers_.begin(), observers_.end(),
                                      [&](const Observer& o) { return !match(o); });
    for (auto it = gone; it != observers_.end(); ++it) it->active->store(false);
    observers_.erase(gone, observers_.end());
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
            o.queue->async([handler = o.handler, active = o.active, note] {
                if (active->load()) (*handler)(note);
            });
        } else {
            (*o.handler)(note);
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
