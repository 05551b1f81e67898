/*
 * Wraps one VideoTranscoder::transcode call behind a status that any thread can read. create puts
 * the session in a shared_ptr, which shared_from_this needs. The export call marks it Exporting,
 * runs the transcode on the global queue with cancel_ as its stop flag, and stores the outcome
 * under mutex_. It then posts the completion to the main queue, so status() and errorDescription()
 * already hold the result when it runs.
 */
#include "media/video/VideoExportSession.h"

#include "media/video/VideoTranscoder.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

std::shared_ptr<VideoExportSession> VideoExportSession::create(std::string inputPath, std::string outputPath,
                                                               VideoExportSettings settings) {
    return std::shared_ptr<VideoExportSession>(
        new VideoExportSession(std::move(inputPath), std::move(outputPath), std::move(settings)));
}

VideoExportSession::VideoExportSession(std::string input, std::string output, VideoExportSettings settings)
    : input_(std::move(input)), output_(std::move(output)), settings_(std::move(settings)) {}

VideoExportSession::Status VideoExportSession::status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

std::string VideoExportSession::errorDescription() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

void VideoExportSession::exportAsynchronouslyWithCompletionHandler(std::function<void()> completion) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        status_ = Status::Exporting;
    }
    // Both lambdas hold this reference, so the session lives until its completion has run even if
    // its owner drops it.
    auto self = shared_from_this();
    base::GlobalQueue::shared()->async([self, completion = std::move(completion)] {
        const VideoTranscoder::Result result =
            VideoTranscoder::transcode(self->input_, self->output_, self->settings_, &self->cancel_);
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            // ok wins over cancelled; a result that is neither counts as Failed.
            self->status_ = result.ok ? Status::Completed : result.cancelled ? Status::Cancelled : Status::Failed;
            self->error_ = result.error;
        }
        base::MainQueue::shared()->async([self, completion] {
            if (completion) completion();
        });
    });
}
