#pragma once
#include "input/audio/MicrophoneSource.h"

#include <memory>
#include <vector>

class QAudioSource;

// The default microphone through Qt Multimedia. Asks the device for
// 8000 Hz mono 16-bit; a device that offers another layout is recorded in its
// own and mixed down to one channel and resampled here. Samples arrive on the
// Qt event loop's thread, which drains the main queue in the application.
class QtMicrophone : public MicrophoneSource {
public:
    QtMicrophone();
    ~QtMicrophone() override;

    // True when Qt knows at least one audio input on this machine.
    static bool available();

    bool start(Sink sink) override;
    void stop() override;

private:
    void consume(const char* data, size_t size);

    std::unique_ptr<QAudioSource> source_;
    Sink sink_;
    // Layout of what the device delivers.
    int channels_ = 1;
    int bytesPerSample_ = 2;
    int sampleFormat_ = 0;
    double step_ = 1;      // device samples per output sample
    double position_ = 0;  // read position in device samples, relative to previous_
    double previous_ = 0;  // the last device sample of the previous piece
    std::vector<int16_t> out_;
};
