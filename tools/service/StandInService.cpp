#include "service/StandInService.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace {

RecordedRequest record(const httplib::Request& req)
{
    RecordedRequest request;
    request.method = req.method;
    request.path = req.path;
    request.target = req.target;
    size_t question = req.target.find('?');
    if (question != std::string::npos) {
        request.rawQuery = req.target.substr(question + 1);
        request.query = RecordedRequest::parseQuery(request.rawQuery);
    }
    for (const auto& [name, value] : req.headers) {
        request.headers.emplace_back(name, value);
    }
    request.body = req.body;
    std::string contentType = req.get_header_value("Content-Type");
    std::transform(contentType.begin(), contentType.end(), contentType.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (contentType.rfind("application/x-www-form-urlencoded", 0) == 0) {
        request.form = RecordedRequest::parseQuery(req.body);
    }
    for (const auto& [name, file] : req.files) {
        request.parts.push_back({file.name, file.filename, file.content_type, file.content});
    }
    return request;
}

}  // namespace

StandInService::StandInService() : server_(std::make_unique<httplib::Server>()) {}

StandInService::~StandInService()
{
    stop();
}

bool StandInService::start(int port, const std::string& host)
{
    if (started_) {
        return false;  // one run per object
    }
    started_ = true;
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        StandInResponse reply = respond(record(req));
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) {
            res.set_header(name, value);
        }
        res.set_content(reply.body, reply.contentType);
    };
    const std::string any = R"(/.*)";
    server_->Get(any, serve);
    server_->Post(any, serve);
    server_->Put(any, serve);
    server_->Patch(any, serve);
    server_->Delete(any, serve);
    server_->Options(any, serve);

    // One request per connection: a stop then never waits for a client's
    // idle kept-alive connection to time out.
    server_->set_keep_alive_max_count(1);

    host_ = host;
    if (port != 0) {
        port_ = server_->bind_to_port(host, port) ? port : 0;
    } else {
        // A port kept for this object: once stopped, the address refuses
        // connections rather than reach a server another program started.
        reserved_ = std::make_unique<ReservedPort>(host);
        port_ = reserved_->port() > 0 && server_->bind_to_port(host, reserved_->port()) ? reserved_->port() : 0;
    }
    if (port_ <= 0) {
        port_ = 0;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
    }
    // The socket listens already; connections wait in its backlog until the
    // accept loop runs.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the accept loop runs would be missed by the server and
    // leave it accepting for ever: return once it runs.
    for (int waited = 0; !server_->is_running() && waited < 5000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void StandInService::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

int StandInService::port() const
{
    return port_;
}

std::string StandInService::url(const std::string& path) const
{
    return "http://" + host_ + ":" + std::to_string(port_) + path;
}

void StandInService::setResponse(const std::string& method, const std::string& path,
                                 StandInResponse response)
{
    setHandler(method, path, [response](const RecordedRequest&) { return response; });
}

void StandInService::setHandler(const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_[{method, path}] = std::move(handler);
}

void StandInService::removeResponse(const std::string& method, const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_.erase({method, path});
}

void StandInService::clearResponses()
{
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_.clear();
}

void StandInService::hold(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    held_.insert(path);
}

void StandInService::release(const std::string& path)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.erase(path);
    }
    changed_.notify_all();
}

std::vector<RecordedRequest> StandInService::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> StandInService::requests(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<RecordedRequest> matching;
    for (const auto& request : requests_) {
        if (request.path == path) {
            matching.push_back(request);
        }
    }
    return matching;
}

size_t StandInService::requestCount(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(std::count_if(requests_.begin(), requests_.end(),
                                             [&](const auto& r) { return r.path == path; }));
}

void StandInService::clearRequests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

bool StandInService::waitForRequests(const std::string& path, size_t count,
                                     std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        return static_cast<size_t>(std::count_if(requests_.begin(), requests_.end(),
                                                 [&](const auto& r) { return r.path == path; })) >= count;
    });
}

StandInResponse StandInService::respond(RecordedRequest request)
{
    Handler handler;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        requests_.push_back(request);
        changed_.notify_all();
        changed_.wait(lock, [&] { return stopping_ || held_.count(request.path) == 0; });
        auto it = handlers_.find({request.method, request.path});
        if (it != handlers_.end()) {
            handler = it->second;
        }
    }
    if (!handler) {
        return StandInResponse::bytes("no reply for " + request.method + " " + request.path,
                                      "text/plain", 404);
    }
    StandInResponse reply = handler(request);
    if (reply.delay > 0) {
        waitDelay(reply.delay);
    }
    return reply;
}

void StandInService::waitDelay(double seconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
}
