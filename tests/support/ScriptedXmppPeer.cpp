/*
 * Plays the server side of one XMPP client connection, scripted by a test, on a loopback socket.
 * The constructor listens on a free port and accept() takes a client; the test then sends headers,
 * features and stanzas and reads back what the client sends. readMore() appends incoming bytes to
 * text_, passing them through TLS and zlib inflate when those are on. takeUnit() cuts text_ into
 * stream headers, closings and whole elements by scanning tags, not with a streaming parser.
 * startTLS() makes a self-signed certificate on first use, and startCompression() switches both
 * directions to zlib.
 */
#include "support/ScriptedXmppPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

double monotonicNow() {
    using namespace std::chrono;
    // Seconds on the steady clock, so deadlines hold even if the wall clock changes.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int msLeft(double deadline) {
    const double left = deadline - monotonicNow();
    if (left <= 0) return 0;
    // Adds one millisecond so poll never gets 0 while time remains. For example, 0.0004 s left
    // gives 1 ms, while no time left gives 0 and poll returns at once.
    return static_cast<int>(left * 1000) + 1;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// End of a tag that starts at `i` ('<'), minding quotes; npos when cut.
size_t tagEnd(const std::string& s, size_t i) {
    // quote holds the open quote character, so a '>' inside a value such as a='x>y' does not end
    // the tag. The other quote kind inside that value is ignored.
    char quote = 0;
    for (size_t j = i + 1; j < s.size(); ++j) {
        const char c = s[j];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return j;
        }
    }
    return std::string::npos;
}

// End (one past) of the element starting at `i`; npos when incomplete.
size_t elementEnd(const std::string& s, size_t i) {
    // Counts open tags, while self-closing tags and '<?' or '<!' leave depth unchanged. So "<a/>"
    // ends right after itself, and "<a><b/></a>" ends after "</a>". Comments and CDATA are skipped
    // whole, so a '<' inside them is not counted.
    int depth = 0;
    size_t j = i;
    while (j < s.size()) {
        const size_t lt = s.find('<', j);
        if (lt == std::string::npos) return std::string::npos;
        if (s.compare(lt, 4, "<!--") == 0) {
            const size_t e = s.find("-->", lt);
            if (e == std::string::npos) return std::string::npos;
            j = e + 3;
            continue;
        }
        if (s.compare(lt, 9, "<![CDATA[") == 0) {
            const size_t e = s.find("]]>", lt);
            if (e == std::string::npos) return std::string::npos;
            j = e + 3;
            continue;
        }
        const size_t gt = tagEnd(s, lt);
        if (gt == std::string::npos) return std::string::npos;
        if (s[lt + 1] == '/') {
            --depth;
        } else if (s[lt + 1] != '?' && s[lt + 1] != '!' && s[gt - 1] != '/') {
            ++depth;
        }
        j = gt + 1;
        if (depth <= 0) return j;
    }
    return std::string::npos;
}

base::XmlElementPtr parseInStream(const std::string& raw) {
    // Wraps the fragment in a stream root that declares jabber:client and the stream prefix, so a
    // stanza using either parses as it would in the live stream.
    const std::string doc =
        "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>" +
        raw + "</stream:stream>";
    auto root = base::XmlElement::parse(doc);
    // Text that does not parse, or a wrapper with no child, gives nullptr.
    if (!root || root->children().empty()) return nullptr;
    return root->children().front()->copy();
}

}  // namespace

ScriptedXmppPeer::ScriptedXmppPeer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(listenFd_, 8) != 0)
        throw std::runtime_error("bind/listen failed");
    socklen_t len = sizeof(addr);
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
}

ScriptedXmppPeer::~ScriptedXmppPeer() {
    // close() comes first, so the TLS session is freed before the context it was made from.
    close();
    if (listenFd_ >= 0) ::close(listenFd_);
    if (sslContext_) SSL_CTX_free(sslContext_);
    if (!certDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(certDir_, ec);
    }
}

