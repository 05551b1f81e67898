#pragma once
#include "base/HttpClient.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// One asynchronous HTTP request of a file transfer, run on a thread of its
// own. It hands the reply body to its delegate chunk by chunk on that thread
// (so a download is written as it arrives, never held in memory) and reports
// byte progress, completion and failure on the main queue. Progress reports
// are few: one for each hundredth of the transfer (each MiB while the total is
// unknown), and while one waits on the main queue newer counts replace it.
//
// The delegate is held until the outcome has been delivered or until
// detach(); after detach() the request runs on and its outcome reaches
// nobody.
class HttpTransfer : public std::enable_shared_from_this<HttpTransfer> {
public:
    class Delegate {
    public:
        virtual ~Delegate() = default;
        // The transfer's thread: a chunk of the reply body with the reply's
        // status; false stops the request (it then fails).
        virtual bool didReceiveData(long status, const char* data, size_t size) = 0;
        // The transfer's thread, after the last chunk, before the outcome.
        virtual void transferEnded() {}
        // The main queue: bytes sent or received so far, of the total (0 when
        // unknown).
        virtual void didSendBytes(int64_t done, int64_t total) {}
        virtual void didReceiveBytes(int64_t done, int64_t total) {}
        // The main queue, once: a reply arrived whole, or the request failed
        // (transport error, cancel, a refusing delegate).
        virtual void requestFinished(const base::HttpResponse& response) = 0;
        virtual void requestFailed(const base::HttpResponse& response) = 0;
    };

    HttpTransfer(base::HttpClient& http, base::HttpRequest request);
    ~HttpTransfer();

    void setDelegate(std::shared_ptr<Delegate> delegate);
    void detach();
    // Starts the request; once.
    void start();
    // Stops the request; the delegate hears of it as a failure.
    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    const base::HttpRequest& request() const { return request_; }

private:
    std::shared_ptr<Delegate> delegate() const;
    void run();
    void reportProgress(bool upload, int64_t done, int64_t total);

    base::HttpClient& http_;
    base::HttpRequest request_;
    mutable std::mutex mutex_;
    std::shared_ptr<Delegate> delegate_;
    std::atomic<bool> started_{false};
    std::atomic<bool> cancelled_{false};
    // Latest progress not yet reported, and whether a report is queued.
    std::atomic<int64_t> upDone_{0}, upTotal_{0}, downDone_{0}, downTotal_{0};
    std::atomic<bool> upQueued_{false}, downQueued_{false};
    std::atomic<int64_t> upStep_{-1}, downStep_{-1};
};
