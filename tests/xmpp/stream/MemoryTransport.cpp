/*
 * Client end of the in-memory connection: open() hands the transport to its MemoryWire, read and
 * write go to the wire, and the wire calls the deliver methods back, which post the stream's
 * callbacks onto the queue given to open(). Each event passes through emit, which drops it once
 * close() has run, both when posting and again when the task runs, since the task holds the closed
 * flag too.
 */
#include "MemoryTransport.h"

#include "MemoryWire.h"

MemoryTransport::MemoryTransport(std::shared_ptr<MemoryWire> wire) : wire_(std::move(wire)) {}

MemoryTransport::~MemoryTransport() {
    close();
}

template <typename F>
void MemoryTransport::emit(F f) {
    // Before open() there is no queue, so events are dropped.
    if (closed_->load() || !queue_) return;
    auto flag = closed_;
    queue_->async([flag, f = std::move(f)]() mutable {
        if (!flag->load()) f();
    });
}

void MemoryTransport::open(const std::string& host, uint16_t port, base::QueuePtr queue,
                           Events events) {
    queue_ = std::move(queue);
    events_ = std::move(events);
    wire_->attach(this, host, port);
}

void MemoryTransport::read() {
    wire_->requestRead(this);
}

void MemoryTransport::write(std::string data, uint64_t id) {
    if (closed_->load()) return;
    // When the wire does not hold the write back, its completion is reported at once.
    if (!wire_->written(this, data, id)) deliverWritten(id);
}

void MemoryTransport::startTLS(const XMPPTLSSettings& settings) {
    tls_ = settings;
    bool ok = true;
    {
        std::lock_guard<std::mutex> lock(wire_->mutex_);
        ok = wire_->tlsSucceeds_;
    }
    if (ok) {
        secure_ = true;
        auto cb = events_.secured;
        emit([cb] { cb(); });
    } else {
        deliverClosed("TLS handshake failed: certificate verify failed");
    }
}

void MemoryTransport::close() {
    // exchange makes close run once: the destructor's call after an explicit close does not detach
    // again.
    if (closed_->exchange(true)) return;
    wire_->detach(this);
}

void MemoryTransport::deliverConnected() {
    auto cb = events_.connected;
    emit([cb] { cb(); });
}

void MemoryTransport::deliverRead(std::string data) {
    auto cb = events_.read;
    emit([cb, data = std::move(data)]() mutable { cb(std::move(data)); });
}

void MemoryTransport::deliverWritten(uint64_t id) {
    auto cb = events_.written;
    emit([cb, id] { cb(id); });
}

void MemoryTransport::deliverClosed(const std::string& error) {
    auto cb = events_.closed;
    emit([cb, error] { cb(error); });
}
