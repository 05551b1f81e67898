#pragma once

class RemoteAudioPlayer;

// What the voice message player tells its owner (a chat screen, or the input
// bar for the preview of a recording). Called on the main thread.
class RemoteAudioPlayerDelegate {
public:
    // Error codes of remoteAudioPlayerErrorOccured.
    static constexpr int kDownloadFailed = 0;
    static constexpr int kAudioFailed = 1;

    virtual ~RemoteAudioPlayerDelegate() = default;

    // As the download progresses, 0 to 1. Optional.
    virtual void downloadProgress(float progress) {}
    // A download has finished; its bytes are saved and decoded next.
    virtual void remoteAudioPlayerReady(RemoteAudioPlayer& player) = 0;
    virtual void remoteAudioPlayerDidStartPlaying(RemoteAudioPlayer& player) = 0;
    virtual void remoteAudioPlayerDidFinishPlaying(RemoteAudioPlayer& player) = 0;
    // kDownloadFailed, or kAudioFailed when the sound failed to prepare,
    // refused to start or failed while playing.
    virtual void remoteAudioPlayerErrorOccured(RemoteAudioPlayer& player, int errorCode) = 0;
};
