/*
 * Keeps, per event number, a list of target-and-method entries under one mutex, and delivers
 * raised payloads to them asynchronously on a queue. addTarget and removeEvent edit the lists
 * under the lock; raise takes a copy through entries, then posts one task per entry, each holding
 * its entry and a shared pointer to a single payload.
 */
#include "xmpp/facade/XmppEventRegistry.h"

#include "base/MainQueue.h"

#include <algorithm>

// A null queue falls back to the shared main queue.
XmppEventRegistry::XmppEventRegistry(base::QueuePtr deliveryQueue)
    : queue_(deliveryQueue ? std::move(deliveryQueue) : base::MainQueue::shared()) {}

void XmppEventRegistry::addTarget(std::shared_ptr<void> target, XmppEventMethod method,
                                  int32_t event) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& list = eventMapping_[event];
    // The first registration for an event reserves room for 100 entries.
    if (list.capacity() == 0) list.reserve(100);
    list.push_back(Entry{std::move(target), std::move(method)});
}

void XmppEventRegistry::removeEvent(int32_t event, const void* target) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = eventMapping_.find(event);
    if (it == eventMapping_.end()) return;
    auto& list = it->second;
    auto first = std::find_if(list.begin(), list.end(),
                              [&](const Entry& e) { return e.object.get() == target; });
    if (first == list.end()) return;
    // The name is copied first because the matched entry itself is erased below.
    const std::string methodName = first->method.name;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Entry& e) {
                                  return e.object.get() == target && e.method.name == methodName;
                              }),
               list.end());
}

size_t XmppEventRegistry::raise(int32_t event, XmppEventPayload payload) const {
    // Deliver from a copy so that a registration made meanwhile never
    // disturbs this delivery.
    std::vector<Entry> list = entries(event);
    if (list.empty()) return 0;
    auto shared = std::make_shared<const XmppEventPayload>(std::move(payload));
    for (auto& entry : list) {
        // Each task owns its entry, so the target stays alive until the task has run, even if it
        // is unregistered meanwhile.
        queue_->async([entry = std::move(entry), shared] {
            // An entry whose method has no call is skipped.
            if (entry.method.call) entry.method.call(*shared);
        });
    }
    return list.size();
}

std::vector<XmppEventRegistry::Entry> XmppEventRegistry::entries(int32_t event) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = eventMapping_.find(event);
    if (it == eventMapping_.end()) return {};
    // Returns a copy, so no caller holds the list past the lock.
    return it->second;
}
