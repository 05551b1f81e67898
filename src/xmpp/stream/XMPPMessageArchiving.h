#pragma once
#include "xmpp/stream/XMPPModule.h"
#include "xmpp/stream/XMPPMessageArchivingStorage.h"

// Message archiving (XEP-0136): once authenticated, asks the server for its
// archiving preferences (<iq type="get"><pref xmlns="urn:xmpp:archive"/></iq>)
// and keeps the server's answer (an answer from anyone else is ignored);
// hands sent and received chat messages to its storage.
class XMPPMessageArchiving : public XMPPModule {
public:
    XMPPMessageArchiving(XMPPMessageArchivingStorage* storage, base::QueuePtr queue);

    base::XmlElementPtr preferences() const;

    void xmppStreamDidAuthenticate(XMPPStream& sender) override;
    bool xmppStreamDidReceiveIQ(XMPPStream& sender, const base::XmlElementPtr& iq) override;
    void xmppStreamDidReceiveMessage(XMPPStream& sender, const base::XmlElementPtr& message) override;
    void xmppStreamDidSendMessage(XMPPStream& sender, const base::XmlElementPtr& message) override;

private:
    XMPPMessageArchivingStorage* storage_;
    mutable std::mutex prefMutex_;
    base::XmlElementPtr preferences_;
    std::string prefRequestId_;
};
