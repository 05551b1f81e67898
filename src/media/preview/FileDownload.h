#pragma once
#include "base/SerialQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// One download of a received file: the body streamed into "<path>.part" by
// writes in order on the serial queue "Write File Queue", renamed to the path
// only when the server answered with success and every piece is written;
// anything else removes the partial file. News reach the main queue.
class FileDownload : public std::enable_shared_from_this<FileDownload> {
public:
    static constexpr const char* kWriteQueue = "Write File Queue";

    struct Handlers {
        // Bytes written so far and the reply's length (0: not given).
        std::function<void(int64_t written, int64_t expected)> progress;
        std::function<void(bool ok)> finished;
    };

    static std::shared_ptr<FileDownload> start(const std::string& url, const std::string& path, Handlers handlers);
    // Stops the request; queued writes write nothing more; the partial file goes.
    void cancel();
    int64_t bytesWritten() const { return written_.load(); }
    const std::string& partialPath() const { return partial_; }

private:
    FileDownload(std::string url, std::string path, Handlers handlers);
    void run();

    std::string url_, path_, partial_;
    Handlers handlers_;
    std::atomic<bool> cancelled_{false};
    std::atomic<int64_t> written_{0};
    std::shared_ptr<base::SerialQueue> writes_;
    std::mutex fileMutex_;
    std::FILE* file_ = nullptr;
};
