#pragma once
#include "base/NotificationCenter.h"

#include <atomic>
#include <memory>
#include <string>

class AudioOutput;
class AudioOutputFactory;
class ProximitySensor;
class RemoteAudioPlayerDelegate;
class ServiceSession;

// Plays one voice message at a time: the cached AMR file of the message when
// there is one, else the file downloaded from the file server (then cached
// in the voice folder under the message's file name). Each file is decoded to
// WAV before it plays. While a message plays, the proximity sensor chooses
// between loudspeaker and earpiece. Main thread only.
class RemoteAudioPlayer {
public:
    // What the player plays on and talks to; empty members stand for this
    // machine's output, its sensor, the shared session and the default
    // notification centre.
    struct Platform {
        std::shared_ptr<AudioOutputFactory> outputs;
        std::shared_ptr<ProximitySensor> sensor;
        std::shared_ptr<ServiceSession> session;
        base::NotificationCenter* center = nullptr;
    };

    RemoteAudioPlayer();
    explicit RemoteAudioPlayer(Platform platform);
    ~RemoteAudioPlayer();
    RemoteAudioPlayer(const RemoteAudioPlayer&) = delete;
    RemoteAudioPlayer& operator=(const RemoteAudioPlayer&) = delete;

    void setDelegate(std::weak_ptr<RemoteAudioPlayerDelegate> delegate);

    // The entry point for voice messages: the cached file of `fileName` when
    // it exists, else a download of `voiceUrl`.
    void prepareForFileName(const std::string& fileName, const std::string& voiceUrl, bool playAfterReady);
    void prepareForFilePath(const std::string& path, bool playAfterReady);
    // Downloads `voiceUrl` (relative URLs lie on the file server) and caches
    // it under the current file name.
    void prepareForVoiceURL(const std::string& voiceUrl, bool playAfterReady);
    // Downloads and plays a full URL without caching it.
    void prepareForURL(const std::string& url, bool playAfterReady);

    bool play();
    void pause();
    // Stops, and in every case releases the prepared sound.
    void stop();
    bool playing() const;
    double currentTime() const;

    // False on a machine without a sound device (and no file output set):
    // every voice then fails to play with kNoSoundDeviceMessage.
    bool hasOutput() const { return platform_.outputs != nullptr; }
    static constexpr const char* kNoSoundDeviceMessage = "没有可用的声音设备，无法播放语音。";

    bool ready() const { return ready_; }
    bool isDownloading() const;
    const std::string& fileName() const { return fileName_; }
    AudioOutput* player() const { return player_.get(); }

    // The address a voice URL is fetched from: relative URLs on the file
    // root; the user name and remote key appended only on the file root.
    std::string downloadUrlForVoiceURL(const std::string& voiceUrl) const;

private:
    struct Download;

    void startDownload(const std::string& url);
    void cancelDownload();
    void downloadFinished(uint64_t generation, bool ok, const std::string& tempPath);
    void prepareAmrData(const std::string& bytes);
    void releasePlayer();
    void sensorStateChange();
    void stopObservingSensor();
    void reportError(int code);

    Platform platform_;
    std::weak_ptr<RemoteAudioPlayerDelegate> delegate_;
    bool ready_ = false;
    bool playAfterReady_ = false;
    std::string fileName_;
    std::unique_ptr<AudioOutput> player_;
    std::shared_ptr<Download> request_;
    uint64_t generation_ = 0;
    base::NotificationCenter::Token sensorToken_ = 0;
    // Cleared by the destructor: late callbacks then do nothing.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};
