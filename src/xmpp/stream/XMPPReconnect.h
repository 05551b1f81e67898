#pragma once
#include "xmpp/stream/XMPPModule.h"
#include "xmpp/stream/XMPPReconnectDelegate.h"

#include "base/Clock.h"

#include <string>
#include <vector>

// Reconnects after a disconnect the session did not ask for, while armed
// (authenticated since the last explicit disconnect) and auto-reconnect is
// on: a timer first after reconnectDelay, then every reconnectTimerInterval,
// plus a reachability watch of the target host (base::Reachability changes).
// Each attempt calls the stream's connect with an 8 s time-out when the
// stream is disconnected and no attempt is under way. A conflict stream
// error disarms it; an explicit disconnect disarms it.
class XMPPReconnect : public XMPPModule {
public:
    explicit XMPPReconnect(base::QueuePtr queue, base::ClockPtr clock = base::Clock::shared());
    ~XMPPReconnect() override;

    bool activate(const std::shared_ptr<XMPPStream>& stream) override;
    void deactivate() override;

    void addDelegate(XMPPReconnectDelegate* delegate, base::QueuePtr queue);
    void removeDelegate(XMPPReconnectDelegate* delegate);

    void setAutoReconnect(bool on);
    bool autoReconnect() const;
    void setReconnectDelay(double seconds);
    void setReconnectTimerInterval(double seconds);
    // Host whose reachability is watched; restarts monitoring when it runs.
    void resetNetworkingcheckingDomain(const std::string& host);
    std::string reachabilityTarget() const;
    // Default target before the first connect (a setting).
    void setDefaultReachabilityTarget(const std::string& host);

    // True after an authentication, until an explicit disconnect or conflict.
    bool isArmed() const;
    bool isTimerRunning() const;
    bool isMonitoring() const;

    // XMPPStreamDelegate
    void xmppStreamDidConnect(XMPPStream& sender) override;
    void xmppStreamDidAuthenticate(XMPPStream& sender) override;
    void xmppStreamDidReceiveError(XMPPStream& sender, const base::XmlElementPtr& error) override;
    void xmppStreamWasToldToDisconnect(XMPPStream& sender) override;
    void xmppStreamDidDisconnect(XMPPStream& sender, const std::string& error) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
