#pragma once
#include "service/RecordedRequest.h"
#include "service/ReservedPort.h"
#include "service/StandInResponse.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Response;
}

// A loopback stand-in of the chat service's HTTP side. Tests register the
// replies they need per method and path, start it on a free port, point the
// client at url(...) and then look at what the client sent. Every request is
// recorded, answered or not; a path without a reply gets 404.
//
// Bodies stream: a large multipart part is spooled to a file as it arrives
// (RecordedRequest::Part), and a reply may stream a file (with ranges, a
// rate limit and a dropped connection for tests of interrupted downloads).
//
// Thread-safe: replies may be changed and records read while it serves.
class StandInService {
public:
    using Handler = std::function<StandInResponse(const RecordedRequest&)>;

    StandInService();
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    // Listens on `host`:`port` (0: a free port, kept until the object is
    // destroyed: after stop() connections to it are refused). False when it
    // cannot bind or has been started before.
    bool start(int port = 0, const std::string& host = "127.0.0.1");
    void stop();
    int port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(const std::string& path = "") const;

    // The reply to `method` (GET, POST, ...) on `path`; replaces an earlier one.
    void setResponse(const std::string& method, const std::string& path, StandInResponse response);
    // A reply computed per request.
    void setHandler(const std::string& method, const std::string& path, Handler handler);
    // A reply for every path under `prefix` that has no reply of its own
    // (the longest matching prefix wins).
    void setPrefixHandler(const std::string& method, const std::string& prefix, Handler handler);
    void removeResponse(const std::string& method, const std::string& path);
    void clearResponses();

    // Requests to `path` are recorded and then wait, unanswered, until
    // release(path) or stop(): the test looks at the client while its
    // request is in flight.
    void hold(const std::string& path);
    void release(const std::string& path);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& path) const;
    size_t requestCount(const std::string& path) const;
    void clearRequests();
    // Waits until `count` requests to `path` have arrived; false on time-out.
    bool waitForRequests(const std::string& path, size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    StandInResponse respond(RecordedRequest request);
    void answer(RecordedRequest request, httplib::Response& res);
    void serveFile(const StandInResponse& reply, const std::string& range, httplib::Response& res);
    void waitDelay(double seconds);
    bool stopping() const;
    std::string nextSpoolPath();

    std::unique_ptr<httplib::Server> server_;
    std::unique_ptr<ReservedPort> reserved_;
    std::thread thread_;
    bool started_ = false;
    int port_ = 0;
    std::string host_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::pair<std::string, std::string>, Handler> handlers_;
    std::map<std::pair<std::string, std::string>, Handler> prefixHandlers_;
    std::vector<RecordedRequest> requests_;
    std::string spoolDir_;  // large multipart parts, removed with the service
    unsigned long spooled_ = 0;
    std::set<std::string> held_;
};
