/*
 * Carries one XMPP connection over standalone asio on a private I/O thread. The public methods
 * only post work to that thread. Impl then resolves, connects, reads, writes and runs the TLS
 * handshake there. Each completion is handed to the stream's queue through emit. Once close() or
 * fail() has run, pending and later callbacks are dropped by a shared flag. The caller must call
 * read() again after each read callback, because nothing re-arms reading.
 */
#include "xmpp/stream/XMPPAsioTransport.h"

#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#include <asio.hpp>
#include <asio/ssl.hpp>

#include <array>
#include <atomic>
#include <deque>
#include <thread>

namespace {

using asio::ip::tcp;
using TlsStream = asio::ssl::stream<tcp::socket&>;

// make_address succeeds only for IPv4 or IPv6 literals. SNI may carry only host names, so this
// decides whether a server name is sent.
bool isIpAddress(const std::string& host) {
    asio::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

}  // namespace

// Every field except queue, events, closed and secure is touched only on the I/O thread. The
// completion handlers capture raw `this` or `d` pointers, so the destructor joins that thread
// before Impl goes away.
struct XMPPAsioTransport::Impl {
    asio::io_context io;
    // Keeps io.run() from returning while no operation is pending, so the thread lives until the
    // destructor resets the guard.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    std::thread thread;
    tcp::resolver resolver{io};
    tcp::socket socket{io};
    std::unique_ptr<asio::ssl::context> sslContext;
    // Wraps the same socket by reference. Once it is set, reads and writes go through TLS instead
    // of the plain socket.
    std::unique_ptr<TlsStream> tls;

    base::QueuePtr queue;
    Events events;
    // Shared with the tasks queued on the stream's queue, which may run after
    // this transport is gone.
    std::shared_ptr<std::atomic<bool>> closed = std::make_shared<std::atomic<bool>>(false);
    // Atomic because isSecure() is called from outside the I/O thread.
    std::atomic<bool> secure{false};

    // I/O thread only.
    std::deque<std::pair<std::string, uint64_t>> writes;
    // At most one async_write and one read are in flight at a time. asio requires that composed
    // writes on one stream never overlap.
    bool writing = false;
    bool reading = false;
    // Once set, no more I/O starts, and the closed callback is reported only once.
    bool failed = false;
    std::array<char, 64 * 1024> readBuffer{};

    template <typename F>
    void emit(F f) {
        // The flag is checked again when the queued task runs. A close() that lands between
        // posting and running still suppresses the callback. The task holds the shared flag, not
        // `this`.
        if (closed->load() || !queue) return;
        auto flag = closed;
        queue->async([flag, f = std::move(f)]() mutable {
            if (!flag->load()) f();
        });
    }

    void fail(const std::string& error) {
        if (failed) return;
        failed = true;
        asio::error_code ignored;
        socket.close(ignored);
        auto cb = events.closed;
        emit([cb, error] {
            if (cb) cb(error);
        });
    }

    void doRead() {
        if (failed || reading) return;
        reading = true;
        auto handler = [this](const asio::error_code& ec, size_t n) {
            reading = false;
            if (ec) {
                // An abort caused by close() returns quietly, without marking the transport
                // failed.
                if (ec == asio::error::operation_aborted && closed->load()) return;
                // A clean EOF and a TLS stream cut without close_notify both count as the peer
                // closing the connection.
                if (ec == asio::error::eof || ec == asio::ssl::error::stream_truncated)
                    fail("Connection closed by the peer");
                else
                    fail(ec.message());
                return;
            }
            // Copies the n bytes out, because readBuffer is reused by the next read() that the
            // caller issues.
            std::string data(readBuffer.data(), n);
            auto cb = events.read;
            emit([cb, data = std::move(data)]() mutable {
                if (cb) cb(std::move(data));
            });
        };
        if (tls)
            tls->async_read_some(asio::buffer(readBuffer), handler);
        else
            socket.async_read_some(asio::buffer(readBuffer), handler);
    }

    // Sends the front of the queue and keeps the string in the deque until completion.
    // asio::buffer does not copy, and push_back on a deque leaves references to existing elements
    // valid.
    void doWrite() {
        if (failed || writing || writes.empty()) return;
        writing = true;
        auto handler = [this](const asio::error_code& ec, size_t) {
            writing = false;
            if (ec) {
                fail(ec.message());
                return;
            }
            // async_write completes only after the whole buffer is sent, so the id is reported
            // once per fully written chunk.
            const uint64_t id = writes.front().second;
            writes.pop_front();
            auto cb = events.written;
            emit([cb, id] {
                if (cb) cb(id);
            });
            doWrite();
        };
        const std::string& data = writes.front().first;
        if (tls)
            asio::async_write(*tls, asio::buffer(data), handler);
        else
            asio::async_write(socket, asio::buffer(data), handler);
    }