void ScriptedXmppPeer::resetConnection() {
    // Clears all per-connection read state for a new client. The zlib streams are ended only if
    // startCompression() set them up, then zeroed.
    text_.clear();
    pos_ = 0;
    bytesRead_ = 0;
    peerClosed_ = false;
    if (compressing_) {
        inflateEnd(&inflate_);
        deflateEnd(&deflate_);
    }
    compressing_ = false;
    inflate_ = z_stream{};
    deflate_ = z_stream{};
}

void ScriptedXmppPeer::endTLS() {
    if (!ssl_) return;
    SSL_free(ssl_);
    ssl_ = nullptr;
}

void ScriptedXmppPeer::close() {
    endTLS();
    // shutdown before close lets the client see the connection end. fd_ = -1 makes later sends
    // fail with "not connected".
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
    }
    fd_ = -1;
}

bool ScriptedXmppPeer::accept(double seconds) {
    // Any earlier client is dropped, and its buffered text discarded, before waiting.
    close();
    resetConnection();
    pollfd p{listenFd_, POLLIN, 0};
    // A time-out and a poll error both report that no connection came.
    if (::poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) {
        error_ = "no connection within the time";
        return false;
    }
    fd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd_ < 0) {
        error_ = std::string("accept failed: ") + std::strerror(errno);
        return false;
    }
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return true;
}

bool ScriptedXmppPeer::sendRaw(const std::string& bytes) {
    if (fd_ < 0) {
        error_ = "not connected";
        return false;
    }
    if (ssl_) {
        // An empty buffer skips SSL_write. Otherwise one call writes everything, since partial
        // writes are off by default; a result of 0 or less is failure.
        if (!bytes.empty() && SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) <= 0) {
            error_ = "TLS write failed";
            return false;
        }
        return true;
    }
    size_t off = 0;
    while (off < bytes.size()) {
        // A plain socket may take part of the buffer, so the loop sends the rest. MSG_NOSIGNAL
        // turns a closed peer into EPIPE instead of SIGPIPE, and EINTR retries.
        const ssize_t n = ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = std::string("send failed: ") + std::strerror(errno);
            return false;
        }
        off += static_cast<size_t>(n);
    }
    return true;
}

bool ScriptedXmppPeer::send(const std::string& text) {
    if (!compressing_) return sendRaw(text);
    std::string out;
    // zlib's next_in is declared non-const; deflate only reads it.
    deflate_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    deflate_.avail_in = static_cast<uInt>(text.size());
    char buf[16384];
    do {
        deflate_.next_out = reinterpret_cast<Bytef*>(buf);
        deflate_.avail_out = sizeof(buf);
        // Z_SYNC_FLUSH ends each send on a byte boundary, so the client can inflate this text
        // without waiting for more. The loop repeats while the 16 KiB buffer fills completely,
        // because more output may be pending.
        if (::deflate(&deflate_, Z_SYNC_FLUSH) == Z_STREAM_ERROR) {
            error_ = "deflate failed";
            return false;
        }
        out.append(buf, sizeof(buf) - deflate_.avail_out);
    } while (deflate_.avail_out == 0);
    return sendRaw(out);
}

bool ScriptedXmppPeer::sendStreamHeader(const std::string& id) {
    return send("<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                "xmlns:stream='http://etherx.jabber.org/streams' id='" +
                id + "' from='" + domain_ + "' version='1.0' xml:lang='en'>");
}

bool ScriptedXmppPeer::sendFeatures(const std::string& inner) {
    return send("<stream:features>" + inner + "</stream:features>");
}

void ScriptedXmppPeer::startCompression() {
    if (compressing_) return;
    inflate_ = z_stream{};
    deflate_ = z_stream{};
    // Level 9. From here the next send() and readMore() go through zlib; bytes already read stay
    // in text_ as they came.
    inflateInit(&inflate_);
    deflateInit(&deflate_, 9);
    compressing_ = true;
}

