#pragma once
#include "xmpp/facade/XmppEventMethod.h"
#include "xmpp/facade/XmppEventPayload.h"

#include "base/DispatchQueue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Event number -> handlers, in registration order. A raise queues each
// handler on the main queue without waiting, so handlers run after the
// raising code has returned, one after another, in registration order. The
// registry keeps its targets alive while they are registered and while a
// delivery to them is queued.
class XmppEventRegistry {
public:
    struct Entry {
        std::shared_ptr<void> object;
        XmppEventMethod method;
    };

    // `deliveryQueue` is the main queue unless a caller gives another.
    explicit XmppEventRegistry(base::QueuePtr deliveryQueue = nullptr);

    // Appends {target, method} to the event's list. No duplicate check: the
    // same pair registered twice is delivered twice per raise.
    void addTarget(std::shared_ptr<void> target, XmppEventMethod method, int32_t event);
    // Finds the first entry of the event whose target is `target` (identity)
    // and removes it with every entry equal to it (same target, same method
    // name). Nothing changes when no entry has that target.
    void removeEvent(int32_t event, const void* target);

    // Delivers the payload to every handler of the event (one shared,
    // read-only payload). Returns the number of deliveries queued.
    size_t raise(int32_t event, XmppEventPayload payload) const;

    std::vector<Entry> entries(int32_t event) const;

private:
    base::QueuePtr queue_;
    mutable std::mutex mutex_;
    std::map<int32_t, std::vector<Entry>> eventMapping_;
};
