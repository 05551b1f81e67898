/*
 * Records each stream report as an Event under one mutex and wakes waiters on a condition
 * variable, so tests can wait for a report by name and count. The two reports that hand something
 * back to the stream, TLS settings and IQ handling, run hooks set by the test; each hook is copied
 * out under the lock and called after the lock is released.
 */
#include "RecordingStreamDelegate.h"

#include <algorithm>
#include <chrono>

RecordingStreamDelegate::RecordingStreamDelegate()
    : queue_(base::SerialQueue::create("recordingDelegateQueue")) {}

void RecordingStreamDelegate::add(const std::string& name, base::XmlElementPtr e, std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back({name, std::move(e), std::move(text)});
    cv_.notify_all();
}

std::vector<RecordingStreamDelegate::Event> RecordingStreamDelegate::events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::vector<std::string> RecordingStreamDelegate::names() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : events_) out.push_back(e.name);
    return out;
}

int RecordingStreamDelegate::count(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                          [&](const Event& e) { return e.name == name; }));
}

bool RecordingStreamDelegate::waitFor(const std::string& name, double seconds, int times) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Matching events are counted afresh at each wake, so times=2 returns at the second report of
    // that name, counting ones recorded before the call.
    return cv_.wait_for(lock, std::chrono::milliseconds(static_cast<int>(seconds * 1000)), [&] {
        return std::count_if(events_.begin(), events_.end(),
                             [&](const Event& e) { return e.name == name; }) >= times;
    });
}

RecordingStreamDelegate::Event RecordingStreamDelegate::last(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
        if (it->name == name) return *it;
    }
    return {};
}

void RecordingStreamDelegate::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

void RecordingStreamDelegate::setIQHandler(std::function<bool(const base::XmlElementPtr&)> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    iqHandler_ = std::move(handler);
}

void RecordingStreamDelegate::setTLSSettings(std::function<void(base::Value&)> fill) {
    std::lock_guard<std::mutex> lock(mutex_);
    tlsFill_ = std::move(fill);
}

void RecordingStreamDelegate::xmppStreamWillSecureWithSettings(XMPPStream&, base::Value& settings) {
    std::function<void(base::Value&)> fill;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fill = tlsFill_;
    }
    if (fill) fill(settings);
    // Recorded after the hook ran, so the text is the settings as filled.
    add("WillSecureWithSettings", nullptr, settings.dump());
}

bool RecordingStreamDelegate::xmppStreamDidReceiveIQ(XMPPStream&, const base::XmlElementPtr& iq) {
    std::function<bool(const base::XmlElementPtr&)> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = iqHandler_;
    }
    // Recorded before the handler runs, so a waiting test sees the IQ even while the handler is
    // still at work.
    add("DidReceiveIQ", iq);
    return handler ? handler(iq) : false;
}
