/*
 * Runs an in-process HTTP server for tests. Each request becomes a RecordedRequest, is logged, and
 * is matched against handlers registered by method and path: an exact match first, then the
 * longest prefix. The request is answered from the StandInResponse the handler returns. POST, PUT
 * and PATCH bodies are read as they stream; multipart parts are digested and spilled to spool
 * files once they exceed the kept size. One mutex guards the handlers, the log, the held paths and
 * the stop flag, and one condition variable wakes request waiters, held requests and delays, so
 * stop() cuts all of them short.
 */
#include "service/StandInService.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// One part of a multipart body as it streams in: its bytes kept while they
// are few, spooled to a file beyond that, and digested either way.
class PartWriter {
public:
    // Binds by reference to a Part already placed in request.parts, so that part must stay where
    // it is until finish() has run.
    PartWriter(RecordedRequest::Part& part, std::string spoolPath)
        : part_(part), spoolPath_(std::move(spoolPath)), md5_(EVP_MD_CTX_new(), EVP_MD_CTX_free)
    {
        EVP_DigestInit_ex(md5_.get(), EVP_md5(), nullptr);
    }

    bool append(const char* data, size_t size)
    {
        // The digest covers every byte, kept or spooled, so the MD5 is always of the whole part.
        EVP_DigestUpdate(md5_.get(), data, size);
        part_.size += static_cast<long long>(size);
        // Spooling starts with the chunk that takes the total past kKeptPartBytes. The bytes kept
        // so far are written first, so the file holds the whole part in order. Swapping with an
        // empty string then frees their memory, which clear() would not.
        if (!spool_.is_open() && part_.size > RecordedRequest::kKeptPartBytes) {
            spool_.open(spoolPath_, std::ios::binary | std::ios::trunc);
            // Returning false here ends the body read when the spool cannot be opened.
            if (!spool_) return false;
            part_.spoolPath = spoolPath_;
            spool_.write(part_.data.data(), static_cast<std::streamsize>(part_.data.size()));
            std::string().swap(part_.data);
        }
        if (spool_.is_open()) {
            spool_.write(data, static_cast<std::streamsize>(size));
            // Returning the stream state lets a failed write, such as on a full disk, stop the
            // read.
            return static_cast<bool>(spool_);
        }
        part_.data.append(data, size);
        return true;
    }

    // Closing flushes the spool, so handlers can open the complete file. The digest is rendered as
    // lowercase hex, the form the file store also uses as its key.
    void finish()
    {
        if (spool_.is_open()) spool_.close();
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(md5_.get(), digest, &length);
        static const char hex[] = "0123456789abcdef";
        part_.md5.clear();
        for (unsigned int i = 0; i < length; ++i) {
            part_.md5 += hex[digest[i] >> 4];
            part_.md5 += hex[digest[i] & 15];
        }
    }

private:
    RecordedRequest::Part& part_;
    std::string spoolPath_;
    std::ofstream spool_;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md5_;
};

// "bytes=N-" or "bytes=N-M": the first byte asked for and the last (or -1).
bool parseRange(const std::string& header, long long& first, long long& last)
{
    // For example, "bytes=500-" gives first 500 and last -1, and "bytes=0-99" gives 0 and 99.
    // Lists, suffix forms such as "bytes=-100", trailing text, and a last below first are all
    // rejected.
    const std::string unit = "bytes=";
    if (header.rfind(unit, 0) != 0 || header.find(',') != std::string::npos) return false;
    const std::string range = header.substr(unit.size());
    const size_t dash = range.find('-');
    if (dash == std::string::npos || dash == 0) return false;
    char* end = nullptr;
    first = std::strtoll(range.c_str(), &end, 10);
    // end must stop exactly at the dash, so "bytes=5x-" fails.
    if (end != range.c_str() + dash || first < 0) return false;
    last = -1;
    if (dash + 1 < range.size()) {
        last = std::strtoll(range.c_str() + dash + 1, &end, 10);
        if (*end != '\0' || last < first) return false;
    }
    return true;
}

// Copies what the server library already parsed. The form is decoded only for a urlencoded content
// type, matched case-insensitively by prefix, so a "; charset=..." suffix still matches. Parts
// taken from req.files carry their data but no MD5 or spool path.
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
        RecordedRequest::Part part;
        part.name = file.name;
        part.fileName = file.filename;
        part.contentType = file.content_type;
        part.data = file.content;
        part.size = static_cast<long long>(file.content.size());
        request.parts.push_back(std::move(part));
    }
    return request;
}

}  // namespace

StandInService::StandInService() : server_(std::make_unique<httplib::Server>()) {}

// Stops the server before removing the spool folder, so no request still writes into it.
StandInService::~StandInService()
{
    stop();
    if (!spoolDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(spoolDir_, ec);
    }
}

