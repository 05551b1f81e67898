#pragma once
#include "base/Clock.h"
#include "input/audio/MicrophoneSource.h"

#include <mutex>
#include <string>
#include <vector>

// A microphone that "hears" a WAV file (8000 Hz, mono, 16-bit), for machines
// without a sound device: once started it delivers, on the main queue every
// 20 ms of the clock, the samples that the elapsed time calls for, starting
// over at the end of the file. On a virtual clock the samples follow the
// clock exactly.
class WavFileMicrophone : public MicrophoneSource {
public:
    static constexpr double kInterval = 0.02;

    WavFileMicrophone(std::string path, base::ClockPtr clock = nullptr);
    ~WavFileMicrophone() override;

    // Fails when the file is missing or not 8000 Hz mono 16-bit PCM.
    bool start(Sink sink) override;
    void stop() override;

    const std::string& path() const { return path_; }

private:
    void deliver();

    std::string path_;
    base::ClockPtr clock_;
    std::mutex mutex_;
    std::vector<int16_t> samples_;
    Sink sink_;
    base::TimerId timer_ = 0;
    double startTime_ = 0;
    uint64_t delivered_ = 0;
    // Bumped by stop(): a delivery already under way then drops its samples.
    uint64_t generation_ = 0;
};
