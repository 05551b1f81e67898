#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Where recordings come from: 8000 Hz mono signed 16-bit samples, delivered
// in pieces on the main thread while started.
class MicrophoneSource {
public:
    using Sink = std::function<void(const int16_t* samples, size_t count)>;

    virtual ~MicrophoneSource() = default;

    // Starts delivering to `sink`; false (and nothing delivered) when no sound
    // can be captured. A started source is stopped first.
    virtual bool start(Sink sink) = 0;
    // Stops delivering; the sink is not called after this returns.
    virtual void stop() = 0;

    // The application-scope setting naming a WAV file (8000 Hz mono 16-bit)
    // that stands in for the microphone, played in real time on the shared
    // clock: for tests and the demonstration only.
    static constexpr const char* kFileSettingKey = "ZarvoMicrophoneFile";

    // This machine's source: the default microphone when there is a sound
    // device, else the file of the setting above when one is set, else
    // nothing (there is no microphone: recording fails).
    static std::shared_ptr<MicrophoneSource> systemDefault();
    // The shipped recording (resources/voice/microphone.wav, or the folder
    // named by ZARVO_RESOURCES).
    static std::string shippedRecordingPath();
};
