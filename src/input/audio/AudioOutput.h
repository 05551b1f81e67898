#pragma once
#include <functional>
#include <memory>
#include <string>

// One prepared sound, as the platform's audio player holds it: made from the
// bytes of a WAV file, then prepared, played, paused and stopped.
class AudioOutput {
public:
    // Whether the sound was played to its end.
    using FinishHandler = std::function<void(bool successfully)>;
    using ErrorHandler = std::function<void()>;

    virtual ~AudioOutput() = default;

    virtual bool prepareToPlay() = 0;
    // Starts or resumes; false when the sound cannot be played.
    virtual bool play() = 0;
    virtual void pause() = 0;
    // Stops and goes back to the start.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // Position and length in seconds.
    virtual double currentTime() const = 0;
    virtual double duration() const = 0;
    virtual void setVolume(float volume) = 0;
    // Both are called on the main thread.
    virtual void setFinishHandler(FinishHandler handler) = 0;
    virtual void setDecodeErrorHandler(ErrorHandler handler) = 0;
};

// Makes the sounds of one kind of output.
class AudioOutputFactory {
public:
    virtual ~AudioOutputFactory() = default;

    // A sound for the WAV bytes; nullptr when the bytes are not a WAV file of
    // integer PCM that this output can play.
    virtual std::unique_ptr<AudioOutput> create(const std::string& wavBytes) = 0;

    // This machine's output: the default sound device when there is one,
    // else a file output into the folder the setting below names (tests and
    // demonstrations), else none: nothing can be heard, and the player says so.
    static std::shared_ptr<AudioOutputFactory> systemDefault();
    static constexpr const char* kFileSettingKey = "ZarvoVoicePlaybackFolder";
};
