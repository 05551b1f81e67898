/*
 * Keeps an authenticated stream alive by pinging the server when nothing has been received for
 * pingInterval. XMPPAutoPing forwards stream events into a shared XMPPAutoPingCore, which owns the
 * timers and the outstanding-ping state. The timers reach the core only through weak pointers.
 * Settings are guarded by a mutex, and receive time and the outstanding mark are atomics, so the
 * setters and getters may be called from any thread.
 */
#include "xmpp/stream/XMPPAutoPing.h"

#include "xmpp/stream/XMPPConstants.h"
#include "xmpp/stream/XMPPStream.h"

#include "base/Logger.h"

#include <atomic>

// The module's state; its timers hold it weakly. Runs on the module queue.
struct XMPPAutoPingCore : std::enable_shared_from_this<XMPPAutoPingCore> {
    XMPPAutoPingCore(base::ClockPtr c, base::QueuePtr q) : clock(std::move(c)), queue(std::move(q)) {}

    base::ClockPtr clock;
    base::QueuePtr queue;
    std::weak_ptr<XMPPStream> stream;

    // Guards pingInterval and pingTimeout, which the setters change from any thread.
    mutable std::mutex mutex;
    double pingInterval = 60;
    double pingTimeout = 10;
    // Written by every stream receive callback and read by the timer tick.
    std::atomic<double> lastReceiveTime{0};
    std::atomic<bool> outstanding{false};

    // Module queue only.
    base::TimerId timer = 0;
    base::TimerId timeoutTimer = 0;
    std::string pingId;

    double interval() const {
        std::lock_guard<std::mutex> lock(mutex);
        return pingInterval;
    }

    // Schedules a repeating check every interval/4. With 60 s, checks run every 15 s, so a ping
    // leaves between 60 and 75 s after the last receive. A non-positive interval leaves no timer.
    void startTimer() {
        stopTimer();
        const double every = interval() / 4;
        if (every <= 0) return;
        std::weak_ptr<XMPPAutoPingCore> w = weak_from_this();
        // Each timer is tagged with this core, the same pointer the destructor passes to
        // cancelTarget.
        timer = clock->schedule(
            every, queue,
            [w] {
                if (auto c = w.lock()) c->tick();
            },
            every, {}, this);
    }

    void stopTimer() {
        if (timer) clock->cancel(timer);
        timer = 0;
    }

    void clearOutstanding() {
        if (timeoutTimer) clock->cancel(timeoutTimer);
        timeoutTimer = 0;
        outstanding = false;
        pingId.clear();
    }

    void tick() {
        const double elapsed = clock->now() - lastReceiveTime.load();
        // Pings only when none is outstanding and elapsed is negative or at least the interval.
        // With interval 60 and last receive at 100, now 150 gives 50 and skips, while now 161
        // gives 61 and pings.
        if (outstanding || !(elapsed < 0 || elapsed >= interval())) return;
        auto s = stream.lock();
        if (!s || !s->isAuthenticated()) return;
        pingId = XMPPStream::generateUUID();
        auto iq = base::XmlElement::create("iq");
        iq->setAttribute("type", "get").setAttribute("id", pingId);
        iq->addChild("ping", XMPPConstants::kPingNS);
        // The time-out only clears the mark and does not disconnect. A later tick may then send a
        // fresh ping.
        outstanding = true;
        double timeout;
        {
            std::lock_guard<std::mutex> lock(mutex);
            timeout = pingTimeout;
        }
        std::weak_ptr<XMPPAutoPingCore> w = weak_from_this();
        timeoutTimer = clock->schedule(
            timeout, queue,
            [w] {
                if (auto c = w.lock()) {
                    // Zeroed first so that clearOutstanding does not cancel the timer that is
                    // running.
                    c->timeoutTimer = 0;
                    BLOG(Info, "ping to the server timed out");
                    c->clearOutstanding();
                }
            },
            0, {}, this);
        s->sendElement(iq);
    }
};

