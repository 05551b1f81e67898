#pragma once
#include "base/Value.h"
#include "input/audio/MicrophoneSource.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// The platform recorder: writes what a microphone source delivers into a WAV
// file of linear PCM and meters its level. Made for one file; a new
// recording needs a new recorder.
class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
public:
    // Settings keys and the one format value understood.
    static constexpr const char* kFormatIDKey = "AVFormatIDKey";
    static constexpr const char* kSampleRateKey = "AVSampleRateKey";
    static constexpr const char* kNumberOfChannelsKey = "AVNumberOfChannelsKey";
    static constexpr const char* kLinearPCMBitDepthKey = "AVLinearPCMBitDepthKey";
    static constexpr const char* kLinearPCMIsBigEndianKey = "AVLinearPCMIsBigEndianKey";
    static constexpr const char* kLinearPCMIsFloatKey = "AVLinearPCMIsFloatKey";
    static constexpr int64_t kFormatLinearPCM = 0x6C70636D;  // 'lpcm'
    static constexpr float kSilence = -160.0f;

    // (recorder, whether the file was written whole)
    using FinishHandler = std::function<void(AudioRecorder&, bool successfully)>;

    // A recorder for `path` with the settings; nullptr and `error` set for an
    // empty path, a missing source, or settings other than 8000 Hz mono
    // 16-bit little-endian integer PCM (the only layout the sources give).
    static std::shared_ptr<AudioRecorder> create(const std::string& path, const base::Value& settings,
                                                 std::shared_ptr<MicrophoneSource> source, std::string* error);
    ~AudioRecorder();

    const std::string& path() const { return path_; }
    // Called on the main queue after stop() has closed the file.
    void setFinishHandler(FinishHandler handler);
    void setMeteringEnabled(bool enabled);
    // Creates (or empties) the file and writes its header.
    bool prepareToRecord();
    // Starts the source; prepares first when needed.
    bool record();
    bool isRecording() const;
    // Stops the source, completes the file and reports the finish.
    void stop();

    // Takes the level of what arrived since the last update.
    void updateMeters();
    // The level of the last update in decibels below full scale, -160 to 0.
    float averagePowerForChannel(int channel) const;
    // Seconds recorded so far.
    double currentTime() const;

private:
    AudioRecorder(std::string path, std::shared_ptr<MicrophoneSource> source);
    void receive(const int16_t* samples, size_t count);

    std::string path_;
    std::shared_ptr<MicrophoneSource> source_;
    FinishHandler finish_;
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool writeFailed_ = false;
    bool recording_ = false;
    bool metering_ = false;
    uint64_t samplesWritten_ = 0;
    double sumOfSquares_ = 0;
    uint64_t meteredSamples_ = 0;
    float averagePower_ = kSilence;
};
