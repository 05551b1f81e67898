#pragma once

class XMPPReconnect;

// Reports of the reconnect module.
class XMPPReconnectDelegate {
public:
    virtual ~XMPPReconnectDelegate() = default;
    // Asked before an attempt; true when the delegate does not answer.
    virtual bool xmppReconnectShouldAttemptAutoReconnect(XMPPReconnect& sender) { return true; }
    virtual void xmppReconnectDidDetectAccidentalDisconnect(XMPPReconnect& sender) {}
};
