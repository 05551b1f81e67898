/*
 * Runs a cpp-httplib server on a loopback port from one background thread. start() binds first, so
 * port_ is known before serving begins. stop() ends the accept loop and joins that thread, and the
 * destructor calls stop() too.
 */
#include "support/LoopbackHttpServer.h"

#include <chrono>

LoopbackHttpServer::LoopbackHttpServer() { server_.set_keep_alive_timeout(1); }

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

bool LoopbackHttpServer::start() {
    // A joinable thread means start() already ran, so a second call returns true without binding
    // again.
    if (thread_.joinable()) return true;
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // The socket already listens; wait until the accept loop runs so that
    // stop() can always end it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // If the accept loop has not come up within 30 s, this returns false, but the thread is left
    // running for stop() to end.
    return server_.is_running();
}

void LoopbackHttpServer::stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}
