/*
 * Drives VoiceOperator directly, with a WAV file as its microphone and a virtual clock, and checks
 * what reaches its delegate. Each operator is built on the fixture's clock, so advancing the clock
 * by kTick fires the level timer and feeds the recorder, while finished results appear only after
 * inputtest::drainMain runs the pending main-thread work. The tests cover the WAV kept for a saved
 * recording, the level formula, the length and keep rules that decide whether a file is reported,
 * stops while nothing is recording, failures to make a recorder or find a microphone, the settings
 * AudioRecorder accepts, and the rules PathManage keeps for voice file names.
 */
#include "input/voice/VoiceOperator.h"

#include "base/AppHome.h"
#include "base/VirtualClock.h"
#include "input/audio/AudioRecorder.h"
#include "input/audio/AudioSession.h"
#include "input/audio/WavFile.h"
#include "input/audio/QtMicrophone.h"
#include "input/audio/WavFileMicrophone.h"
#include "input/voice/AmrCodec.h"
#include "input/voice/PathManage.h"
#include "input/voice/VoiceOperatorDelegate.h"
#include "support/SpeechSamples.h"
#include "store/ZarvoUserCacheManager.h"
#include "support/TempHome.h"
#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;
using inputtest::readFile;

namespace {

// One finished-recording callback; path and name are empty when the operator reports a recording
// without a file.
struct Result {
    std::optional<std::string> path;
    std::optional<std::string> name;
    double timeCount = -1;
};

// Appends every delegate callback to a list, in order, so tests can count and inspect them after
// draining.
class RecordingDelegate : public VoiceOperatorDelegate {
public:
    void updateVoiceViewHeightWithPower(float power) override { levels.push_back(power); }
    void voiceOperatorFinishedRecordWithFilepath(const std::optional<std::string>& filePath,
                                                 const std::optional<std::string>& fileName,
                                                 double timeCount) override
    {
        results.push_back({filePath, fileName, timeCount});
    }
    void voiceOperatorFailedToRecord(const std::string& message) override { failures.push_back(message); }
    std::vector<float> levels;
    std::vector<Result> results;
    std::vector<std::string> failures;
};

class VoiceRecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        inputtest::drainMain();  // this thread is the main thread
        // heard_ keeps the samples written to the microphone file, so the test can recompute
        // levels and compare the WAV byte for byte.
        useMicrophone(speech::samples(3.0, 21));
    }

    void useMicrophone(const std::vector<int16_t>& samples)
    {
        heard_ = samples;
        const std::string path = home_.path() + "/microphone.wav";
        inputtest::writeFile(path, speech::wavFile(samples));
        // Replaces any earlier operator with a fresh one bound to the same clock and delegate, so
        // earlier results stay in the delegate unless a test clears them.
        op_ = std::make_unique<VoiceOperator>(std::make_shared<WavFileMicrophone>(path, clock_), clock_);
        op_->setVoiceOperatorDelegate(delegate_);
    }

    // Lets the level timer fire `ticks` times.
    void tick(int ticks)
    {
        for (int i = 0; i < ticks; ++i) clock_->advance(VoiceOperator::kTick);
    }

    static double ticksOf(int n)
    {
        double sum = 0;
        // Adds kTick n times rather than computing n * kTick, so the expected value carries the
        // same rounding as adding one tick at a time.
        for (int i = 0; i < n; ++i) sum += VoiceOperator::kTick;
        return sum;
    }

    TempHome home_;
    std::shared_ptr<base::VirtualClock> clock_ = std::make_shared<base::VirtualClock>();
    std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
    std::vector<int16_t> heard_;
    std::unique_ptr<VoiceOperator> op_;
};

TEST_F(VoiceRecordingTest, TenTicksAreKeptAsAWavOfWhatTheMicrophoneHeard)
{
    op_->doVoiceRecordByFilename("abc");
    EXPECT_EQ(AudioSession::sharedInstance().category(), AudioSession::kCategoryPlayAndRecord);
    tick(10);
    op_->finishRecoderWithSave(true);
    // finishRecoderWithSave only asks the recorder to stop; the delegate hears nothing until
    // main-thread work is drained.
    EXPECT_TRUE(delegate_->results.empty()) << "the result arrives later, from the recorder";
    inputtest::drainMain();

    ASSERT_EQ(delegate_->results.size(), 1u);
    const Result& result = delegate_->results[0];
    const std::string expectedPath = PathManage::getCacheDirectory() + "/abc.wav";
    EXPECT_EQ(result.path, expectedPath);
    EXPECT_EQ(result.name, "abc");
    // The reported length is the sum of the elapsed ticks, not the length of the file.
    EXPECT_DOUBLE_EQ(result.timeCount, ticksOf(10));
    EXPECT_GT(result.timeCount, 1.0);
    // Each level is the mean power of the tenth of a second before it.
    ASSERT_EQ(delegate_->levels.size(), 10u);
    for (size_t k = 0; k < 10; ++k) {
        double sum = 0;
        // Window k covers samples 800k to 800k + 799, the 800 samples an 8 kHz microphone gives in
        // one tick.
        for (size_t i = 800 * k; i < 800 * (k + 1); ++i) sum += double(heard_[i]) * heard_[i];
        // Decibels of the mean power relative to full scale, with -160 for silence; adding 160
        // maps levels onto 0 to 160.
        const double db = sum > 0 ? 10 * std::log10(sum / 800 / (32768.0 * 32768.0)) : -160;
        EXPECT_NEAR(delegate_->levels[k], std::max(db, -160.0) + 160, 0.01) << k;
    }

    // One second of the microphone, sample for sample, in a WAV the codec takes.
    const std::string wav = readFile(expectedPath);
    const auto layout = WavFile::parse(wav);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->sampleRate, 8000u);
    EXPECT_EQ(layout->channels, 1);
    EXPECT_EQ(layout->bitsPerSample, 16);
    // 16000 bytes is 8000 sixteen-bit samples: one second at 8 kHz, the ten ticks recorded.
    ASSERT_EQ(layout->dataSize, 16000u);
    EXPECT_EQ(wav.substr(layout->dataOffset), speech::pcmBytes({heard_.begin(), heard_.begin() + 8000}));
    const auto amr = EncodeWAVEToAMR(wav, 1, 16);
    ASSERT_TRUE(amr);
    // 1606 bytes matches the AMR header's 6 bytes plus 50 frames of 32 bytes, one frame per 20 ms
    // of the one second.
    EXPECT_EQ(amr->size(), 1606u);
}

