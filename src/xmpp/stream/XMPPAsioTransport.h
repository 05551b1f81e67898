#pragma once
#include "xmpp/stream/XMPPTransport.h"

#include <memory>

// The transport over a real socket: standalone asio on a thread of its own
// (one per connection), OpenSSL for TLS. Completions are handed to the
// stream's queue; the I/O thread never runs stream code.
class XMPPAsioTransport : public XMPPTransport {
public:
    XMPPAsioTransport();
    ~XMPPAsioTransport() override;

    void open(const std::string& host, uint16_t port, base::QueuePtr queue,
              Events events) override;
    void read() override;
    void write(std::string data, uint64_t id) override;
    void startTLS(const XMPPTLSSettings& settings) override;
    void close() override;
    bool isSecure() const override;

    static XMPPTransportPtr create();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
