/*
 * Watches one XMPPStream and reconnects it after a disconnect the session did not ask for. The
 * stream's delegate callbacks set or clear the armed flag and post work to a shared core object on
 * the module's queue. After an unasked-for disconnect the core starts a repeating timer and a
 * reachability observer, and either can trigger an attempt. Before each attempt every delegate is
 * asked, and the stream is reconnected only if the answer allows it. Timers, observers and queued
 * tasks reach the core only through weak pointers, so nothing runs once the module is destroyed.
 */
#include "xmpp/stream/XMPPReconnect.h"

#include "xmpp/stream/XMPPConstants.h"
#include "xmpp/stream/XMPPMulticastDelegate.h"
#include "xmpp/stream/XMPPStream.h"

#include "base/Logger.h"
#include "base/NotificationCenter.h"
#include "base/Reachability.h"

#include <atomic>

namespace {

constexpr double kAttemptConnectTimeout = 8.0;
constexpr double kQueuedAttemptDelay = 0.1;
constexpr const char* kDefaultReachabilityTarget = "example.com";

}  // namespace

// The module's state. Timers and observers hold it weakly, so a tick that
// comes after the module is gone does nothing. Everything but the settings
// runs on the module's queue.
struct XMPPReconnectCore : std::enable_shared_from_this<XMPPReconnectCore> {
    // Settings start at their defaults (auto-reconnect on, a 2 s delay and a 20 s interval); only
    // the clock and queue are supplied.
    XMPPReconnectCore(XMPPReconnect& o, base::ClockPtr c, base::QueuePtr q)
        : owner(o), clock(std::move(c)), queue(std::move(q)) {}

    XMPPReconnect& owner;
    base::ClockPtr clock;
    base::QueuePtr queue;
    XMPPMulticastDelegate<XMPPReconnectDelegate> delegates;

    // Guards the settings and the weak stream pointer, which public setters may touch from any
    // thread.
    mutable std::mutex mutex;
    bool autoReconnect = true;
    double reconnectDelay = 2.0;
    double reconnectInterval = 20.0;
    std::string target;
    std::string defaultTarget = kDefaultReachabilityTarget;
    std::weak_ptr<XMPPStream> stream;

    // Atomics so that isArmed(), isTimerRunning() and isMonitoring() can be read from any thread
    // without the mutex.
    std::atomic<bool> armed{false};
    std::atomic<bool> timerRunning{false};
    std::atomic<bool> monitoring{false};

    // Module queue only.
    base::TimerId timer = 0;
    // One-shot timer that replays a reachability change which came while our own attempt was still
    // connecting.
    base::TimerId queuedTimer = 0;
    base::NotificationCenter::Token reachabilityToken = 0;
    bool querying = false;        // delegates are being asked
    bool attempting = false;      // our connect is under way
    bool queuedReconnect = false; // reachability changed during an attempt
    std::string monitoredTarget;

    // Runs inline when already on the module queue, otherwise posts a task holding a weak pointer,
    // so callers off the queue return before the work is done.
    template <typename F>
    void onQueue(F f) {
        std::weak_ptr<XMPPReconnectCore> w = weak_from_this();
        if (queue->isCurrent()) {
            f(*this);
            return;
        }
        queue->async([w, f] {
            if (auto c = w.lock()) f(*c);
        });
    }

    bool autoOn() const {
        std::lock_guard<std::mutex> lock(mutex);
        return autoReconnect;
    }

    // Precedence: an explicit target, then the stream's host name, then the default; the mutex is
    // held while the stream's host name is read.
    std::string currentTarget() const {
        std::lock_guard<std::mutex> lock(mutex);
        if (!target.empty()) return target;
        if (auto s = stream.lock()) {
            const std::string host = s->hostName();
            if (!host.empty()) return host;
        }
        return defaultTarget;
    }

    // Does nothing if a timer already runs. With the default 2 s delay and 20 s interval, attempts
    // come at 2, 22, 42 s and so on. The core is passed as the timer's target so shutdown() can
    // cancel it.
    void startTimer() {
        if (timer) return;
        double delay, interval;
        {
            std::lock_guard<std::mutex> lock(mutex);
            delay = reconnectDelay;
            interval = reconnectInterval;
        }
        std::weak_ptr<XMPPReconnectCore> w = weak_from_this();
        timer = clock->schedule(
            delay, queue,
            [w] {
                if (auto c = w.lock()) c->maybeAttemptReconnect();
            },
            interval, {}, this);
        timerRunning = true;
    }

    void stopTimer() {
        if (timer) clock->cancel(timer);
        timer = 0;
        if (queuedTimer) clock->cancel(queuedTimer);
        queuedTimer = 0;
        timerRunning = false;
    }

