#pragma once
#include "input/audio/AudioOutput.h"
#include "input/audio/WavFile.h"

#include <memory>

class QAudioSink;
class QBuffer;

// A sound played on the default output device through Qt Multimedia. Its
// handlers run on the Qt event loop's thread, which drains the main queue
// in the application.
class QtAudioOutput : public AudioOutput {
public:
    QtAudioOutput(std::string bytes, WavFile wav);
    ~QtAudioOutput() override;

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

private:
    const std::string bytes_;
    const WavFile wav_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QAudioSink> sink_;
    float volume_ = 1;
    bool stopping_ = false;
    FinishHandler finish_;
    ErrorHandler error_;
};

class QtAudioOutputFactory : public AudioOutputFactory {
public:
    // True when Qt knows at least one audio output on this machine.
    static bool available();

    std::unique_ptr<AudioOutput> create(const std::string& wavBytes) override;
};
