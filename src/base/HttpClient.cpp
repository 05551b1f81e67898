/*
 * Sends HTTP requests through libcurl's easy interface, with one cookie jar shared by all
 * transfers of a client. HttpClient's calls build an HttpRequest and hand it to HttpCore::perform,
 * which borrows a pooled handle, sets its options, runs the transfer synchronously and turns
 * curl's result into an HttpResponse. Transfer carries the per-call state that curl's callbacks
 * read and write. A download goes to "<path>.part" and is renamed into place only on success. The
 * core is held by shared_ptr, so sendAsync threads keep it alive past the client.
 */
#include "base/HttpClient.h"

#include "base/Logger.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <strings.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace base {

namespace {

// A body kept for a failed download, so the caller can see what the server
// said; larger error bodies are cut.
constexpr size_t kMaxErrorBody = 1 << 20;
// Idle handles kept for their kept-alive connections.
constexpr size_t kMaxIdleHandles = 8;

// curl_global_init must run once before handles are made; call_once provides this even when
// several cores start at the same moment.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool hasLineBreakOrTab(const std::string& s) {
    return s.find_first_of("\r\n\t") != std::string::npos;
}

// One cookie as a line of the Netscape format: domain, subdomains too, path,
// secure only, expiry (0: for this session), name, value. Nothing for a
// cookie without domain or name, or with a field that would break the line.
std::optional<std::string> netscapeCookieLine(const std::string& domain, const std::string& name,
                                              const std::string& value, const std::string& path,
                                              const char* expiry) {
    if (domain.empty() || name.empty() || hasLineBreakOrTab(domain) || hasLineBreakOrTab(name) ||
        hasLineBreakOrTab(value) || hasLineBreakOrTab(path)) {
        return std::nullopt;
    }
    // A leading dot sets the include-subdomains field, so ".example.com" gives TRUE and
    // "example.com" gives FALSE; an empty path becomes "/".
    return domain + "\t" + (domain[0] == '.' ? "TRUE" : "FALSE") + "\t" + (path.empty() ? "/" : path) +
           "\tFALSE\t" + expiry + "\t" + name + "\t" + value;
}

// Accepts visible ASCII without HTTP separators, so "GET" passes while "GE T" and "" fail.
bool isToken(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (c <= 32 || c >= 127 || std::strchr("()<>@,;:\\\"/[]?={}", c)) return false;
    return true;
}

// Scheme, host and port of a URL, for logs: paths and queries carry user
// names, remote keys and tokens.
std::string originOf(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t hostEnd = url.find_first_of("/?#&", hostStart);
    std::string authority = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    return (scheme == std::string::npos ? std::string() : url.substr(0, hostStart)) + authority;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string stripDot(const std::string& domain) {
    return !domain.empty() && domain[0] == '.' ? domain.substr(1) : domain;
}

// Rounds to whole milliseconds but never below 1, because 0 would switch curl's timeout off;
// 0.0004 s becomes 1 ms and 2.5 s becomes 2500 ms.
long millis(double seconds) {
    return std::max(1L, static_cast<long>(std::llround(seconds * 1000)));
}

// Where a download goes and how it can be stopped.
struct DownloadTarget {
    std::string path;
    const std::atomic<bool>* cancel = nullptr;
};

// State of one transfer, seen by curl's callbacks.
struct Transfer {
    CURL* easy = nullptr;
    HttpResponse* response = nullptr;
    const HttpClient::StreamHandlers* stream = nullptr;
    bool streamStopped = false;
    // Zero means no limit. bodyBytes counts every byte curl hands over, including the bytes of
    // error replies.
    size_t maxBodyBytes = 0;
    size_t bodyBytes = 0;
    bool tooLarge = false;
    const HttpClient::Progress* uploadProgress = nullptr;
    const HttpClient::Progress* downloadProgress = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    FILE* file = nullptr;
    // The flag is sticky: once the cancel flag was seen set, cancelRequested keeps answering true.
    bool cancelled = false;
    bool fileWriteFailed = false;
    int writeErrno = 0;
    // -1 never equals a real count, so the first report in each direction always reaches the
    // callback.
    int64_t lastUpDone = -1, lastUpTotal = -1;
    int64_t lastDownDone = -1, lastDownTotal = -1;

    bool cancelRequested() {
        if (cancel && cancel->load()) cancelled = true;
        return cancelled;
    }

    // curl calls the progress callback often with unchanged numbers; only a change in done or
    // total is passed on.
    void reportUpload(int64_t done, int64_t total) {
        if (!uploadProgress || !*uploadProgress) return;
        if (done == lastUpDone && total == lastUpTotal) return;
        lastUpDone = done;
        lastUpTotal = total;
        (*uploadProgress)(done, total);
    }

    void reportDownload(int64_t done, int64_t total) {
        if (!downloadProgress || !*downloadProgress) return;
        if (done == lastDownDone && total == lastDownTotal) return;
        lastDownDone = done;
        lastDownTotal = total;
        (*downloadProgress)(done, total);
    }
};

// curl calls this once per header line, including the status lines of interim and redirected
// replies. Names and values are stored trimmed. A line without a colon, or with the colon first,
// is skipped, as is the blank line that ends the headers. Returning n tells curl the line was
// taken.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (after a redirect or "100 Continue"): only the
        // final reply's headers count.
        t->response->headers.clear();
    } else if (auto colon = line.find(':'); colon != std::string::npos && colon > 0) {
        t->response->headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return n;
}

