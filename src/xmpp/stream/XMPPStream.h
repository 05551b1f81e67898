#pragma once
#include "xmpp/stream/XMPPElementHandler.h"
#include "xmpp/stream/XMPPElementReceipt.h"
#include "xmpp/stream/XMPPError.h"
#include "xmpp/stream/XMPPFeature.h"
#include "xmpp/stream/XMPPJID.h"
#include "xmpp/stream/XMPPSASLAuthentication.h"
#include "xmpp/stream/XMPPStreamDelegate.h"
#include "xmpp/stream/XMPPStreamPreprocessor.h"
#include "xmpp/stream/XMPPStreamState.h"
#include "xmpp/stream/XMPPTransport.h"

#include "base/Clock.h"
#include "base/DispatchQueue.h"
#include "base/XmlElement.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The XMPP client stream: one TCP connection (asio), optional TLS
// (OpenSSL), preprocessors on every byte (compression), a libxml2 push
// parser restarted with each stream, SASL with pluggable mechanisms,
// resource binding, write receipts, whitespace keep-alive and an answer
// to server pings. All socket and parser work runs on the stream's own
// internal queue; reports go to each delegate on the queue it was added with.
//
// Stanzas (iq, message, presence) sent from outside the internal queue go out
// only while the stream is Connected or Authenticated; mechanisms, features
// and element handlers (which run on the internal queue) write whatever the
// negotiation needs. A stream error, received with its closing tag or sent,
// ends the connection. Input is bounded: DOCTYPE, entities and processing
// instructions are refused, and so is a stanza over 10 MiB or nested deeper
// than 256 (the stream answers with a stream error and closes).
class XMPPStream : public std::enable_shared_from_this<XMPPStream> {
public:
    // Builds the mechanism of login type 0 (the RSA credential mechanism of
    // the layer above) for the given password.
    using CustomMechanismFactory =
        std::function<std::unique_ptr<XMPPSASLAuthentication>(XMPPStream&, const std::string& password)>;

    static std::shared_ptr<XMPPStream> create(base::ClockPtr clock = base::Clock::shared());
    // With the transport each connection is made on (tests and replays); the
    // default is a socket (XMPPAsioTransport).
    static std::shared_ptr<XMPPStream> create(base::ClockPtr clock,
                                              XMPPTransportFactory transportFactory);
    ~XMPPStream();

    // --- delegates
    void addDelegate(XMPPStreamDelegate* delegate, base::QueuePtr queue);
    void removeDelegate(XMPPStreamDelegate* delegate);

    // --- identity and address
    void setMyJID(const XMPPJID& jid);
    XMPPJID myJID() const;
    void setHostName(const std::string& host);
    std::string hostName() const;
    void setHostPort(uint16_t port);  // 5222 unless set
    uint16_t hostPort() const;

    // --- security settings
    // STARTTLS is started whenever the server offers it. Certificates are
    // checked against the system roots, or against this CA file when set.
    void setTrustedCAFile(const std::string& path);
    // Without TLS only DIGEST-MD5 logs in (the password never crosses the
    // wire). Mechanisms that reveal the credential (PLAIN, the custom
    // mechanism, the non-SASL login) and in-band registration need this
    // per-server setting on such a stream; off by default.
    void setAllowUnencryptedLogin(bool allow);
    bool allowUnencryptedLogin() const;
    bool isSecure() const;

    // --- connection
    // Refuses (false, code 1 "Attempting to connect while already connected
    // or connecting.") unless disconnected; code 2 without a JID. The TCP
    // connect itself is limited to 8 s whatever `timeout` says.
    bool connectWithTimeout(double timeout, XMPPError* error);
    void disconnect();
    // Tells the modules, writes "</stream:stream>" after everything queued,
    // then closes.
    void disconnectAfterSending();
    XMPPStreamState state() const;
    bool isDisconnected() const;
    bool isConnecting() const;  // Connecting up to before Connected
    bool isConnected() const;   // Connected or later, until disconnect
    bool isAuthenticated() const;

