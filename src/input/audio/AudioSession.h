#pragma once
#include <mutex>
#include <string>

// The process's audio session: which use the sound is for, and so which
// route it takes on a phone (play-and-record sounds through the earpiece,
// playback through the loudspeaker). A desktop has one route; the session
// only keeps the choice, for the outputs and for the tests to read.
class AudioSession {
public:
    static constexpr const char* kCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
    static constexpr const char* kCategoryPlayback = "AVAudioSessionCategoryPlayback";

    static AudioSession& sharedInstance();

    void setCategory(const std::string& category);
    std::string category() const;
    void setActive(bool active);
    bool isActive() const;
    // The loudspeaker override of playback sounds.
    void setOverrideToSpeaker(bool speaker);
    bool overridesToSpeaker() const;

private:
    mutable std::mutex mutex_;
    std::string category_;
    bool active_ = false;
    bool speaker_ = false;
};