// Body chunks go to one sink, checked in this order: a stream handler, the download file for 2xx
// replies, otherwise response.body. Returning 0 instead of n makes curl abort with a write error,
// which perform then explains from the flags set here.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->cancelRequested()) return 0;
    t->bodyBytes += n;
    // With a limit of 100, chunks of 60 and 50 bring bodyBytes to 110, and the second chunk aborts
    // the transfer; this also covers replies without a Content-Length.
    if (t->maxBodyBytes > 0 && t->bodyBytes > t->maxBodyBytes) {
        t->tooLarge = true;
        return 0;
    }
    if (t->stream && t->stream->body) {
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        if (!t->stream->body(status, data, n)) {
            t->streamStopped = true;
            return 0;
        }
        return n;
    }
    if (t->file) {
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        // Only a 2xx reply's bytes reach the file. A short write keeps errno for the error
        // message.
        if (status >= 200 && status < 300) {
            if (std::fwrite(data, 1, n, t->file) != n) {
                t->fileWriteFailed = true;
                t->writeErrno = errno;
                return 0;
            }
            return n;
        }
        // An error reply is no file content: keep it for the caller.
        std::string& body = t->response->body;
        // Appends at most what is left under kMaxErrorBody: with 10 bytes of room, a 100-byte
        // chunk adds 10. Bytes past the cap are still accepted, so the transfer completes.
        if (body.size() < kMaxErrorBody) body.append(data, std::min(n, kMaxErrorBody - body.size()));
        return n;
    }
    t->response->body.append(data, n);
    return n;
}

// Returning nonzero aborts the transfer with CURLE_ABORTED_BY_CALLBACK. This lets a cancel flag
// stop a transfer that is waiting for data, while onBody is not being called.
int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
               curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    if (t->cancelRequested()) return 1;
    // Calls where nothing has moved yet in a direction are not reported.
    if (ultotal > 0 || ulnow > 0) t->reportUpload(ulnow, ultotal);
    if (dltotal > 0 || dlnow > 0) t->reportDownload(dlnow, dltotal);
    return 0;
}

// Owns a curl header list and frees it at scope exit. curl reads the list during
// curl_easy_perform, so it must outlive the transfer.
class Slist {
public:
    ~Slist() { curl_slist_free_all(list_); }
    void add(const std::string& line) { list_ = curl_slist_append(list_, line.c_str()); }
    curl_slist* get() const { return list_; }
private:
    curl_slist* list_ = nullptr;
};

// Owns the multipart body that curl reads during the transfer; it lives until perform returns.
class Mime {
public:
    explicit Mime(CURL* easy) : mime_(curl_mime_init(easy)) {}
    ~Mime() { curl_mime_free(mime_); }
    curl_mime* get() const { return mime_; }
private:
    curl_mime* mime_;
};

// Everything that outlives one call: the shared cookie jar, the idle handles
// (with their kept-alive connections). Asynchronous calls hold it, so they may
// outlive the HttpClient that started them.
class HttpCore {
public:
    using Progress = HttpClient::Progress;

