/*
 * Starts one download on the global queue and keeps the object alive through shared_ptr copies
 * held by each queued job. run streams the request: each successful body piece is copied and
 * queued on the serial write queue, which opens the ".part" file on first need, appends, counts
 * bytes and posts progress to the main queue. When the request returns, one final job on that same
 * queue, after every queued write, closes the file and either renames it to the path or removes
 * it, then posts finished. cancel sets a flag that the HTTP client and every queued job check.
 */
#include "media/preview/FileDownload.h"

#include "base/HttpClient.h"
#include "base/MainQueue.h"

#include <cstdio>
#include <filesystem>
#include "base/GlobalQueue.h"

std::shared_ptr<FileDownload> FileDownload::start(const std::string& url, const std::string& path, Handlers handlers) {
    // The constructor is private, so the object is made with new inside this member.
    auto download = std::shared_ptr<FileDownload>(new FileDownload(url, path, std::move(handlers)));
    auto self = download;
    base::GlobalQueue::shared()->async([self] { self->run(); });
    return download;
}

FileDownload::FileDownload(std::string url, std::string path, Handlers handlers)
    : url_(std::move(url)),
      path_(std::move(path)),
      partial_(path_ + ".part"),
      handlers_(std::move(handlers)),
      writes_(base::SerialQueue::create(kWriteQueue)) {}

void FileDownload::cancel() {
    // Set before cleanup is queued, so writes already queued skip their work.
    cancelled_ = true;
    auto self = shared_from_this();
    // After the writes already queued: nothing of this download stays.
    writes_->async([self] {
        std::lock_guard<std::mutex> lock(self->fileMutex_);
        if (self->file_) std::fclose(self->file_);
        self->file_ = nullptr;
        std::error_code ec;
        std::filesystem::remove(self->partial_, ec);
    });
}

void FileDownload::run() {
    auto self = shared_from_this();
    int64_t expected = 0;
    base::HttpRequest request;
    request.url = url_;
    request.timeout = 600;
    base::HttpClient::StreamHandlers handlers;
    handlers.cancel = &cancelled_;
    // The callbacks run inside the stream call below, while this local still exists.
    handlers.downloadProgress = [&expected](int64_t, int64_t total) { expected = total; };
    handlers.body = [self, &expected](long status, const char* data, size_t size) {
        // A non-2xx body is dropped, but returning true keeps the stream going.
        if (status < 200 || status >= 300) return true;  // a failure's body is not written
        std::string piece(data, size);
        // Copied into the job, which may run after run() has returned.
        const int64_t total = expected;
        self->writes_->async([self, piece = std::move(piece), total] {
            if (self->cancelled_) return;
            std::lock_guard<std::mutex> lock(self->fileMutex_);
            // Opened on the first piece written, so a reply with no successful body creates no
            // file here.
            if (!self->file_) self->file_ = std::fopen(self->partial_.c_str(), "wb");
            if (!self->file_) return;
            std::fwrite(piece.data(), 1, piece.size(), self->file_);
            // Running total: pieces of 1000 and 500 bytes report 1000, then 1500.
            const int64_t written = self->written_ += static_cast<int64_t>(piece.size());
            base::MainQueue::shared()->async([self, written, total] {
                // No progress is reported after cancel.
                if (!self->cancelled_ && self->handlers_.progress) self->handlers_.progress(written, total);
            });
        });
        return true;
    };
    const base::HttpResponse response = base::HttpClient::shared().stream(request, handlers);
    const bool ok = response.ok();
    self->writes_->async([self, ok] {
        bool kept = false;
        {
            std::lock_guard<std::mutex> lock(self->fileMutex_);
            if (self->file_) std::fclose(self->file_);
            self->file_ = nullptr;
            std::error_code ec;
            if (ok && !self->cancelled_) {
                // A successful empty reply gets an empty ".part" so the rename still produces the
                // file.
                if (!std::filesystem::exists(self->partial_)) std::fclose(std::fopen(self->partial_.c_str(), "wb"));
                std::filesystem::rename(self->partial_, self->path_, ec);
                // A failed rename leaves kept false, so the partial file is removed below.
                kept = !ec;
            }
            if (!kept) std::filesystem::remove(self->partial_, ec);
        }
        base::MainQueue::shared()->async([self, kept] {
            // finished is not called after cancel.
            if (!self->cancelled_ && self->handlers_.finished) self->handlers_.finished(kept);
        });
    });
}