ssize_t ScriptedXmppPeer::receive(char* buffer, size_t size) {
    if (!ssl_) return ::recv(fd_, buffer, size, 0);
    const int n = SSL_read(ssl_, buffer, static_cast<int>(size));
    if (n > 0) return n;
    // SSL_ERROR_ZERO_RETURN is a TLS close notify and is reported like recv's 0. Any other TLS
    // error is -1.
    return SSL_get_error(ssl_, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
}

bool ScriptedXmppPeer::readMore(double deadline) {
    if (fd_ < 0 || peerClosed_) return false;
    // Bytes TLS already holds need no wait on the socket.
    if (!(ssl_ && SSL_pending(ssl_) > 0)) {
        pollfd p{fd_, POLLIN, 0};
        // The wait comes from the shared deadline, so it shrinks on each call.
        const int r = ::poll(&p, 1, msLeft(deadline));
        if (r <= 0) {
            error_ = "nothing from the client within the time";
            return false;
        }
    }
    char buf[65536];
    const ssize_t n = receive(buf, sizeof(buf));
    // End of stream and read errors both mark the peer closed, so later calls return false at
    // once.
    if (n <= 0) {
        peerClosed_ = true;
        error_ = "the client closed the connection";
        return false;
    }
    // Counts bytes as read from the socket after TLS, before inflate.
    bytesRead_ += static_cast<uint64_t>(n);
    if (!compressing_) {
        text_.append(buf, static_cast<size_t>(n));
        return true;
    }
    // The whole chunk goes in, and output is drained 64 KiB at a time while the buffer fills.
    // Z_BUF_ERROR only means no progress was possible and is not a failure.
    inflate_.next_in = reinterpret_cast<Bytef*>(buf);
    inflate_.avail_in = static_cast<uInt>(n);
    char out[65536];
    do {
        inflate_.next_out = reinterpret_cast<Bytef*>(out);
        inflate_.avail_out = sizeof(out);
        const int rc = ::inflate(&inflate_, Z_SYNC_FLUSH);
        if (rc != Z_OK && rc != Z_BUF_ERROR && rc != Z_STREAM_END) {
            error_ = "inflate failed";
            return false;
        }
        text_.append(out, sizeof(out) - inflate_.avail_out);
    } while (inflate_.avail_out == 0);
    return true;
}

// ---- TLS

bool ScriptedXmppPeer::makeCertificate() {
    // The folder holds the two PEM files and is removed by the destructor.
    char dir[] = "/tmp/scripted-peer-XXXXXX";
    if (!::mkdtemp(dir)) return false;
    certDir_ = dir;
    certFile_ = certDir_ + "/cert.pem";
    keyFile_ = certDir_ + "/key.pem";

    // A P-256 key and a self-signed certificate. Version value 2 is X.509 v3, and the certificate
    // is valid from an hour ago to seven days ahead, with subject and issuer both CN=localhost.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // The alternative names match a client connecting to localhost or 127.0.0.1. CA:TRUE lets
        // this same file serve as the client's trusted CA.
        for (auto [nid, value] : {std::pair<int, const char*>{NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
                                  {NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            // ok stays false after the first failing extension.
            ok = ok && ext && X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        FILE* c = std::fopen(certFile_.c_str(), "w");
        FILE* k = std::fopen(keyFile_.c_str(), "w");
        // A failed open skips the writes. The key is written without a passphrase, so the context
        // can load it directly.
        ok = c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
        if (c) std::fclose(c);
        if (k) std::fclose(k);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!ok) return false;

    // The context loads the files just written, so the certificate served is the one
    // certificateFile() returns.
    sslContext_ = SSL_CTX_new(TLS_server_method());
    return sslContext_ && SSL_CTX_use_certificate_file(sslContext_, certFile_.c_str(), SSL_FILETYPE_PEM) == 1 &&
           SSL_CTX_use_PrivateKey_file(sslContext_, keyFile_.c_str(), SSL_FILETYPE_PEM) == 1;
}

const std::string& ScriptedXmppPeer::certificateFile() {
    // Made on first call. A failed attempt leaves sslContext_ null, so the next call tries again;
    // failure throws rather than returning an empty path.
    if (certFile_.empty() || !sslContext_) {
        if (!makeCertificate()) throw std::runtime_error("cannot make the peer's certificate");
    }
    return certFile_;
}

bool ScriptedXmppPeer::startTLS(double seconds) {
    if (fd_ < 0) {
        error_ = "not connected";
        return false;
    }
    // Makes sure the context exists, throwing if the certificate cannot be made.
    certificateFile();
    // Frees any earlier session on this connection before the new handshake.
    endTLS();
    // Bounded: a client that never answers cannot hang the test.
    timeval limit{static_cast<time_t>(seconds), 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    ssl_ = SSL_new(sslContext_);
    SSL_set_fd(ssl_, fd_);
    // SSL_accept blocks no longer than the socket time-outs set above. On failure the first queued
    // OpenSSL error becomes the message, and the queue is cleared so it does not reappear in later
    // errors.
    if (SSL_accept(ssl_) != 1) {
        unsigned long code = ERR_get_error();
        char text[256] = "";
        ERR_error_string_n(code, text, sizeof(text));
        error_ = std::string("TLS handshake failed: ") + text;
        ERR_clear_error();
        endTLS();
        return false;
    }
    return true;
}

std::optional<ScriptedXmppPeer::Unit> ScriptedXmppPeer::takeUnit() {
    while (true) {
        while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
        if (pos_ >= text_.size()) return std::nullopt;
        // Text before the next '<' is dropped; with no '<', everything buffered is consumed.
        if (text_[pos_] != '<') {
            const size_t lt = text_.find('<', pos_);
            pos_ = lt == std::string::npos ? text_.size() : lt;
            continue;
        }
        // The XML declaration is skipped, not reported, and an incomplete one waits for more
        // bytes.
        if (text_.compare(pos_, 5, "<?xml") == 0) {
            const size_t e = text_.find("?>", pos_);
            if (e == std::string::npos) return std::nullopt;
            pos_ = e + 2;
            continue;
        }
        // A stream header has no end tag in the buffer, so it is cut at its '>' and parsed with a
        // closing tag appended. For example, <stream:stream to='x'> becomes <stream:stream
        // to='x'></stream:stream>.
        if (text_.compare(pos_, 14, "<stream:stream") == 0) {
            const size_t gt = tagEnd(text_, pos_);
            if (gt == std::string::npos) return std::nullopt;
            Unit u{Unit::Header, nullptr, text_.substr(pos_, gt + 1 - pos_)};
            u.element = base::XmlElement::parse(u.raw + "</stream:stream>");
            pos_ = gt + 1;
            return u;
        }
        if (text_.compare(pos_, 16, "</stream:stream>") == 0) {
            Unit u{Unit::Close, nullptr, "</stream:stream>"};
            pos_ += 16;
            return u;
        }
        // A close tag with fewer than 16 bytes buffered may be the start of </stream:stream>, so
        // it waits for more bytes rather than cut it early.
        if (text_.compare(pos_, 2, "</") == 0 && text_.size() - pos_ < 16) return std::nullopt;
        const size_t end = elementEnd(text_, pos_);
        if (end == std::string::npos) return std::nullopt;
        Unit u{Unit::Element, nullptr, text_.substr(pos_, end - pos_)};
        // element is nullptr when the text does not parse. The raw text is still returned and pos_
        // moves past it.
        u.element = parseInStream(u.raw);
        pos_ = end;
        return u;
    }
}

std::optional<ScriptedXmppPeer::Unit> ScriptedXmppPeer::nextUnit(double seconds) {
    const double deadline = monotonicNow() + seconds;
    while (true) {
        // Buffered text is tried first, then more is read until a unit appears or the deadline
        // passes.
        if (auto u = takeUnit()) return u;
        if (!readMore(deadline)) return std::nullopt;
    }
}

base::XmlElementPtr ScriptedXmppPeer::nextElement(double seconds) {
    auto u = nextUnit(seconds);
    if (!u) return nullptr;
    if (u->kind != Unit::Element) {
        error_ = "expected an element, got " + u->raw;
        return nullptr;
    }
    // An unparsable element returns nullptr, with error_ naming its raw text.
    if (!u->element) error_ = "unreadable element: " + u->raw;
    return u->element;
}

base::XmlElementPtr ScriptedXmppPeer::expectElement(const std::string& name, double seconds) {
    auto e = nextElement(seconds);
    if (!e) return nullptr;
    if (e->name() != name) {
        error_ = "expected <" + name + ">, got " + e->toString();
        return nullptr;
    }
    return e;
}

base::XmlElementPtr ScriptedXmppPeer::expectStreamHeader(double seconds) {
    auto u = nextUnit(seconds);
    if (!u) return nullptr;
    if (u->kind != Unit::Header) {
        error_ = "expected a stream header, got " + u->raw;
        return nullptr;
    }
    return u->element;
}

bool ScriptedXmppPeer::waitForStreamClose(double seconds) {
    const double deadline = monotonicNow() + seconds;
    while (true) {
        // Everything before the close, stanzas included, is consumed and dropped.
        while (auto u = takeUnit()) {
            if (u->kind == Unit::Close) return true;
        }
        // A client that closes the socket without sending </stream:stream> also counts as true; a
        // time-out gives false.
        if (!readMore(deadline)) return peerClosed_;
    }
}

bool ScriptedXmppPeer::waitForDisconnect(double seconds) {
    const double deadline = monotonicNow() + seconds;
    while (!peerClosed_) {
        // Arriving bytes are buffered but not examined; only the socket closing ends the wait.
        if (!readMore(deadline) && !peerClosed_) return false;
    }
    return true;
}

bool ScriptedXmppPeer::openStream(const std::string& featuresInner, const std::string& id) {
    // The client's header must come first; the answer is then a header followed by features.
    if (!expectStreamHeader()) return false;
    return sendStreamHeader(id) && sendFeatures(featuresInner);
}

base::XmlElementPtr ScriptedXmppPeer::completeBinding(const std::string& jid) {
    if (!openStream(bindFeature(), "scripted-stream-bound")) return nullptr;
    auto iq = expectElement("iq");
    if (!iq) return nullptr;
    // The result echoes the client's iq id and carries `jid`; the request is not checked to be a
    // bind. The returned iq lets the test inspect what the client asked for.
    if (!send("<iq type='result' id='" + iq->attributeValue("id") +
              "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>" + jid +
              "</jid></bind></iq>"))
        return nullptr;
    return iq;
}

std::string ScriptedXmppPeer::mechanisms(std::initializer_list<const char*> names) {
    std::string out = "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>";
    // For example, {"PLAIN", "SCRAM-SHA-1"} gives
    // <mechanism>PLAIN</mechanism><mechanism>SCRAM-SHA-1</mechanism> inside the mechanisms
    // element.
    for (const char* n : names) out += std::string("<mechanism>") + n + "</mechanism>";
    return out + "</mechanisms>";
}

std::string ScriptedXmppPeer::bindFeature() {
    return "<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>";
}

std::string ScriptedXmppPeer::iqAuthFeature() {
    return "<auth xmlns='http://jabber.org/features/iq-auth'/>";
}

std::string ScriptedXmppPeer::startTLSFeature(bool required) {
    // required adds a <required/> child, which tells the client it must upgrade to TLS before
    // going on.
    return std::string("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'>") + (required ? "<required/>" : "") +
           "</starttls>";
}

std::string ScriptedXmppPeer::compressionFeature(std::initializer_list<const char*> methods) {
    std::string out = "<compression xmlns='http://jabber.org/features/compress'>";
    // For example, {"zlib"} gives <method>zlib</method> inside the compression element.
    for (const char* m : methods) out += std::string("<method>") + m + "</method>";
    return out + "</compression>";
}