    CURLSH* share = nullptr;
    // One mutex per curl_lock_data kind, indexed by the kind that curl passes to lockShare and
    // unlockShare.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks;

    std::mutex poolMutex;
    std::vector<CURL*> idle;
    // resetConnections bumps this. A handle acquired under an older generation is cleaned up on
    // release instead of going back to the pool, so its connections are not reused.
    uint64_t generation = 0;

    mutable std::mutex cookieMutex;
    // This handle never transfers; it only adds, reads or clears cookies in the shared jar, and
    // cookieMutex serializes those calls.
    CURL* cookieHandle = nullptr;

    // Only cookies are shared, so each handle keeps its own connections.
    HttpCore() {
        initCurlOnce();
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &HttpCore::lockShare);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &HttpCore::unlockShare);
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        cookieHandle = curl_easy_init();
        curl_easy_setopt(cookieHandle, CURLOPT_SHARE, share);
        curl_easy_setopt(cookieHandle, CURLOPT_COOKIEFILE, "");
    }

    // Runs when the last shared_ptr goes, which may happen on a sendAsync thread after the client
    // itself is gone.
    ~HttpCore() {
        for (CURL* h : idle) curl_easy_cleanup(h);
        curl_easy_cleanup(cookieHandle);
        curl_share_cleanup(share);
    }

    static void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<HttpCore*>(user)->shareLocks[static_cast<size_t>(data)].lock();
    }
    static void unlockShare(CURL*, curl_lock_data data, void* user) {
        static_cast<HttpCore*>(user)->shareLocks[static_cast<size_t>(data)].unlock();
    }

    // Pops the handle released most recently, or makes a new one when the pool is empty;
    // curl_easy_init may return null. The generation is recorded under the lock, so release can
    // tell whether a reset happened in between.
    CURL* acquire(uint64_t& gen) {
        std::lock_guard<std::mutex> lock(poolMutex);
        gen = generation;
        if (!idle.empty()) {
            CURL* h = idle.back();
            idle.pop_back();
            return h;
        }
        return curl_easy_init();
    }

    void release(CURL* h, uint64_t gen) {
        // Forget every option (buffers and lists of the finished call); the
        // handle keeps its connections and its share. The list of cookie
        // files is freed first: curl_easy_reset would drop it unfreed.
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, nullptr);
        curl_easy_reset(h);
        std::lock_guard<std::mutex> lock(poolMutex);
        // The pool is capped at kMaxIdleHandles: a ninth handle released while eight wait is
        // cleaned up.
        if (gen == generation && idle.size() < kMaxIdleHandles) {
            idle.push_back(h);
            return;
        }
        curl_easy_cleanup(h);
    }

    void resetConnections() {
        std::vector<CURL*> dropped;
        {
            std::lock_guard<std::mutex> lock(poolMutex);
            ++generation;
            dropped.swap(idle);
        }
        // Cleanups run outside poolMutex, so acquire and release are not held up. Handles out on
        // loan are dropped when they come back.
        for (CURL* h : dropped) curl_easy_cleanup(h);
    }

    HttpResponse perform(const HttpRequest& request, const Progress* uploadProgress,
                         const DownloadTarget* download, const Progress* downloadProgress,
                         const HttpClient::StreamHandlers* stream = nullptr);
};

// Gives a handle back to the pool when the call is over, after the call's
// mime body and lists (declared later) are gone.
struct HandleLease {
    HttpCore* core;
    CURL* easy;
    uint64_t gen;
    ~HandleLease() {
        if (easy) core->release(easy, gen);
    }
};

