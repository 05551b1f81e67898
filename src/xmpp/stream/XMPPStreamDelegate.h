#pragma once
#include "base/Value.h"
#include "base/XmlElement.h"

#include <string>

class XMPPStream;

// Reports of the stream. Every operation has an empty default, so a delegate
// overrides only what it handles; each report runs on the queue the delegate
// was added with.
class XMPPStreamDelegate {
public:
    virtual ~XMPPStreamDelegate() = default;

    virtual void xmppStreamWillConnect(XMPPStream& sender) {}
    virtual void xmppStreamConnectDidTimeout(XMPPStream& sender) {}
    // TCP (and TLS when required) done, stream negotiated up to authentication.
    virtual void xmppStreamDidConnect(XMPPStream& sender) {}
    // Filled by the delegate: "peerName" (text), "caFile" (path), "allowInvalid" (bool).
    virtual void xmppStreamWillSecureWithSettings(XMPPStream& sender, base::Value& settings) {}
    virtual void xmppStreamDidSecure(XMPPStream& sender) {}
    virtual void xmppStreamDidAuthenticate(XMPPStream& sender) {}
    virtual void xmppStreamDidNotAuthenticate(XMPPStream& sender, const base::XmlElementPtr& error) {}
    virtual void xmppStreamDidRegister(XMPPStream& sender) {}
    virtual void xmppStreamDidNotRegister(XMPPStream& sender, const base::XmlElementPtr& error) {}
    // True when handled. When no delegate handles a get/set IQ, the stream
    // answers it with service-unavailable.
    virtual bool xmppStreamDidReceiveIQ(XMPPStream& sender, const base::XmlElementPtr& iq) { return false; }
    virtual void xmppStreamDidReceiveMessage(XMPPStream& sender, const base::XmlElementPtr& message) {}
    virtual void xmppStreamDidReceivePresence(XMPPStream& sender, const base::XmlElementPtr& presence) {}
    // A top-level stream:error.
    virtual void xmppStreamDidReceiveError(XMPPStream& sender, const base::XmlElementPtr& error) {}
    virtual void xmppStreamDidSendIQ(XMPPStream& sender, const base::XmlElementPtr& iq) {}
    virtual void xmppStreamDidSendMessage(XMPPStream& sender, const base::XmlElementPtr& message) {}
    virtual void xmppStreamDidSendPresence(XMPPStream& sender, const base::XmlElementPtr& presence) {}
    virtual void xmppStreamDidFailToSendIQ(XMPPStream& sender, const base::XmlElementPtr& iq, const std::string& error) {}
    virtual void xmppStreamDidFailToSendMessage(XMPPStream& sender, const base::XmlElementPtr& message, const std::string& error) {}
    virtual void xmppStreamDidFailToSendPresence(XMPPStream& sender, const base::XmlElementPtr& presence, const std::string& error) {}
    // The stream was told to disconnect (before the closing tag is written).
    virtual void xmppStreamWasToldToDisconnect(XMPPStream& sender) {}
    // error is empty for a disconnect the client asked for.
    virtual void xmppStreamDidDisconnect(XMPPStream& sender, const std::string& error) {}
};