    void doStartTLS(const XMPPTLSSettings& settings) {
        if (failed) return;
        try {
            // Disabling SSLv2, SSLv3, TLS 1.0 and TLS 1.1 leaves TLS 1.2 and later.
            sslContext = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
            sslContext->set_options(asio::ssl::context::default_workarounds |
                                    asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                                    asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
            // allowInvalid turns off all certificate checking. Otherwise the chain is checked
            // against caFile or the system defaults, and the certificate name is checked against
            // peerName.
            if (settings.allowInvalid) {
                sslContext->set_verify_mode(asio::ssl::verify_none);
            } else {
                sslContext->set_verify_mode(asio::ssl::verify_peer);
                if (settings.caFile.empty())
                    sslContext->set_default_verify_paths();
                else
                    sslContext->load_verify_file(settings.caFile);
                sslContext->set_verify_callback(asio::ssl::host_name_verification(settings.peerName));
            }
            tls = std::make_unique<TlsStream>(socket, *sslContext);
            if (!settings.peerName.empty() && !isIpAddress(settings.peerName))
                SSL_set_tlsext_host_name(tls->native_handle(), settings.peerName.c_str());
        } catch (const std::exception& e) {
            fail(std::string("TLS set-up failed: ") + e.what());
            return;
        }
        tls->async_handshake(asio::ssl::stream_base::client, [this](const asio::error_code& ec) {
            if (ec) {
                fail("TLS handshake failed: " + ec.message());
                return;
            }
            // Writes queued by write() during the handshake were held back. They are sent now,
            // over TLS.
            secure = true;
            auto cb = events.secured;
            emit([cb] {
                if (cb) cb();
            });
            doWrite();
        });
    }
};

XMPPAsioTransport::XMPPAsioTransport() : impl_(std::make_unique<Impl>()) {}

// Closes, lets io.run() end, then joins the thread. After that, no handler holding the raw Impl
// pointer can still run.
XMPPAsioTransport::~XMPPAsioTransport() {
    close();
    impl_->work.reset();
    impl_->io.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

XMPPTransportPtr XMPPAsioTransport::create() {
    return std::make_shared<XMPPAsioTransport>();
}

// The queue and events are stored before the thread starts. Resolving, connecting and setting
// TCP_NODELAY then happen on the I/O thread, and only after that is connected reported. Reading
// does not begin until read() is called.
void XMPPAsioTransport::open(const std::string& host, uint16_t port, base::QueuePtr queue,
                             Events events) {
    Impl* d = impl_.get();
    d->queue = std::move(queue);
    d->events = std::move(events);
    // The thread is started once. A later open() reuses it.
    if (!d->thread.joinable()) d->thread = std::thread([d] { d->io.run(); });
    asio::post(d->io, [d, host, port] {
        d->resolver.async_resolve(
            host, std::to_string(port),
            [d](const asio::error_code& ec, tcp::resolver::results_type results) {
                if (ec) {
                    d->fail(ec.message());
                    return;
                }
                asio::async_connect(d->socket, results,
                                    [d](const asio::error_code& ec2, const tcp::endpoint&) {
                                        if (ec2) {
                                            d->fail(ec2.message());
                                            return;
                                        }
                                        asio::error_code ignored;
                                        // Turns off Nagle's algorithm so small stanzas go out at
                                        // once. A failure here is ignored.
                                        d->socket.set_option(tcp::no_delay(true), ignored);
                                        auto cb = d->events.connected;
                                        d->emit([cb] {
                                            if (cb) cb();
                                        });
                                    });
            });
    });
}

void XMPPAsioTransport::read() {
    Impl* d = impl_.get();
    asio::post(d->io, [d] { d->doRead(); });
}

void XMPPAsioTransport::write(std::string data, uint64_t id) {
    Impl* d = impl_.get();
    // The data is moved into the task and appended on the I/O thread, so writes go out in call
    // order.
    asio::post(d->io, [d, data = std::move(data), id]() mutable {
        d->writes.emplace_back(std::move(data), id);
        // While the handshake runs, writes wait for it.
        if (!d->tls || d->secure) d->doWrite();
    });
}

void XMPPAsioTransport::startTLS(const XMPPTLSSettings& settings) {
    Impl* d = impl_.get();
    asio::post(d->io, [d, settings] { d->doStartTLS(settings); });
}

void XMPPAsioTransport::close() {
    Impl* d = impl_.get();
    // exchange makes only the first call act. The flag also silences every later callback. With no
    // thread started, there is nothing to shut down.
    if (d->closed->exchange(true)) return;
    if (!d->thread.joinable()) return;
    asio::post(d->io, [d] {
        asio::error_code ignored;
        d->resolver.cancel();
        d->socket.shutdown(tcp::socket::shutdown_both, ignored);
        d->socket.close(ignored);
    });
}

bool XMPPAsioTransport::isSecure() const {
    return impl_->secure.load();
}