// The spool folder is created on the first call and then reused. The counter, bumped under the
// lock, gives each part a distinct file name.
std::string StandInService::nextSpoolPath()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (spoolDir_.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zarvo-standin-XXXXXX").string();
        if (::mkdtemp(pattern.data())) spoolDir_ = pattern;
    }
    return spoolDir_ + "/part-" + std::to_string(++spooled_);
}

void StandInService::answer(RecordedRequest request, httplib::Response& res)
{
    // The Range header is read before the request is moved into respond().
    const std::string range = request.header("Range").value_or("");
    StandInResponse reply = respond(std::move(request));
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) {
        res.set_header(name, value);
    }
    if (reply.filePath.empty()) {
        // Plain replies send the body with the reply's content type. Headers set above apply to
        // both plain and file replies.
        res.set_content(reply.body, reply.contentType);
        return;
    }
    serveFile(reply, range, res);
}

void StandInService::serveFile(const StandInResponse& reply, const std::string& range, httplib::Response& res)
{
    std::shared_ptr<std::FILE> file(std::fopen(reply.filePath.c_str(), "rb"), [](std::FILE* f) {
        if (f) std::fclose(f);
    });
    std::error_code ec;
    const long long size = static_cast<long long>(std::filesystem::file_size(reply.filePath, ec));
    // A file that cannot be opened or sized turns any reply into a 404 "no file", whatever status
    // the handler chose.
    if (!file || ec) {
        res.status = 404;
        res.set_content("no file", "text/plain");
        return;
    }
    // Ranges ("bytes=N-") are cut by the server library from the whole
    // file's provider; only one that starts beyond the end is answered here.
    long long first = 0, last = -1;
    const bool ranged = !range.empty() && reply.status == 200 && parseRange(range, first, last);
    if (ranged && first >= size) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        res.set_content("", "text/plain");
        return;
    }
    if (ranged) res.status = 206;
    // first and last are reset, so the provider always spans the whole file whether or not a range
    // was asked.
    first = 0;
    last = size - 1;
    const long long length = last - first + 1;
    const double rate = reply.bytesPerSecond;
    const long long closeAfter = reply.closeAfter;
    // Shared by every call of the provider, so closeAfter counts body bytes across chunks.
    auto sent = std::make_shared<long long>(0);
    res.set_content_provider(
        static_cast<size_t>(length), reply.contentType,
        [this, file, first, length, rate, closeAfter, sent](size_t offset, size_t, httplib::DataSink& sink) {
            char buffer[64 * 1024];
            // Each call reads at most 64 KiB from the file offset the library asks for.
            size_t want = static_cast<size_t>(std::min<long long>(sizeof(buffer), length - static_cast<long long>(offset)));
            // With a rate set, a chunk shrinks to about a twentieth of a second's worth, at least
            // one byte. At 100000 bytes a second, 5000 bytes are read and then a 0.05 s wait
            // follows.
            if (rate > 0) want = std::min(want, static_cast<size_t>(std::max(1.0, rate / 20)));
            if (closeAfter >= 0) {
                if (*sent >= closeAfter) return false;  // the connection drops
                // The last chunk is trimmed to hit the limit exactly: closeAfter 100 sends 100
                // bytes, and the next call fails.
                want = static_cast<size_t>(std::min<long long>(static_cast<long long>(want), closeAfter - *sent));
            }
            // Seeking on every call keeps reads at the right place even if the library asks for
            // offsets out of order or repeats one.
            if (::fseeko(file.get(), static_cast<off_t>(first + static_cast<long long>(offset)), SEEK_SET) != 0) {
                return false;
            }
            const size_t got = std::fread(buffer, 1, want, file.get());
            if (got == 0) return false;
            // The pause goes through waitDelay so a stop ends it, and the stop check then aborts
            // the body.
            if (rate > 0) waitDelay(static_cast<double>(got) / rate);
            if (stopping()) return false;
            *sent += static_cast<long long>(got);
            return sink.write(buffer, got);
        });
}

bool StandInService::stopping() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stopping_;
}

