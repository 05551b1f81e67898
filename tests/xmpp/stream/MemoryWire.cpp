/*
 * Server side of the in-memory connection, all under one mutex: attach resets per-connection state
 * and counts the open, requestRead marks a read pending, and deliverLocked hands out one chunk per
 * pending read, taking pushed chunks first and the source only when none wait. Writes are appended
 * to written_ and wake waiters on the condition variable; while writes are held their ids are kept
 * until releaseWrites reports them.
 */
#include "MemoryWire.h"

#include "MemoryTransport.h"

#include <chrono>

std::shared_ptr<MemoryWire> MemoryWire::create() {
    return std::shared_ptr<MemoryWire>(new MemoryWire());
}

XMPPTransportFactory MemoryWire::factory() {
    // The factory keeps the wire alive through each transport it makes; shared_from_this needs the
    // wire to be owned by a shared_ptr, as create() gives.
    auto self = shared_from_this();
    return [self]() -> XMPPTransportPtr { return std::make_shared<MemoryTransport>(self); };
}

void MemoryWire::setConnectImmediately(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    connectImmediately_ = on;
}

void MemoryWire::setTlsSucceeds(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    tlsSucceeds_ = on;
}

void MemoryWire::attach(MemoryTransport* t, const std::string& host, uint16_t port) {
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = t;
    // A new connection drops held writes and unread chunks of the previous one; written_ is not
    // reset, so it keeps growing across connections until clearWritten.
    heldWrites_.clear();
    ++opens_;
    host_ = host;
    port_ = port;
    readPending_ = false;
    chunks_.clear();
    if (connectImmediately_) t->deliverConnected();
    cv_.notify_all();
}

void MemoryWire::connectNow() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_) current_->deliverConnected();
}

void MemoryWire::detach(MemoryTransport* t) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the current transport clears current_; a stale one closing after a reconnect leaves the
    // new connection in place.
    if (current_ == t) current_ = nullptr;
    readPending_ = false;
    cv_.notify_all();
}

void MemoryWire::deliverLocked() {
    if (!current_ || !readPending_) return;
    // The source is asked just when no pushed chunk waits; nullopt leaves the read pending until a
    // later push.
    if (chunks_.empty() && source_) {
        if (auto chunk = source_()) chunks_.push_back(std::move(*chunk));
    }
    if (chunks_.empty()) return;
    readPending_ = false;
    std::string chunk = std::move(chunks_.front());
    chunks_.pop_front();
    pulled_ += chunk.size();
    current_->deliverRead(std::move(chunk));
}

void MemoryWire::requestRead(MemoryTransport* t) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_ != t) return;
    readPending_ = true;
    deliverLocked();
}

void MemoryWire::push(std::string chunk) {
    std::lock_guard<std::mutex> lock(mutex_);
    chunks_.push_back(std::move(chunk));
    deliverLocked();
}

void MemoryWire::setSource(std::function<std::optional<std::string>()> source) {
    std::lock_guard<std::mutex> lock(mutex_);
    source_ = std::move(source);
    deliverLocked();
}

void MemoryWire::closeConnection(const std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_) current_->deliverClosed(error);
}

bool MemoryWire::written(MemoryTransport* t, const std::string& data, uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Writes from a transport that is no longer current are dropped, and true stops it from
    // reporting them as written.
    if (current_ != t) return true;
    written_ += data;
    cv_.notify_all();
    if (!holdWrites_) return false;
    heldWrites_.push_back(id);
    return true;
}

void MemoryWire::setHoldWrites(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdWrites_ = on;
}

void MemoryWire::releaseWrites() {
    std::lock_guard<std::mutex> lock(mutex_);
    holdWrites_ = false;
    for (uint64_t id : heldWrites_) {
        // With no current connection the held ids are cleared without reports.
        if (current_) current_->deliverWritten(id);
    }
    heldWrites_.clear();
}

std::string MemoryWire::written() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}

void MemoryWire::clearWritten() {
    std::lock_guard<std::mutex> lock(mutex_);
    written_.clear();
}

bool MemoryWire::waitForWritten(const std::function<bool(const std::string&)>& pred,
                                double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    // seconds becomes whole milliseconds, e.g. 0.25 gives 250; the predicate is checked under the
    // lock at each wake.
    return cv_.wait_for(lock, std::chrono::milliseconds(static_cast<int>(seconds * 1000)),
                        [&] { return pred(written_); });
}

bool MemoryWire::waitForWrittenContaining(const std::string& text, double seconds) {
    return waitForWritten([&](const std::string& w) { return w.find(text) != std::string::npos; },
                          seconds);
}

int MemoryWire::opens() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return opens_;
}

bool MemoryWire::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return current_ != nullptr;
}

std::string MemoryWire::lastHost() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return host_;
}

uint16_t MemoryWire::lastPort() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return port_;
}

uint64_t MemoryWire::bytesPulled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pulled_;
}
