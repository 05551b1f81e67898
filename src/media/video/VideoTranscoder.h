#pragma once
#include "media/video/VideoExportSettings.h"

#include <atomic>
#include <string>

// One transcode through FFmpeg's libraries: every video and audio stream's
// first of each kind decoded, the picture scaled to the settings' size and
// encoded as H.264, the sound resampled and encoded as AAC, muxed into an
// MPEG-4 file. The rotation a camera recorded goes along as the display
// matrix. Runs on the calling thread.
class VideoTranscoder {
public:
    struct Result {
        bool ok = false;
        bool cancelled = false;
        std::string error;  // FFmpeg's words for a failure
    };

    static Result transcode(const std::string& input, const std::string& output, const VideoExportSettings& settings,
                            const std::atomic<bool>* cancel = nullptr);
    // The output size for a picture of w x h: fitted into the settings' box
    // with the shape kept, never enlarged, even numbers.
    static void outputSize(int w, int h, const VideoExportSettings& settings, int* outW, int* outH);
};