bool StandInService::start(int port, const std::string& host)
{
    // Each object runs once: a second start() returns false, even after stop().
    if (started_) {
        return false;  // one run per object
    }
    started_ = true;
    // GET, DELETE and OPTIONS take the body the library already read, through record().
    auto serve = [this](const httplib::Request& req, httplib::Response& res) { answer(record(req), res); };
    // Bodies are read as they stream in: multipart parts go to a file once
    // they are large, so a big upload never sits in memory.
    auto serveBody = [this](const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& reader) {
        RecordedRequest request = record(req);
        if (req.is_multipart_form_data()) {
            std::unique_ptr<PartWriter> writer;
            bool ok = reader(
                [&](const httplib::MultipartFormData& header) {
                    // The previous part is finished before push_back can reallocate the vector its
                    // writer refers to.
                    if (writer) writer->finish();
                    RecordedRequest::Part part;
                    part.name = header.name;
                    part.fileName = header.filename;
                    part.contentType = header.content_type;
                    request.parts.push_back(std::move(part));
                    // A spool path is taken for every part, but the file is created only if the
                    // part grows past the kept size.
                    writer = std::make_unique<PartWriter>(request.parts.back(), nextSpoolPath());
                    return true;
                },
                [&](const char* data, size_t size) { return writer && writer->append(data, size); });
            if (writer) writer->finish();
            // A failed read returns without calling respond(), so no handler runs and nothing is
            // logged.
            if (!ok) return;
        } else {
            // Bodies that are not multipart are collected whole in memory.
            reader([&](const char* data, size_t size) {
                request.body.append(data, size);
                return true;
            });
            std::string contentType = req.get_header_value("Content-Type");
            std::transform(contentType.begin(), contentType.end(), contentType.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (contentType.rfind("application/x-www-form-urlencoded", 0) == 0) {
                request.form = RecordedRequest::parseQuery(request.body);
            }
        }
        answer(std::move(request), res);
    };
    // A single catch-all pattern per method sends every path through the routing in respond().
    const std::string any = R"(/.*)";
    server_->Get(any, serve);
    server_->Post(any, serveBody);
    server_->Put(any, serveBody);
    server_->Patch(any, serveBody);
    server_->Delete(any, serve);
    server_->Options(any, serve);

    // One request per connection: a stop then never waits for a client's
    // idle kept-alive connection to time out.
    server_->set_keep_alive_max_count(1);

    host_ = host;
    if (port != 0) {
        // A failed bind leaves port_ at 0, and start() then returns false.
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
        // Cleared only once the port is bound, before the accept thread starts.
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

// Sets the flag and wakes every wait first, so held requests, delays and throttled files end and
// the server threads can drain before the join. A second call only sets the flag again, since the
// thread is no longer joinable.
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
    // Built from the host and the port recorded by start().
    return "http://" + host_ + ":" + std::to_string(port_) + path;
}

void StandInService::setResponse(const std::string& method, const std::string& path,
                                 StandInResponse response)
{
    // The response is captured once and returned by value each time, so every request to this
    // route gets the same reply.
    setHandler(method, path, [response](const RecordedRequest&) { return response; });
}

void StandInService::setHandler(const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Registering the same method and path again replaces the handler, which is how install()
    // restores replaced routes.
    handlers_[{method, path}] = std::move(handler);
}

void StandInService::setPrefixHandler(const std::string& method, const std::string& prefix, Handler handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    prefixHandlers_[{method, prefix}] = std::move(handler);
}

void StandInService::removeResponse(const std::string& method, const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Removes only the exact-path handler; prefix handlers stay.
    handlers_.erase({method, path});
}

void StandInService::clearResponses()
{
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_.clear();
    prefixHandlers_.clear();
}

void StandInService::hold(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Requests to a held path are logged and then wait in respond() until release() or stop().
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

// Counts the whole log, including requests that arrived before the call unless clearRequests()
// ran. Requests are logged before they are held or answered, so a held request already counts.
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
        // The request is logged and waiters are woken before any hold, so a test can see a held
        // request arrive.
        requests_.push_back(request);
        changed_.notify_all();
        changed_.wait(lock, [&] { return stopping_ || held_.count(request.path) == 0; });
        auto it = handlers_.find({request.method, request.path});
        if (it != handlers_.end()) {
            handler = it->second;
        } else {
            // The longest matching prefix wins, and starting at 0 with >= lets an empty prefix act
            // as a catch-all. For "/api/user/1", the prefix "/api/user" is chosen over "/api".
            size_t longest = 0;
            for (const auto& [key, prefixHandler] : prefixHandlers_) {
                if (key.first == request.method && request.path.rfind(key.second, 0) == 0 &&
                    key.second.size() >= longest) {
                    longest = key.second.size();
                    handler = prefixHandler;
                }
            }
        }
    }
    if (!handler) {
        // With no handler, the reply is a text 404 that names the method and path.
        return StandInResponse::bytes("no reply for " + request.method + " " + request.path,
                                      "text/plain", 404);
    }
    // The handler runs outside the lock, so it can call back into the service, as the file store's
    // store() does through setResponse(), without deadlock.
    StandInResponse reply = handler(request);
    if (reply.delay > 0) {
        waitDelay(reply.delay);
    }
    return reply;
}

// Waits on the condition variable rather than sleeping, so stop() ends the wait at once. Other
// notifications only make it recheck the flag and keep waiting.
void StandInService::waitDelay(double seconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
}
