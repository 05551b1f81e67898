#pragma once
#include "media/video/VideoExportSettings.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// One asynchronous export of a video file to a compressed MPEG-4 file (H.264
// and AAC, the medium-quality preset): the transcode runs on the global
// queue, the completion on the main queue with the status set. A failed or
// cancelled export leaves no file behind.
class VideoExportSession : public std::enable_shared_from_this<VideoExportSession> {
public:
    enum class Status { Waiting, Exporting, Completed, Failed, Cancelled };

    static std::shared_ptr<VideoExportSession> create(std::string inputPath, std::string outputPath,
                                                      VideoExportSettings settings = VideoExportSettings::mediumQuality());

    void exportAsynchronouslyWithCompletionHandler(std::function<void()> completion);
    void cancelExport() { cancel_ = true; }

    Status status() const;
    // FFmpeg's words for a failure.
    std::string errorDescription() const;
    const std::string& inputPath() const { return input_; }
    const std::string& outputPath() const { return output_; }

private:
    VideoExportSession(std::string input, std::string output, VideoExportSettings settings);

    std::string input_, output_;
    VideoExportSettings settings_;
    std::atomic<bool> cancel_{false};
    mutable std::mutex mutex_;
    Status status_ = Status::Waiting;
    std::string error_;
};