    // The target is read once, when monitoring starts; a later change of target takes effect only
    // through resetNetworkingcheckingDomain, which restarts monitoring.
    void startMonitoring() {
        if (reachabilityToken) return;
        monitoredTarget = currentTarget();
        std::weak_ptr<XMPPReconnectCore> w = weak_from_this();
        reachabilityToken = base::NotificationCenter::defaultCenter().addObserver(
            base::Reachability::kChangedNotification,
            [w](const base::Notification&) {
                if (auto c = w.lock()) c->reachabilityChanged();
            },
            this, queue);
        monitoring = true;
    }

    void stopMonitoring() {
        if (reachabilityToken)
            base::NotificationCenter::defaultCenter().removeObserver(reachabilityToken);
        reachabilityToken = 0;
        monitoring = false;
    }

    void reachabilityChanged() {
        // A notification already queued when monitoring stopped finds no token and is ignored.
        if (!reachabilityToken) return;
        BLOG(Info, "reachability of " << monitoredTarget << " changed");
        auto s = stream.lock();
        // While our own attempt is still connecting, a change is only remembered; didDisconnect
        // replays it if that attempt fails.
        if (attempting && s && s->isConnecting()) {
            queuedReconnect = true;
            return;
        }
        maybeAttemptReconnect();
    }

    void maybeAttemptReconnect() {
        auto s = stream.lock();
        // The querying and attempting flags keep a timer tick and a reachability change from
        // starting two attempts at once.
        if (!s || !s->isDisconnected() || querying || attempting) return;
        if (!autoOn()) return;
        querying = true;
        std::weak_ptr<XMPPReconnectCore> w = weak_from_this();
        XMPPReconnect* o = &owner;
        // The delegates are asked on their own queues; the answer comes back on the module queue,
        // and the attempt proceeds only when the all flag is set.
        delegates.ask(
            [o](XMPPReconnectDelegate& d) { return d.xmppReconnectShouldAttemptAutoReconnect(*o); },
            queue, [w](bool, bool all) {
                auto c = w.lock();
                if (!c) return;
                c->querying = false;
                if (all) c->attemptReconnect();
            });
    }

    void attemptReconnect() {
        auto s = stream.lock();
        // Checked again because the stream may have connected while the delegates were being
        // asked.
        if (!s || !s->isDisconnected()) return;
        BLOG(Info, "attempting to reconnect");
        attempting = true;
        XMPPError error;
        // When connect refuses, attempting is cleared here; otherwise it stays set until the
        // stream reports a connect or a disconnect.
        if (!s->connectWithTimeout(kAttemptConnectTimeout, &error)) {
            attempting = false;
            BLOG(Warn, "reconnect attempt refused: " << error.message);
        }
    }

    void didDisconnect() {
        attempting = false;
        // Not armed (never authenticated, an explicit disconnect or a conflict) or auto-reconnect
        // off: everything stops and no attempt is made.
        if (!(armed && autoOn())) {
            stopTimer();
            stopMonitoring();
            queuedReconnect = false;
            return;
        }
        startTimer();
        startMonitoring();
        XMPPReconnect* o = &owner;
        delegates.invoke(
            [o](XMPPReconnectDelegate& d) { d.xmppReconnectDidDetectAccidentalDisconnect(*o); });
        // The 0.1 s delay runs the replayed attempt after the current disconnect has been handled,
        // not inside it.
        if (queuedReconnect) {
            queuedReconnect = false;
            std::weak_ptr<XMPPReconnectCore> w = weak_from_this();
            if (queuedTimer) clock->cancel(queuedTimer);
            queuedTimer = clock->schedule(
                kQueuedAttemptDelay, queue,
                [w] {
                    if (auto c = w.lock()) {
                        c->queuedTimer = 0;
                        c->maybeAttemptReconnect();
                    }
                },
                0, {}, this);
        }
    }

    void shutdown() {
        // Cancels every timer scheduled with this core as target, including the one-shot replay.
        clock->cancelTarget(this);
        timer = queuedTimer = 0;
        timerRunning = false;
        stopMonitoring();
    }
};

struct XMPPReconnect::Impl {
    std::shared_ptr<XMPPReconnectCore> core;
};

XMPPReconnect::XMPPReconnect(base::QueuePtr queue, base::ClockPtr clock)
    : XMPPModule(std::move(queue)), impl_(std::make_unique<Impl>()) {
    // A null clock falls back to the shared clock; queue_ comes from the XMPPModule base.
    impl_->core = std::make_shared<XMPPReconnectCore>(
        *this, clock ? std::move(clock) : base::Clock::shared(), queue_);
}

