#pragma once
#include "xmpp/stream/XMPPTransport.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class MemoryTransport;

// The server's end of an in-memory connection. A stream made with factory()
// connects through it: every read() of the client takes the next pushed
// chunk (exactly as pushed, so tests control how the bytes are cut), and
// every write lands in written(). One connection at a time; each open()
// starts a new one.
class MemoryWire : public std::enable_shared_from_this<MemoryWire> {
public:
    static std::shared_ptr<MemoryWire> create();

    XMPPTransportFactory factory();

    // --- how connections behave
    // When false, open() waits for connectNow() (a connect that hangs).
    void setConnectImmediately(bool on);
    void setTlsSucceeds(bool on);
    void connectNow();
    // While on, writes land in written() but are not reported as done.
    void setHoldWrites(bool on);
    void releaseWrites();

    // --- the server side
    void push(std::string chunk);
    // Called for a read when nothing is pushed; a chunk, or nothing to wait.
    void setSource(std::function<std::optional<std::string>()> source);
    void closeConnection(const std::string& error = "Connection closed by the peer");

    std::string written() const;
    void clearWritten();
    bool waitForWritten(const std::function<bool(const std::string&)>& pred, double seconds = 10);
    bool waitForWrittenContaining(const std::string& text, double seconds = 10);
    int opens() const;
    bool isOpen() const;
    std::string lastHost() const;
    uint16_t lastPort() const;
    uint64_t bytesPulled() const;

private:
    friend class MemoryTransport;
    void attach(MemoryTransport* t, const std::string& host, uint16_t port);
    void detach(MemoryTransport* t);
    void requestRead(MemoryTransport* t);
    // True when the completion is held back.
    bool written(MemoryTransport* t, const std::string& data, uint64_t id);
    void deliverLocked();

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    MemoryTransport* current_ = nullptr;
    bool connectImmediately_ = true;
    bool tlsSucceeds_ = true;
    bool readPending_ = false;
    bool holdWrites_ = false;
    std::vector<uint64_t> heldWrites_;
    std::deque<std::string> chunks_;
    std::function<std::optional<std::string>()> source_;
    std::string written_;
    int opens_ = 0;
    std::string host_;
    uint16_t port_ = 0;
    uint64_t pulled_ = 0;
};
