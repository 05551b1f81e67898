#pragma once
// A real HTTP server on 127.0.0.1 for tests, on cpp-httplib.
//
//   LoopbackHttpServer http;
//   http.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
//       res.set_content("hi", "text/plain");
//   });
//   ASSERT_TRUE(http.start());
//   auto reply = base::HttpClient::shared().get(http.url("/hello"));
//
// Register every handler before start(): the server reads its handler table
// from its own threads. Handlers run on the server's worker threads, so state
// they share with the test needs a lock. A handler that blocks (to provoke a
// client time-out) should wait on something the test releases, or for a
// bounded time: stop() waits for running handlers. The server closes a
// kept-alive connection after 1 s without a request (stop() waits for those
// too); change it with server().set_keep_alive_timeout() before start().
#include <httplib.h>

#include <string>
#include <thread>

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();  // stop()
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    httplib::Server& server() { return server_; }

    // Binds a free port on 127.0.0.1 and serves from a thread. Returns once
    // the server accepts connections; false when it could not bind.
    bool start();
    // Stops serving and joins the thread; safe to call twice.
    void stop();

    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>"
    std::string url(const std::string& path = "/") const;

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};