TEST_F(VoiceRecordingTest, ShortOrUnwantedRecordingsAreDeletedAndReportedWithoutAFile)
{
    // A recording is reported with a file only if it is kept and lasts ten ticks or more; nine
    // ticks is too short even when kept.
    const struct {
        const char* name;
        int ticks;
        bool keep;
    } cases[] = {
        {"nine ticks, kept", 9, true},
        {"twenty ticks, not kept", 20, false},
        {"no tick, not kept", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate_->results.clear();
        op_->doVoiceRecordByFilename("short");
        // Taken at the start, so the file can be checked after the stop.
        const std::string path = op_->filePath();
        tick(c.ticks);
        op_->finishRecoderWithSave(c.keep);
        inputtest::drainMain();
        ASSERT_EQ(delegate_->results.size(), 1u);
        EXPECT_FALSE(delegate_->results[0].path);
        EXPECT_FALSE(delegate_->results[0].name);
        EXPECT_DOUBLE_EQ(delegate_->results[0].timeCount, ticksOf(c.ticks));
        // In each case the WAV is deleted, and the delegate still gets one result carrying the
        // length.
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST_F(VoiceRecordingTest, StoppingWhileNothingRecordsReportsNothing)
{
    // A stop before any start reports nothing; only the stop of the twelve-tick recording counts.
    op_->finishRecoderWithSave(true);
    op_->doVoiceRecordByFilename("twice");
    tick(12);
    op_->finishRecoderWithSave(true);
    inputtest::drainMain();
    ASSERT_EQ(delegate_->results.size(), 1u);
    op_->finishRecoderWithSave(false);
    EXPECT_FALSE(op_->ifSave());
    inputtest::drainMain();
    EXPECT_EQ(delegate_->results.size(), 1u);
    // The second stop, with keep false, must not delete the file the first stop reported.
    EXPECT_TRUE(fs::exists(*delegate_->results[0].path)) << "a later stop does not judge the old file again";
    EXPECT_EQ(clock_->pendingCount(), 0u) << "no level timer and no microphone left running";
}

TEST_F(VoiceRecordingTest, TheLevelIsZeroForSilenceAnd160AtFullScale)
{
    const struct {
        const char* name;
        int16_t sample;
        float level;
    } cases[] = {{"silence", 0, 0.0f}, {"full scale", -32768, 160.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate_->levels.clear();
        useMicrophone(std::vector<int16_t>(8000, c.sample));
        op_->doVoiceRecordByFilename("level");
        tick(3);
        op_->finishRecoderWithSave(false);
        inputtest::drainMain();
        ASSERT_EQ(delegate_->levels.size(), 3u);
        for (float level : delegate_->levels) EXPECT_FLOAT_EQ(level, c.level);
    }
}

TEST_F(VoiceRecordingTest, ARecorderThatCannotBeMadeCapturesAndReportsNothing)
{
    // PathManage gives no path for a name holding '/', so no recorder is made and the start does
    // nothing.
    op_->doVoiceRecordByFilename("../outside");
    EXPECT_EQ(op_->recoder(), nullptr);
    tick(15);
    op_->finishRecoderWithSave(true);
    inputtest::drainMain();
    EXPECT_TRUE(delegate_->levels.empty());
    EXPECT_TRUE(delegate_->results.empty());
    // Nothing is written outside the cache folder.
    EXPECT_FALSE(fs::exists(PathManage::getCacheDirectory() + "/../outside.wav"));
}

TEST_F(VoiceRecordingTest, WithoutAMicrophoneARecordingFailsAndSaysSo)
{
    // No sound device and no file named by the setting: no source at all.
    if (!QtMicrophone::available()) {
        ZarvoUserCacheManager::shareInstance().removeAppObjectForKey(MicrophoneSource::kFileSettingKey);
        EXPECT_FALSE(MicrophoneSource::systemDefault());
        ZarvoUserCacheManager::shareInstance().setAppObject(home_.path() + "/microphone.wav",
                                                             MicrophoneSource::kFileSettingKey);
        EXPECT_TRUE(std::dynamic_pointer_cast<WavFileMicrophone>(MicrophoneSource::systemDefault()));
        ZarvoUserCacheManager::shareInstance().removeAppObjectForKey(MicrophoneSource::kFileSettingKey);
    }
    struct Case {
        const char* name;
        std::shared_ptr<MicrophoneSource> microphone;
    };
    const Case cases[] = {
        {"no microphone", nullptr},
        {"a microphone that does not start", std::make_shared<WavFileMicrophone>("/nonexistent.wav", clock_)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate_->failures.clear();
        // The no-microphone case runs only when QtMicrophone::available() is false; on a machine
        // with a sound device it is skipped.
        if (c.microphone || !QtMicrophone::available()) {
            op_ = std::make_unique<VoiceOperator>(c.microphone, clock_);
        } else {
            continue;  // this machine has a microphone
        }
        op_->setVoiceOperatorDelegate(delegate_);
        op_->doVoiceRecordByFilename("nothing");
        // The failure is reported during the start call itself, before any draining, and it is the
        // single failure in the list.
        EXPECT_EQ(delegate_->failures, std::vector<std::string>{VoiceOperator::kNoMicrophoneMessage});
        tick(20);
        op_->finishRecoderWithSave(true);
        inputtest::drainMain();
        EXPECT_TRUE(delegate_->levels.empty());
        EXPECT_TRUE(delegate_->results.empty()) << "nothing to send";
        EXPECT_FALSE(fs::exists(PathManage::getPathByFileName("nothing", "wav")));
    }
}

TEST(AudioRecorderSettingsTest, OnlyEightKilohertzMonoSixteenBitIntegerPcmIsAccepted)
{
    // These default settings must be accepted even by a microphone that cannot start.
    const base::Value good = VoiceOperator::getAudioRecorderSettingDic();
    EXPECT_EQ(good[AudioRecorder::kFormatIDKey], 0x6C70636D);
    auto source = std::make_shared<WavFileMicrophone>("/nonexistent.wav");
    std::string error;
    EXPECT_TRUE(AudioRecorder::create("/tmp/x.wav", good, source, &error)) << error;
    const struct {
        const char* key;
        base::Value value;
    } changes[] = {{AudioRecorder::kSampleRateKey, 44100.0},
                   {AudioRecorder::kNumberOfChannelsKey, 2},
                   {AudioRecorder::kLinearPCMBitDepthKey, 8},
                   {AudioRecorder::kLinearPCMIsBigEndianKey, true},
                   {AudioRecorder::kLinearPCMIsFloatKey, true},
                   {AudioRecorder::kFormatIDKey, 0x61616320}};
    // Each change is made on a fresh copy of the good settings, so every rejection comes from one
    // key alone, and each one must also set error.
    for (const auto& change : changes) {
        base::Value settings = good;
        settings[change.key] = change.value;
        EXPECT_FALSE(AudioRecorder::create("/tmp/x.wav", settings, source, &error)) << change.key;
        EXPECT_FALSE(error.empty());
    }
}

TEST(PathManageTest, VoiceFilesLiveInTheVoiceFolderUnderPlainNamesOnly)
{
    TempHome home;
    // Voice files go in Voices under the documents folder, which does not exist until the first
    // path is asked for.
    const std::string folder = base::AppHome::documents() + "/Voices";
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(PathManage::getPathByFileName("abc", "amr"), folder + "/abc.amr");
    EXPECT_TRUE(fs::is_directory(folder)) << "made by the first call";

    const std::string path = PathManage::getPathToSaveWithSaveData("first", "abc", "amr");
    EXPECT_EQ(readFile(path), "first");
    // Saving again under the same name returns the same path and overwrites the data.
    EXPECT_EQ(PathManage::getPathToSaveWithSaveData("second", "abc", "amr"), path);
    EXPECT_EQ(readFile(path), "second");
    EXPECT_TRUE(PathManage::fileExistsAtPath(path));
    EXPECT_TRUE(PathManage::deleteFileAtPath(path));
    EXPECT_FALSE(PathManage::fileExistsAtPath(path));
    // Deleting a file that is already gone returns false.
    EXPECT_FALSE(PathManage::deleteFileAtPath(path));

    // Empty names, names with either slash, and names starting with a dot (".." among them) give
    // an empty path and write nothing.
    for (const char* name : {"", "../abc", "a/b", "a\\b", ".hidden", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PathManage::getPathByFileName(name, "amr"), "");
        EXPECT_EQ(PathManage::getPathToSaveWithSaveData("x", name, "amr"), "");
    }
    // The "../abc" name did not leave a file one level above Voices.
    EXPECT_FALSE(fs::exists(base::AppHome::documents() + "/abc.amr"));
}

}  // namespace
