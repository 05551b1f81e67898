#pragma once
#include "base/DispatchQueue.h"
#include "base/HttpRequest.h"
#include "base/HttpResponse.h"
#include "base/Value.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace base {

// HTTP on libcurl with one shared cookie jar for all calls of the process.
class HttpClient {
public:
    // (bytes done, bytes expected; 0 when unknown)
    using Progress = std::function<void(int64_t done, int64_t total)>;
    using Completion = std::function<void(const HttpResponse&)>;

    static HttpClient& shared();
    HttpClient();
    ~HttpClient();

    HttpResponse send(const HttpRequest& request, const Progress& uploadProgress = nullptr);
    HttpResponse get(const std::string& url, double timeout = 60);
    HttpResponse postForm(const std::string& url, const HttpFields& fields, double timeout = 60);
    HttpResponse postJson(const std::string& url, const Value& json, double timeout = 60);
    HttpResponse postBytes(const std::string& url, const std::string& bytes,
                           const std::string& contentType, double timeout = 60);
    HttpResponse upload(const std::string& url, const std::vector<HttpPart>& parts,
                        const Progress& progress = nullptr, double timeout = 60);
    // Streams the body to `path` (written to path + ".part", renamed on a 2xx
    // reply, removed otherwise). Setting *cancel stops it.
    HttpResponse download(const std::string& url, const std::string& path,
                          const Progress& progress = nullptr,
                          const std::atomic<bool>* cancel = nullptr, double timeout = 600);

    // What a streamed call hands back while it runs, on the calling thread.
    struct StreamHandlers {
        // Each chunk of the reply body as it arrives, with the reply's status;
        // false stops the call (reported as an error).
        std::function<bool(long status, const char* data, size_t size)> body;
        Progress uploadProgress;
        Progress downloadProgress;
        // Setting it stops the call (reported as cancelled).
        const std::atomic<bool>* cancel = nullptr;
    };
    // The request, with the reply body handed to `handlers.body` as it comes
    // instead of kept (the response's body stays empty).
    HttpResponse stream(const HttpRequest& request, const StreamHandlers& handlers);

    // Runs send() on a worker and calls `completion` on `queue`.
    void sendAsync(HttpRequest request, QueuePtr queue, Completion completion);

    // Cookie jar: Netscape-format lines, as curl keeps them.
    void setCookie(const std::string& domain, const std::string& name, const std::string& value,
                   const std::string& path = "/");
    std::string cookie(const std::string& domain, const std::string& name) const;
    // Removes the cookie of that domain, name and path (when there is one).
    void deleteCookie(const std::string& domain, const std::string& name, const std::string& path = "/");
    void clearCookies();
    // Drops kept-alive connections.
    void resetConnections();

    // "a=b&c=d" with each key and value percent-encoded.
    static std::string encodeForm(const HttpFields& fields);
    static std::string percentEncode(const std::string& text);
    static std::string percentDecode(const std::string& text, bool plusAsSpace = true);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace base
