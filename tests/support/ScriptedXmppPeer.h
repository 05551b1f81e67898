#pragma once
#include "base/XmlElement.h"

#include <cstdint>
#include <optional>
#include <string>

#include <sys/types.h>
#include <zlib.h>

struct ssl_ctx_st;
struct ssl_st;

// The server side of an XMPP connection, scripted by a test: a TCP listener
// on 127.0.0.1 (a free port) in the test process. The test accepts the
// client's connection, reads what the client writes as whole top-level units
// (its stream header, each element, its closing tag) and writes raw text
// back. It can switch to zlib compression both ways (XEP-0138) and write
// bytes around it to break the stream. TLS when the test asks for it: offer
// startTLSFeature(), answer the client's starttls with "<proceed/>" and call
// startTLS(); the peer's certificate (a throw-away self-signed one for
// "localhost" and 127.0.0.1) is in certificateFile() for the client to trust.
//
// Every read waits at most the given real-time seconds; a time-out or a
// closed connection gives nothing back, and lastError() says which.
//
//     ScriptedXmppPeer peer;
//     stream->setHostPort(peer.port());
//     ... connect ...
//     ASSERT_TRUE(peer.accept());
//     ASSERT_TRUE(peer.openStream(ScriptedXmppPeer::mechanisms({"PLAIN"})));
//     auto auth = peer.expectElement("auth");
//     peer.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
//     ASSERT_TRUE(peer.completeBinding("user@localhost/res"));
class ScriptedXmppPeer {
public:
    struct Unit {
        enum Kind { Header, Element, Close } kind;
        // The header as an element (name "stream", its attributes), or the
        // element itself; nullptr for Close.
        base::XmlElementPtr element;
        std::string raw;
    };

    ScriptedXmppPeer();
    ~ScriptedXmppPeer();
    ScriptedXmppPeer(const ScriptedXmppPeer&) = delete;
    ScriptedXmppPeer& operator=(const ScriptedXmppPeer&) = delete;

    uint16_t port() const { return port_; }
    const std::string& domain() const { return domain_; }
    void setDomain(const std::string& domain) { domain_ = domain; }

    // Takes the next connection (closing the current one, if any).
    bool accept(double seconds = 10);
    bool isConnected() const { return fd_ >= 0; }
    // Closes the current connection.
    void close();

    // --- writing
    // Text to the client, deflated while compression is on.
    bool send(const std::string& text);
    // Bytes to the client as they are.
    bool sendRaw(const std::string& bytes);
    bool sendStreamHeader(const std::string& id = "scripted-stream");
    // <stream:features>inner</stream:features>
    bool sendFeatures(const std::string& inner);

    // --- reading
    std::optional<Unit> nextUnit(double seconds = 10);
    // The next element (a header or closing tag in the way fails it).
    base::XmlElementPtr nextElement(double seconds = 10);
    // The next element, which must have this name; nullptr otherwise.
    base::XmlElementPtr expectElement(const std::string& name, double seconds = 10);
    // The client's next stream header.
    base::XmlElementPtr expectStreamHeader(double seconds = 10);
    // True once the client has written its closing tag or closed the socket.
    bool waitForStreamClose(double seconds = 10);
    // True once the client closed the socket.
    bool waitForDisconnect(double seconds = 10);
    // Everything the client wrote on this connection (after inflation).
    const std::string& receivedText() const { return text_; }
    // Raw bytes read on this connection.
    uint64_t bytesRead() const { return bytesRead_; }
    const std::string& lastError() const { return error_; }

    // --- compression: from now on both directions are one zlib stream each.
    void startCompression();
    bool compressionActive() const { return compressing_; }

    // --- TLS: the server side of the handshake on the current connection
    // (the client must be starting its side); false when it fails, e.g.
    // because the client does not trust the certificate.
    bool startTLS(double seconds = 10);
    bool tlsActive() const { return ssl_ != nullptr; }
    // PEM file of the peer's certificate, made on first use.
    const std::string& certificateFile();

    // --- scripted openings
    // Reads the client's header, answers with a header and these features.
    bool openStream(const std::string& featuresInner, const std::string& id = "scripted-stream");
    // After authentication succeeded: the restarted stream, a bind offer,
    // the bind request (answered with `jid`). Returns the bind request.
    base::XmlElementPtr completeBinding(const std::string& jid);

    // Features texts.
    static std::string mechanisms(std::initializer_list<const char*> names);
    static std::string bindFeature();
    static std::string iqAuthFeature();
    static std::string compressionFeature(std::initializer_list<const char*> methods = {"zlib"});
    static std::string startTLSFeature(bool required = false);

private:
    bool readMore(double deadline);
    // Raw bytes from the socket (through TLS when it is on); 0 when closed,
    // -1 on failure.
    ssize_t receive(char* buffer, size_t size);
    bool makeCertificate();
    void endTLS();
    std::optional<Unit> takeUnit();
    void resetConnection();

    int listenFd_ = -1;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::string domain_ = "localhost";
    std::string text_;   // inflated text of this connection
    size_t pos_ = 0;     // start of what is not yet taken as a unit
    uint64_t bytesRead_ = 0;
    bool peerClosed_ = false;
    bool compressing_ = false;
    z_stream inflate_{};
    z_stream deflate_{};
    std::string error_;
    ssl_ctx_st* sslContext_ = nullptr;
    ssl_st* ssl_ = nullptr;
    std::string certDir_;
    std::string certFile_;
    std::string keyFile_;
};
