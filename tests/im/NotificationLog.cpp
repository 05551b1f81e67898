/*
 * Records every notification posted on the default centre under one of the chosen names, keeping
 * its object, its user info, any Message it carries and whether it was posted on the main thread.
 * The constructor registers one callback per name; a callback may run on any thread and appends
 * under the mutex. The readers copy the list under the same lock and then filter the copy. waitFor
 * and runUntil run the main queue, so notifications posted through that queue are delivered while
 * a test waits for a count.
 */
#include "NotificationLog.h"

#include "im/manager/ImNotifications.h"

#include "base/MainQueue.h"

#include <algorithm>

NotificationLog::NotificationLog(std::vector<std::string> names) : names_(std::move(names)) {
    auto& center = base::NotificationCenter::defaultCenter();
    for (const auto& name : names_) {
        center.addObserver(
            name,
            [this](const base::Notification& note) {
                // onMain is taken inside the callback, so it records the thread that posted the
                // notification, not the thread that later reads the log.
                Entry entry{note.name, note.object, note.userInfo, nullptr, base::MainQueue::isMainThread()};
                // The Message rides in the user info, or (the file transfers'
                // notification) in the object.
                if ((note.userInfo.is_object() && note.userInfo.contains("message")) ||
                    (note.object.is_object() && note.object.contains("message"))) {
                    // The Message is looked up only when one of the two places has a "message"
                    // key, so notifications without one keep a null pointer.
                    entry.message = ImNotifications::messageOf(note);
                }
                // Callbacks can arrive from other threads while a test reads, so every access to
                // entries_ goes through this mutex.
                std::lock_guard<std::mutex> lock(mutex_);
                entries_.push_back(std::move(entry));
            },
            this);
    }
}

// Removing every observer registered with this as owner stops callbacks that would otherwise write
// into a destroyed log.
NotificationLog::~NotificationLog() { base::NotificationCenter::defaultCenter().removeObserver(this); }

std::vector<NotificationLog::Entry> NotificationLog::entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The copy is returned so callers can iterate without holding the lock while more
    // notifications arrive.
    return entries_;
}

std::vector<NotificationLog::Entry> NotificationLog::named(const std::string& name) const {
    std::vector<Entry> out;
    // Filtering works on the copy from entries(), so the mutex is taken once per call and is not
    // held while filtering.
    for (auto& e : entries()) {
        if (e.name == name) out.push_back(e);
    }
    return out;
}

size_t NotificationLog::count(const std::string& name) const { return named(name).size(); }

std::vector<std::string> NotificationLog::sequence(const std::vector<std::string>& only) const {
    std::vector<std::string> out;
    for (auto& e : entries()) {
        if (only.empty() || std::find(only.begin(), only.end(), e.name) != only.end()) out.push_back(e.name);
    }
    return out;
}

void NotificationLog::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

bool NotificationLog::runUntil(const std::function<bool()>& pred, double seconds) {
    // Running the main queue, rather than sleeping, lets notifications dispatched to the main
    // thread be delivered while the predicate is polled.
    return base::MainQueue::shared()->runUntil(pred, seconds);
}

bool NotificationLog::waitFor(const std::string& name, size_t count, double seconds) const {
    // Capturing by reference is enough because runUntil finishes before waitFor returns.
    return runUntil([&] { return this->count(name) >= count; }, seconds);
}
