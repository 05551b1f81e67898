#pragma once
#include "xmpp/stream/XMPPTLSSettings.h"

#include "base/DispatchQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The byte pipe under a stream: TCP with optional TLS. The stream makes one
// transport per connection. Every event is delivered asynchronously on the
// queue given to open(); once close() has been called no event follows.
class XMPPTransport {
public:
    struct Events {
        std::function<void()> connected;
        // One chunk of bytes, in answer to read().
        std::function<void(std::string data)> read;
        // The write with this id (and every write before it) reached the socket.
        std::function<void(uint64_t id)> written;
        std::function<void()> secured;
        // The connection is over: connect failure, read/write error, TLS
        // failure or the peer's close. Never empty.
        std::function<void(const std::string& error)> closed;
    };

    virtual ~XMPPTransport() = default;

    virtual void open(const std::string& host, uint16_t port, base::QueuePtr queue,
                      Events events) = 0;
    // Asks for the next chunk; at most one read is outstanding.
    virtual void read() = 0;
    // Writes are sent in the order given.
    virtual void write(std::string data, uint64_t id) = 0;
    // TLS handshake over the open connection; no read may be outstanding.
    virtual void startTLS(const XMPPTLSSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isSecure() const = 0;
};

using XMPPTransportPtr = std::shared_ptr<XMPPTransport>;
using XMPPTransportFactory = std::function<XMPPTransportPtr()>;