HttpResponse HttpCore::perform(const HttpRequest& request, const Progress* uploadProgress,
                               const DownloadTarget* download, const Progress* downloadProgress,
                               const HttpClient::StreamHandlers* stream) {
    HttpResponse response;
    // An empty method means GET. The method is upper-cased, so "post" takes the POST branches
    // below.
    std::string method = request.method.empty() ? "GET" : request.method;
    for (char& c : method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!isToken(method)) {
        response.error = "invalid method";
        return response;
    }
    Slist headers;
    bool hasExpect = false;
    for (const auto& [name, value] : request.headers) {
        // A line break would smuggle a header or a second request.
        if (!isToken(name) || value.find_first_of("\r\n") != std::string::npos) {
            response.error = "invalid header " + name;
            return response;
        }
        // A caller's own Expect header, in any letter case, stands in for the empty one added
        // below.
        if (::strcasecmp(name.c_str(), "Expect") == 0) hasExpect = true;
        headers.add(name + ": " + value);
    }
    // No waiting for "100 Continue" before a body.
    if (!hasExpect) headers.add("Expect:");

    // Declared before the Mime, so the mime body is freed before the handle goes back to the pool;
    // every return below hands the handle back.
    HandleLease lease{this, nullptr, 0};
    lease.easy = acquire(lease.gen);
    CURL* easy = lease.easy;
    if (!easy) {
        response.error = "cannot create a transfer";
        return response;
    }

    Transfer t;
    t.easy = easy;
    t.response = &response;
    t.uploadProgress = uploadProgress;
    t.downloadProgress = downloadProgress;
    // A download uses its target's cancel flag and a stream uses its handlers' flag; a plain send
    // has none.
    t.cancel = download ? download->cancel : nullptr;
    t.stream = stream;
    if (stream) t.cancel = stream->cancel;
    t.maxBodyBytes = request.maxBodyBytes;

    // curl writes its detailed failure message here; the buffer stays valid as a local through the
    // whole transfer.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    // The cookie engine on, reading no file, then the shared jar as its jar.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_SHARE, share);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Keeps curl from using signals for timeouts, since transfers run on many threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");  // no proxy from the environment
    // Only http and https are allowed, also after a redirect, so a Location that points to any
    // other scheme fails.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    // A timeout of 0 or less leaves the transfer with no total limit.
    if (request.timeout > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, millis(request.timeout));
    // A reply that announces a longer body is refused before it comes.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    // The connect phase uses connectTimeout when it is set, otherwise the total timeout: timeout
    // 30 with connectTimeout 0 gives 30000 ms for both.
    double connectTimeout = request.connectTimeout > 0 ? request.connectTimeout : request.timeout;
    if (connectTimeout > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, millis(connectTimeout));

    std::unique_ptr<Mime> mime;
    if (!request.parts.empty()) {
        mime = std::make_unique<Mime>(easy);
        for (const HttpPart& part : request.parts) {
            curl_mimepart* p = curl_mime_addpart(mime->get());
            curl_mime_name(p, part.name.c_str());
            CURLcode rc = CURLE_OK;
            // A part sends its in-memory data when there is some, or when it names no file, so an
            // empty part stays a zero-length field; otherwise curl streams the file.
            if (!part.data.empty() || part.filePath.empty())
                rc = curl_mime_data(p, part.data.data(), part.data.size());
            else
                rc = curl_mime_filedata(p, part.filePath.c_str());
            if (rc != CURLE_OK) {
                response.error = "cannot read " + part.filePath;
                return response;
            }
            if (!part.fileName.empty()) curl_mime_filename(p, part.fileName.c_str());
            if (!part.contentType.empty()) curl_mime_type(p, part.contentType.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime->get());
        // A mime body is posted. A method other than POST or GET, for example PUT, is sent as the
        // verb with the same multipart body.
        if (method != "POST" && method != "GET")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "POST" || !request.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        // curl reads POSTFIELDS in place, so request.body must stay alive and unchanged until the
        // transfer ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else {
        // Reached by bodiless methods other than GET and HEAD, for example DELETE.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    std::string partPath;
    if (download) {
        partPath = download->path + ".part";
        // O_TRUNC starts the part file fresh, overwriting a leftover from an earlier attempt;
        // O_CLOEXEC keeps the descriptor out of child processes.
        int fd = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        t.file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!t.file) {
            response.error = "cannot write " + partPath + ": " + std::strerror(errno);
            // fdopen failed, so the descriptor is closed by hand; once fdopen succeeds, fclose
            // owns the descriptor.
            if (fd >= 0) ::close(fd);
            return response;
        }
    }

    // A flag already set before the start skips the transfer entirely, and the call is reported as
    // cancelled.
    CURLcode rc = t.cancelRequested() ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(easy);
    // The status is read even after a failure, so a reply that was cut off still reports the code
    // it had.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);

    // When curl knows no total, done also stands in as total: 500 bytes of unknown length report
    // 500 of 500.
    if (rc == CURLE_OK) {
        // Make sure the caller sees the finished state once.
        curl_off_t sent = 0, sendTotal = -1, received = 0, receiveTotal = -1;
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &sendTotal);
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &receiveTotal);
        if (sent > 0) t.reportUpload(sent, sendTotal > 0 ? sendTotal : sent);
        if (received > 0) t.reportDownload(received, receiveTotal > 0 ? receiveTotal : received);
    } else if (t.cancelled) {
        response.cancelled = true;
        response.error = "cancelled";
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
        response.timedOut = true;
        response.error = std::string("timed out: ") + (errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
    } else if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        response.error = "reply too large";
        // Any partly received body of an oversized reply is dropped.
        response.body.clear();
    } else if (t.streamStopped) {
        response.error = "stopped by the receiver";
    } else if (t.fileWriteFailed) {
        response.error = "cannot write " + partPath + ": " + std::strerror(t.writeErrno);
    } else {
        response.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
    }
    if (download) {
        // fclose flushes buffered writes, so it can still fail here; that turns an otherwise good
        // download into an error.
        bool closed = std::fclose(t.file) == 0;
        if (response.ok() && !closed) response.error = "cannot write " + partPath;
        if (response.ok()) {
            // rename puts the complete file in place in one step, so `path` never holds a partial
            // download. On any failure the part file is removed.
            if (::rename(partPath.c_str(), download->path.c_str()) != 0) {
                response.error = "cannot rename " + partPath + ": " + std::strerror(errno);
                ::unlink(partPath.c_str());
            }
        } else {
            ::unlink(partPath.c_str());
        }
    }
    if (!response.error.empty())
        BLOG(Warn, method << " " << originOf(request.url) << " failed: " << response.error);
    return response;
}

}  // namespace