    // --- authentication
    // Picks and starts a mechanism: login type 0 -> the custom mechanism;
    // "DIGEST-MD5" offered -> DIGEST-MD5; login type 1 and "PLAIN" offered
    // -> PLAIN; XEP-0078 offered -> non-SASL. Codes: 1 "Please wait until the
    // stream is connected.", 2 "You must set myJID before calling
    // authenticate:error:.", 4 "No suitable authentication method found".
    // Code 5 "Refusing to send credentials over an unencrypted stream." when
    // the stream is not secured, the chosen mechanism reveals the credential
    // and unencrypted logins are not allowed; code 3 with the mechanism's
    // reason when it cannot start. Codes 3, 4 and 5 are reported to the
    // delegates as well (not authenticated, with a SASL failure element
    // whose text child gives the reason).
    bool authenticateWithPassword(const std::string& password, XMPPError* error);
    // In-band registration (XEP-0077) of the JID's user. Codes: 1 not
    // connected, 2 no user in the JID, 3 the server offers no registration,
    // 5 as above.
    bool registerWithPassword(const std::string& password, XMPPError* error);
    void setLoginType(int32_t type);
    int32_t loginType() const;
    void setCustomMechanismFactory(CustomMechanismFactory factory);
    bool supportsVelkoLdapAuthentication() const;
    bool supportsPlainAuthentication() const;
    bool supportsDigestMD5Authentication() const;
    bool supportsDeprecatedNonSASLAuthentication() const;
    std::vector<std::string> supportedAuthenticationMechanisms() const;

    // --- sending (any thread)
    void sendElement(const base::XmlElementPtr& element);
    // The receipt is signalled when the bytes reached the socket, or fails
    // when the send fails or the connection closes. When the stream is not
    // connected nothing is written, the receipt fails at once and the send
    // failure is reported.
    XMPPElementReceiptPtr sendElementWithReceipt(const base::XmlElementPtr& element);
    // Raw text through the write path (preprocessors included).
    void sendRawString(const std::string& text);
    // Writes a new stream header and restarts the parser; reads the answer
    // with a 10 s read time-out.
    void restartStream();
    // Goes on with the last stream features as if no registered feature had
    // taken them over (for a feature whose negotiation ended without a
    // restart, e.g. a refused compression). Negotiation never stalls: when
    // the features do not follow the server's header, the proceed does not
    // follow a starttls, or a feature holding the negotiation is not moved
    // on, within 10 s, the stream closes ("Stream negotiation timed out").
    void resumeNegotiation();
    // The id attribute of the server's stream header ("" before it).
    std::string streamId() const;

    // --- hooks
    void addFeature(const std::shared_ptr<XMPPFeature>& feature);
    void removeFeature(const std::shared_ptr<XMPPFeature>& feature);
    void addStreamPreprocessor(XMPPStreamPreprocessor* preprocessor);
    void removeStreamPreprocessor(XMPPStreamPreprocessor* preprocessor);
    void addElementHandler(XMPPElementHandler* handler);
    void removeElementHandler(XMPPElementHandler* handler);
    std::vector<std::string> supportedCompressionMethods() const;
    bool supportsCompressionMethod(const std::string& method) const;

    // --- keep-alive and counters
    void setKeepAliveInterval(double seconds);  // 120 by default
    double keepAliveInterval() const;
    double lastSendReceiveTime() const;
    uint64_t numberOfBytesSent() const;
    uint64_t numberOfBytesReceived() const;

    // --- misc
    // A UUID as 32 upper-case hexadecimal digits.
    static std::string generateUUID();
    base::QueuePtr streamQueue() const;
    const base::ClockPtr& clock() const;
    // Runs on the internal queue (inline when already there).
    void runOnStreamQueue(const std::function<void()>& task) const;

private:
    explicit XMPPStream(base::ClockPtr clock);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

using XMPPStreamPtr = std::shared_ptr<XMPPStream>;
