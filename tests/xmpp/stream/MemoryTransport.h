/*
 * Declares the transport the wire's factory makes for a stream; it shares its closed flag with
 * every task it queues and keeps the last TLS settings it was asked to use, for tests to read.
 */
#pragma once
#include "xmpp/stream/XMPPTransport.h"

#include <atomic>
#include <memory>

class MemoryWire;

// The client's end of a MemoryWire connection.
class MemoryTransport : public XMPPTransport {
public:
    explicit MemoryTransport(std::shared_ptr<MemoryWire> wire);
    ~MemoryTransport() override;

    void open(const std::string& host, uint16_t port, base::QueuePtr queue, Events events) override;
    void read() override;
    void write(std::string data, uint64_t id) override;
    void startTLS(const XMPPTLSSettings& settings) override;
    void close() override;
    bool isSecure() const override { return secure_; }

    // Called by the wire (under its lock); queue the event for the stream.
    void deliverConnected();
    void deliverRead(std::string data);
    void deliverWritten(uint64_t id);
    void deliverClosed(const std::string& error);

    const XMPPTLSSettings& lastTLSSettings() const { return tls_; }

private:
    template <typename F>
    void emit(F f);

    std::shared_ptr<MemoryWire> wire_;
    base::QueuePtr queue_;
    Events events_;
    // Shared with queued tasks, so a task that runs after the transport is gone can still see it
    // closed.
    std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> secure_{false};
    XMPPTLSSettings tls_;
};
