/*
 * Runs one HTTP request on a detached thread of its own and hands its results to the delegate.
 * Body chunks and transferEnded are delivered on that thread. Progress reports are thinned and
 * coalesced, then posted to the main queue, followed by the outcome. The delegate is fetched under
 * the mutex for each call. The outcome task moves it out, so the hold ends there and only one
 * requestFinished or requestFailed can arrive.
 */
#include "im/file/HttpTransfer.h"

#include "base/MainQueue.h"

#include <thread>

HttpTransfer::HttpTransfer(base::HttpClient& http, base::HttpRequest request)
    : http_(http), request_(std::move(request)) {}

HttpTransfer::~HttpTransfer() = default;

void HttpTransfer::setDelegate(std::shared_ptr<Delegate> delegate) {
    std::lock_guard<std::mutex> lock(mutex_);
    delegate_ = std::move(delegate);
}

void HttpTransfer::detach() { setDelegate(nullptr); }

std::shared_ptr<HttpTransfer::Delegate> HttpTransfer::delegate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return delegate_;
}

void HttpTransfer::start() {
    // A second start() finds the flag already set and returns without opening another thread.
    if (started_.exchange(true)) return;
    // The thread holds a shared pointer to the transfer, so the transfer stays alive until run()
    // returns even if every caller drops it.
    std::thread([self = shared_from_this()] { self->run(); }).detach();
}

void HttpTransfer::cancel() { cancelled_.store(true); }

void HttpTransfer::reportProgress(bool upload, int64_t done, int64_t total) {
    // A report for each hundredth of the way (each MiB while the total is
    // unknown), not for each chunk: the transfer's thread stays on its bytes.
    const int64_t step = total > 0 ? done * 100 / total : done >> 20;
    std::atomic<int64_t>& lastStep = upload ? upStep_ : downStep_;
    // The last count (done == total) passes even when its step matches, so the final figure is
    // always stored.
    if (lastStep.exchange(step) == step && done != total) return;
    (upload ? upDone_ : downDone_).store(done);
    (upload ? upTotal_ : downTotal_).store(total);
    // If a report is already queued, only the newer counts stored above are needed: the queued
    // task reads them when it runs.
    if ((upload ? upQueued_ : downQueued_).exchange(true)) return;
    base::MainQueue::shared()->async([weak = weak_from_this(), upload] {
        auto self = weak.lock();
        // A weak capture means a waiting report never keeps a finished transfer alive.
        if (!self) return;
        (upload ? self->upQueued_ : self->downQueued_).store(false);
        auto d = self->delegate();
        if (!d) return;
        if (upload) {
            d->didSendBytes(self->upDone_.load(), self->upTotal_.load());
        } else {
            d->didReceiveBytes(self->downDone_.load(), self->downTotal_.load());
        }
    });
}

void HttpTransfer::run() {
    base::HttpClient::StreamHandlers handlers;
    handlers.cancel = &cancelled_;
    handlers.body = [this](long status, const char* data, size_t size) {
        auto d = delegate();
        // With no delegate (after detach), the chunk is accepted and the request runs on to its
        // end.
        return !d || d->didReceiveData(status, data, size);
    };
    handlers.uploadProgress = [this](int64_t done, int64_t total) { reportProgress(true, done, total); };
    handlers.downloadProgress = [this](int64_t done, int64_t total) { reportProgress(false, done, total); };
    base::HttpResponse response = http_.stream(request_, handlers);
    if (auto d = delegate()) d->transferEnded();
    // The outcome after every progress report queued before it.
    base::MainQueue::shared()->async([self = shared_from_this(), response = std::move(response)] {
        std::shared_ptr<Delegate> d;
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            // Moving the delegate out releases the transfer's hold on it and leaves nothing for a
            // second delivery.
            d = std::move(self->delegate_);
        }
        if (!d) return;
        // Any reply with a status and no transport error counts as finished, whatever its HTTP
        // status; the delegate judges the status itself.
        if (response.error.empty() && response.status > 0) {
            d->requestFinished(response);
        } else {
            d->requestFailed(response);
        }
    });
}
