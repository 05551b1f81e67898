// Compression of a video to MPEG-4 with H.264 and AAC through FFmpeg's
// libraries, the first frame as the thumbnail and the duration from the
// container.
#include "MediaSamples.h"

#include "media/video/FfmpegHandles.h"
#include "media/video/VideoExportSession.h"
#include "media/video/VideoFileInfo.h"
#include "media/video/VideoTranscoder.h"

#include "base/MainQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace video_compression_test {

// Holds the codec names and frame size the container reports; empty names and zero sizes mean the
// stream, or the whole file, was missing.
struct StreamFacts {
    std::string videoCodec, audioCodec;
    int width = 0, height = 0;
};

StreamFacts factsOf(const std::string& path) {
    StreamFacts facts;
    ffmpeg::Input in = ffmpeg::openInput(path, nullptr);
    // An input that cannot be opened yields the empty facts.
    if (!in) return facts;
    // Each stream of a kind overwrites the previous one, so with several video streams the last
    // one's size is kept.
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVCodecParameters* par = in->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            facts.videoCodec = avcodec_get_name(par->codec_id);
            facts.width = par->width;
            facts.height = par->height;
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            facts.audioCodec = avcodec_get_name(par->codec_id);
        }
    }
    return facts;
}

// Starts the export, then drains base::MainQueue every 5 ms until the completion handler sets
// done. It returns false if 60 s pass first.
bool waitFor(const std::shared_ptr<VideoExportSession>& session) {
    bool done = false;
    session->exportAsynchronouslyWithCompletionHandler([&] { done = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        base::MainQueue::shared()->drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done;
}

TEST(VideoCompression, MakesAnH264AndAacFileOfTheMediumSize) {
    // 640x480 is 4:3, so medium quality scales it to 480x360 and keeps its shape.
    const std::string source = media_samples::clip(3, 640, 480);
    ASSERT_FALSE(source.empty()) << "ffmpeg could not make the sample";
    const std::string out = media_samples::folder() + "/compressed.mp4";
    auto session = VideoExportSession::create(source, out);
    ASSERT_TRUE(waitFor(session));
    ASSERT_EQ(session->status(), VideoExportSession::Status::Completed) << session->errorDescription();
    const StreamFacts facts = factsOf(out);
    EXPECT_EQ(facts.videoCodec, "h264");
    EXPECT_EQ(facts.audioCodec, "aac");
    EXPECT_EQ(facts.width, 480);
    EXPECT_EQ(facts.height, 360);
    // The duration comes from the container, within 0.2 s of the 3 s source.
    EXPECT_NEAR(VideoFileInfo::duration(out), 3.0, 0.2);
    const QImage thumb = VideoFileInfo::firstFrame(out);
    // The thumbnail is the first frame at the output size.
    EXPECT_EQ(thumb.size(), QSize(480, 360));
}

TEST(VideoCompression, ASmallPortraitClipKeepsItsSizeAndShape) {
    int w = 0, h = 0;
    // Medium quality caps the longer side at 480 and keeps the ratio: 1920x1080 gives 480x270, the
    // portrait 1080x1920 gives 270x480, and 320x240 is already below the cap, so it is kept.
    VideoTranscoder::outputSize(1920, 1080, VideoExportSettings::mediumQuality(), &w, &h);
    EXPECT_EQ(QSize(w, h), QSize(480, 270));
    VideoTranscoder::outputSize(1080, 1920, VideoExportSettings::mediumQuality(), &w, &h);
    EXPECT_EQ(QSize(w, h), QSize(270, 480));
    VideoTranscoder::outputSize(320, 240, VideoExportSettings::mediumQuality(), &w, &h);
    EXPECT_EQ(QSize(w, h), QSize(320, 240)) << "never enlarged";
}

TEST(VideoCompression, TheThumbnailIsTurnedAsTheRecordingSays) {
    // The clip is recorded with a 90-degree rotation, so its first frame comes out 240 wide and
    // 320 high.
    const std::string source = media_samples::clip(1, 320, 240, 90);
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(VideoFileInfo::firstFrame(source).size(), QSize(240, 320));
    const std::string out = media_samples::folder() + "/turned.mp4";
    ASSERT_TRUE(VideoTranscoder::transcode(source, out, VideoExportSettings::mediumQuality()).ok);
    EXPECT_EQ(VideoFileInfo::firstFrame(out).size(), QSize(240, 320)) << "the rotation goes along";
}

TEST(VideoCompression, AFileThatIsNoVideoFailsWithFfmpegsWordsAndLeavesNothing) {
    const std::string bogus = media_samples::folder() + "/not-a-video.mp4";
    {
        // Plain text under an .mp4 name, so that FFmpeg fails to read it.
        std::FILE* f = std::fopen(bogus.c_str(), "wb");
        std::fputs("plain words, no video", f);
        std::fclose(f);
    }
    const std::string out = media_samples::folder() + "/never.mp4";
    auto session = VideoExportSession::create(bogus, out);
    ASSERT_TRUE(waitFor(session));
    EXPECT_EQ(session->status(), VideoExportSession::Status::Failed);
    EXPECT_FALSE(session->errorDescription().empty());
    EXPECT_FALSE(std::filesystem::exists(out));
    // A negative duration and a null frame are how VideoFileInfo reports an unreadable file.
    EXPECT_LT(VideoFileInfo::duration(bogus), 0);
    EXPECT_TRUE(VideoFileInfo::firstFrame(bogus).isNull());
}

TEST(VideoCompression, ACancelledExportLeavesNoFile) {
    const std::string source = media_samples::clip(3, 640, 480);
    const std::string out = media_samples::folder() + "/cancelled.mp4";
    auto session = VideoExportSession::create(source, out);
    // The cancel comes before the export is started, yet the completion handler still runs and
    // reports Cancelled with no file written.
    session->cancelExport();
    ASSERT_TRUE(waitFor(session));
    EXPECT_EQ(session->status(), VideoExportSession::Status::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace video_compression_test
