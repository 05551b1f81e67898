/*
 * Holds the process's audio category, activity and speaker override in a lazily made singleton;
 * each getter and setter takes the one mutex, so any thread may read or change them. Nothing here
 * routes sound; the values are only stored.
 */
#include "input/audio/AudioSession.h"

AudioSession& AudioSession::sharedInstance()
{
    static AudioSession session;
    return session;
}

void AudioSession::setCategory(const std::string& category)
{
    std::lock_guard<std::mutex> lock(mutex_);
    category_ = category;
}

std::string AudioSession::category() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return category_;
}

void AudioSession::setActive(bool active)
{
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = active;
}

bool AudioSession::isActive() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
}

void AudioSession::setOverrideToSpeaker(bool speaker)
{
    std::lock_guard<std::mutex> lock(mutex_);
    speaker_ = speaker;
}

bool AudioSession::overridesToSpeaker() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return speaker_;
}