XMPPReconnect::~XMPPReconnect() {
    // The core is owned only through impl_, so once it is gone the weak pointers held by timers
    // and observers fail to lock.
    impl_->core->shutdown();
}

bool XMPPReconnect::activate(const std::shared_ptr<XMPPStream>& stream) {
    if (!XMPPModule::activate(stream)) return false;
    std::lock_guard<std::mutex> lock(impl_->core->mutex);
    // The stream is held weakly, so the module never keeps it alive.
    impl_->core->stream = stream;
    return true;
}

void XMPPReconnect::deactivate() {
    // Stopping is posted when called off the queue, so a tick may still land before the stream
    // pointer is cleared below; maybeAttemptReconnect then finds no stream or a stream that is not
    // disconnected.
    impl_->core->onQueue([](XMPPReconnectCore& c) {
        c.stopTimer();
        c.stopMonitoring();
    });
    XMPPModule::deactivate();
    std::lock_guard<std::mutex> lock(impl_->core->mutex);
    impl_->core->stream.reset();
}

void XMPPReconnect::addDelegate(XMPPReconnectDelegate* delegate, base::QueuePtr queue) {
    impl_->core->delegates.add(delegate, std::move(queue));
}

void XMPPReconnect::removeDelegate(XMPPReconnectDelegate* delegate) {
    impl_->core->delegates.remove(delegate);
}

void XMPPReconnect::setAutoReconnect(bool on) {
    std::lock_guard<std::mutex> lock(impl_->core->mutex);
    impl_->core->autoReconnect = on;
}

bool XMPPReconnect::autoReconnect() const {
    return impl_->core->autoOn();
}

void XMPPReconnect::setReconnectDelay(double seconds) {
    std::lock_guard<std::mutex> lock(impl_->core->mutex);
    impl_->core->reconnectDelay = seconds;
}

void XMPPReconnect::setReconnectTimerInterval(double seconds) {
    std::lock_guard<std::mutex> lock(impl_->core->mutex);
    impl_->core->reconnectInterval = seconds;
}

void XMPPReconnect::resetNetworkingcheckingDomain(const std::string& host) {
    // The new target applies to monitoring only if monitoring is running; otherwise it is used the
    // next time monitoring starts.
    impl_->core->onQueue([host](XMPPReconnectCore& c) {
        {
            std::lock_guard<std::mutex> lock(c.mutex);
            c.target = host;
        }
        if (c.reachabilityToken) {
            c.stopMonitoring();
            c.startMonitoring();
        }
    });
}

std::string XMPPReconnect::reachabilityTarget() const {
    return impl_->core->currentTarget();
}

void XMPPReconnect::setDefaultReachabilityTarget(const std::string& host) {
    std::lock_guard<std::mutex> lock(impl_->core->mutex);
    impl_->core->defaultTarget = host;
}

bool XMPPReconnect::isArmed() const {
    return impl_->core->armed.load();
}

bool XMPPReconnect::isTimerRunning() const {
    return impl_->core->timerRunning.load();
}

bool XMPPReconnect::isMonitoring() const {
    return impl_->core->monitoring.load();
}

void XMPPReconnect::xmppStreamDidConnect(XMPPStream&) {
    // A successful connect ends the attempt and stops both triggers; armed stays as it is.
    impl_->core->onQueue([](XMPPReconnectCore& c) {
        c.attempting = false;
        c.queuedReconnect = false;
        c.stopTimer();
        c.stopMonitoring();
    });
}

void XMPPReconnect::xmppStreamDidAuthenticate(XMPPStream&) {
    // Set directly, not on the queue, so the flag is in place before the disconnect that follows
    // is handled.
    impl_->core->armed = true;
}

void XMPPReconnect::xmppStreamDidReceiveError(XMPPStream&, const base::XmlElementPtr& error) {
    // Only a conflict condition disarms; any other stream error leaves the module ready to
    // reconnect.
    if (error && error->child("conflict", XMPPConstants::kStreamErrorsNS)) {
        BLOG(Info, "conflict stream error: no automatic reconnection");
        impl_->core->armed = false;
    }
}

void XMPPReconnect::xmppStreamWasToldToDisconnect(XMPPStream&) {
    // Cleared at once, before the stream's disconnect report, so didDisconnect finds the module
    // unarmed and tears down.
    impl_->core->armed = false;
    impl_->core->onQueue([](XMPPReconnectCore& c) {
        c.queuedReconnect = false;
        c.stopTimer();
        c.stopMonitoring();
    });
}

void XMPPReconnect::xmppStreamDidDisconnect(XMPPStream&, const std::string&) {
    impl_->core->onQueue([](XMPPReconnectCore& c) { c.didDisconnect(); });
}
