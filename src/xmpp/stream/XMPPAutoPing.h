#pragma once
#include "xmpp/stream/XMPPModule.h"

#include "base/Clock.h"

// From the authenticated report on, checks every pingInterval/4; when
// pingInterval or more passed since the last received IQ, message or
// presence (or the clock went backwards) and no ping is outstanding, sends
// an XEP-0199 ping to the server with pingTimeout. A reply or the time-out
// clears the outstanding mark. A disconnect stops the timer. It does not
// answer the server's pings (the stream does).
class XMPPAutoPing : public XMPPModule {
public:
    explicit XMPPAutoPing(base::QueuePtr queue, base::ClockPtr clock = base::Clock::shared());
    ~XMPPAutoPing() override;

    void setPingInterval(double seconds);  // default 60
    double pingInterval() const;
    void setPingTimeout(double seconds);   // default 10
    double pingTimeout() const;
    double lastReceiveTime() const;
    bool isPingOutstanding() const;

    bool activate(const std::shared_ptr<XMPPStream>& stream) override;
    void deactivate() override;

    void xmppStreamDidAuthenticate(XMPPStream& sender) override;
    bool xmppStreamDidReceiveIQ(XMPPStream& sender, const base::XmlElementPtr& iq) override;
    void xmppStreamDidReceiveMessage(XMPPStream& sender, const base::XmlElementPtr& message) override;
    void xmppStreamDidReceivePresence(XMPPStream& sender, const base::XmlElementPtr& presence) override;
    void xmppStreamDidDisconnect(XMPPStream& sender, const std::string& error) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
