#pragma once
#include "base/Clock.h"
#include "input/audio/AudioOutput.h"
#include "input/audio/WavFile.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

// An audio output for machines without a sound device: "playing" writes the
// samples, as the clock moves, into a WAV file, so what would have been heard
// can be read back. Runs on the main queue, every 20 ms of the clock.
class FileAudioOutput : public AudioOutput {
public:
    static constexpr double kInterval = 0.02;

    // `wav` must have been parsed from `bytes`; `outputPath` is where the
    // played samples go (written when playing starts, completed at the end
    // or on stop).
    FileAudioOutput(std::string bytes, WavFile wav, std::string outputPath, base::ClockPtr clock);
    ~FileAudioOutput() override;

    bool prepareToPlay() override;
    bool play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override;
    double currentTime() const override;
    double duration() const override;
    void setVolume(float volume) override;
    void setFinishHandler(FinishHandler handler) override;
    void setDecodeErrorHandler(ErrorHandler handler) override;

    const std::string& outputPath() const { return outputPath_; }
    float volume() const;

private:
    void tick();
    void closeOutput();

    const std::string bytes_;
    const WavFile wav_;
    const std::string outputPath_;
    base::ClockPtr clock_;

    mutable std::mutex mutex_;
    bool prepared_ = false;
    bool playing_ = false;
    float volume_ = 1;
    size_t framesPlayed_ = 0;
    double segmentStart_ = 0;   // clock time when playing last (re)started
    size_t segmentFrames_ = 0;  // frames played before that
    base::TimerId timer_ = 0;
    std::FILE* out_ = nullptr;
    size_t bytesOut_ = 0;
    FinishHandler finish_;
    ErrorHandler error_;
    // Set by the destructor; timers already queued then do nothing.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

// Outputs that write into numbered files of one folder.
class FileAudioOutputFactory : public AudioOutputFactory {
public:
    explicit FileAudioOutputFactory(std::string folder, base::ClockPtr clock = nullptr);

    std::unique_ptr<AudioOutput> create(const std::string& wavBytes) override;

    const std::string& folder() const { return folder_; }
    // The file of the last sound made; "" before the first.
    std::string lastOutputPath() const;

private:
    std::string folder_;
    base::ClockPtr clock_;
    mutable std::mutex mutex_;
    int made_ = 0;
    std::string last_;
};