struct HttpClient::Impl {
    std::shared_ptr<HttpCore> core = std::make_shared<HttpCore>();
};

HttpClient& HttpClient::shared() {
    // Never destroyed: calls may still run on workers while the process exits.
    static HttpClient* client = new HttpClient();
    return *client;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() = default;

HttpResponse HttpClient::send(const HttpRequest& request, const Progress& uploadProgress) {
    return impl_->core->perform(request, &uploadProgress, nullptr, nullptr);
}

HttpResponse HttpClient::get(const std::string& url, double timeout) {
    HttpRequest request;
    request.url = url;
    request.timeout = timeout;
    return send(request);
}

HttpResponse HttpClient::postForm(const std::string& url, const HttpFields& fields, double timeout) {
    return postBytes(url, encodeForm(fields), "application/x-www-form-urlencoded", timeout);
}

HttpResponse HttpClient::postJson(const std::string& url, const Value& json, double timeout) {
    return postBytes(url, json.dump(-1, ' ', false, Value::error_handler_t::replace),
                     "application/json", timeout);
}

HttpResponse HttpClient::postBytes(const std::string& url, const std::string& bytes,
                                   const std::string& contentType, double timeout) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = bytes;
    request.timeout = timeout;
    // An empty content type adds no Content-Type header and leaves it to curl.
    if (!contentType.empty()) request.headers.emplace_back("Content-Type", contentType);
    return send(request);
}

HttpResponse HttpClient::upload(const std::string& url, const std::vector<HttpPart>& parts,
                                const Progress& progress, double timeout) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.parts = parts;
    request.timeout = timeout;
    return send(request, progress);
}

HttpResponse HttpClient::download(const std::string& url, const std::string& path,
                                  const Progress& progress, const std::atomic<bool>* cancel,
                                  double timeout) {
    HttpRequest request;
    request.url = url;
    request.timeout = timeout;
    DownloadTarget target{path, cancel};
    return impl_->core->perform(request, nullptr, &target, &progress);
}

HttpResponse HttpClient::stream(const HttpRequest& request, const StreamHandlers& handlers) {
    return impl_->core->perform(request, &handlers.uploadProgress, nullptr, &handlers.downloadProgress, &handlers);
}

// The completion runs on `queue` when one is given, otherwise on the detached thread itself.
void HttpClient::sendAsync(HttpRequest request, QueuePtr queue, Completion completion) {
    // A thread of its own: a long call must not hold up a worker of a shared
    // pool. The thread keeps the client's state alive until it is done.
    std::shared_ptr<HttpCore> core = impl_->core;
    std::thread([core, request = std::move(request), queue = std::move(queue),
                 completion = std::move(completion)]() mutable {
        HttpResponse response = core->perform(request, nullptr, nullptr, nullptr);
        if (!completion) return;
        if (queue)
            queue->async([completion = std::move(completion), response = std::move(response)] {
                completion(response);
            });
        else
            completion(response);
    }).detach();
}