struct XMPPAutoPing::Impl {
    std::shared_ptr<XMPPAutoPingCore> core;
};

XMPPAutoPing::XMPPAutoPing(base::QueuePtr queue, base::ClockPtr clock)
    : XMPPModule(std::move(queue)), impl_(std::make_unique<Impl>()) {
    // A null clock falls back to the shared clock.
    impl_->core = std::make_shared<XMPPAutoPingCore>(
        clock ? std::move(clock) : base::Clock::shared(), queue_);
}

XMPPAutoPing::~XMPPAutoPing() {
    impl_->core->clock->cancelTarget(impl_->core.get());
}

// The new value is stored at once. The timer is restarted on the module queue, and only if it is
// running, so a changed period takes effect without starting pings before authentication.
void XMPPAutoPing::setPingInterval(double seconds) {
    {
        std::lock_guard<std::mutex> lock(impl_->core->mutex);
        impl_->core->pingInterval = seconds;
    }
    std::weak_ptr<XMPPAutoPingCore> w = impl_->core;
    queue_->async([w] {
        if (auto c = w.lock(); c && c->timer) c->startTimer();
    });
}

double XMPPAutoPing::pingInterval() const {
    return impl_->core->interval();
}

void XMPPAutoPing::setPingTimeout(double seconds) {
    std::lock_guard<std::mutex> lock(impl_->core->mutex);
    impl_->core->pingTimeout = seconds;
}

double XMPPAutoPing::pingTimeout() const {
    std::lock_guard<std::mutex> lock(impl_->core->mutex);
    return impl_->core->pingTimeout;
}

double XMPPAutoPing::lastReceiveTime() const {
    return impl_->core->lastReceiveTime.load();
}

bool XMPPAutoPing::isPingOutstanding() const {
    return impl_->core->outstanding.load();
}

bool XMPPAutoPing::activate(const std::shared_ptr<XMPPStream>& stream) {
    if (!XMPPModule::activate(stream)) return false;
    impl_->core->stream = stream;
    return true;
}

// Stops the timers directly when already on the module queue, otherwise asynchronously, and then
// detaches the module.
void XMPPAutoPing::deactivate() {
    std::weak_ptr<XMPPAutoPingCore> w = impl_->core;
    auto stop = [w] {
        if (auto c = w.lock()) {
            c->stopTimer();
            c->clearOutstanding();
        }
    };
    if (queue_->isCurrent())
        stop();
    else
        queue_->async(stop);
    XMPPModule::deactivate();
}

// Quiet time is counted from authentication, and any stale ping state is dropped before the timer
// starts.
void XMPPAutoPing::xmppStreamDidAuthenticate(XMPPStream&) {
    impl_->core->lastReceiveTime = impl_->core->clock->now();
    impl_->core->clearOutstanding();
    impl_->core->startTimer();
}

// Every IQ counts as traffic. Only a result or error whose id matches the outstanding ping is
// consumed (returns true). All others pass on.
bool XMPPAutoPing::xmppStreamDidReceiveIQ(XMPPStream&, const base::XmlElementPtr& iq) {
    auto& c = *impl_->core;
    c.lastReceiveTime = c.clock->now();
    const std::string type = iq->attributeValue("type");
    if (c.outstanding && !c.pingId.empty() && iq->attributeValue("id") == c.pingId &&
        (type == "result" || type == "error")) {
        c.clearOutstanding();
        return true;
    }
    return false;
}

void XMPPAutoPing::xmppStreamDidReceiveMessage(XMPPStream&, const base::XmlElementPtr&) {
    impl_->core->lastReceiveTime = impl_->core->clock->now();
}

void XMPPAutoPing::xmppStreamDidReceivePresence(XMPPStream&, const base::XmlElementPtr&) {
    impl_->core->lastReceiveTime = impl_->core->clock->now();
}

void XMPPAutoPing::xmppStreamDidDisconnect(XMPPStream&, const std::string&) {
    impl_->core->stopTimer();
    impl_->core->clearOutstanding();
}