void HttpClient::setCookie(const std::string& domain, const std::string& name,
                           const std::string& value, const std::string& path) {
    // Expiry 0 makes this a session cookie; setting the same domain, path and name again replaces
    // the value.
    const auto line = netscapeCookieLine(domain, name, value, path, "0");
    if (!line) {
        BLOG(Warn, "refusing malformed cookie for " << domain);
        return;
    }
    // All cookie calls go through cookieHandle under cookieMutex; while transfers run, the jar
    // itself is guarded by the share locks.
    std::lock_guard<std::mutex> lock(impl_->core->cookieMutex);
    curl_easy_setopt(impl_->core->cookieHandle, CURLOPT_COOKIELIST, line->c_str());
}

void HttpClient::deleteCookie(const std::string& domain, const std::string& name, const std::string& path) {
    // The same cookie, expired long ago: the jar drops it.
    const auto line = netscapeCookieLine(domain, name, std::string(), path, "1");
    if (!line) return;
    std::lock_guard<std::mutex> lock(impl_->core->cookieMutex);
    curl_easy_setopt(impl_->core->cookieHandle, CURLOPT_COOKIELIST, line->c_str());
}

// Reads the jar's Netscape lines, splits each at tabs and returns the value of the first line
// whose domain and name match, or "" when none does or the list cannot be read. Domains compare
// without letter case and without a leading dot, and a "#HttpOnly_" prefix is stripped first, so
// "host" matches ".host" and "#HttpOnly_.host". Field 5 holds the name and field 6 the value.
std::string HttpClient::cookie(const std::string& domain, const std::string& name) const {
    std::lock_guard<std::mutex> lock(impl_->core->cookieMutex);
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(impl_->core->cookieHandle, CURLINFO_COOKIELIST, &list) != CURLE_OK) return {};
    std::string wanted = stripDot(domain);
    std::string found;
    bool matched = false;
    for (curl_slist* item = list; item && !matched; item = item->next) {
        std::vector<std::string> fields;
        std::string line = item->data;
        size_t start = 0;
        for (;;) {
            size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (fields.size() < 6) continue;
        std::string cookieDomain = fields[0];
        const std::string httpOnly = "#HttpOnly_";
        if (cookieDomain.rfind(httpOnly, 0) == 0) cookieDomain = cookieDomain.substr(httpOnly.size());
        cookieDomain = stripDot(cookieDomain);
        if (::strcasecmp(cookieDomain.c_str(), wanted.c_str()) != 0 || fields[5] != name) continue;
        // A line that ends after the name gives an empty value.
        found = fields.size() > 6 ? fields[6] : std::string();
        matched = true;
    }
    // The list returned by CURLINFO_COOKIELIST belongs to the caller and is freed here.
    curl_slist_free_all(list);
    return found;
}

void HttpClient::clearCookies() {
    std::lock_guard<std::mutex> lock(impl_->core->cookieMutex);
    // "ALL" removes every cookie from the shared jar, session and persistent alike.
    curl_easy_setopt(impl_->core->cookieHandle, CURLOPT_COOKIELIST, "ALL");
}

void HttpClient::resetConnections() { impl_->core->resetConnections(); }

// Pairs are joined as key=value with '&', in the order given: {"a b", "1&2"} gives "a%20b=1%262".
std::string HttpClient::encodeForm(const HttpFields& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        if (!out.empty()) out += '&';
        out += percentEncode(key);
        out += '=';
        out += percentEncode(value);
    }
    return out;
}

std::string HttpClient::percentEncode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // Only unreserved characters pass through; everything else, including space and bytes
        // above 127, becomes %XX with uppercase digits, so UTF-8 "é" becomes "%C3%A9".
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string HttpClient::percentDecode(const std::string& text, bool plusAsSpace) {
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A '%' that is not followed by two hex digits is kept as is, so "100%" and "%zz" pass
        // through unchanged.
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (c == '+' && plusAsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace base
