#pragma once
#include <memory>

class RemoteAudioPlayer;
class VoiceChatView;

// What the hold-to-talk panel tells its owner (the input bar) and asks of it
// for the preview.
class VoiceChatViewDelegate {
public:
    // Statuses of voiceChatViewRecordingAtStatus.
    static constexpr unsigned kStartRecording = 0;
    static constexpr unsigned kSendRecording = 2;
    static constexpr unsigned kDiscardRecording = 3;
    static constexpr unsigned kKeepForPreview = 4;
    static constexpr unsigned kSendKept = 5;

    virtual ~VoiceChatViewDelegate() = default;

    virtual void voiceChatViewRecordingAtStatus(VoiceChatView* view, unsigned status) = 0;
    // Plays the kept recording; the player that plays it (the panel follows
    // its position), or none.
    virtual RemoteAudioPlayer* playCurrentVoice() { return nullptr; }
    virtual void stopCurrentVoice() {}
    // The kept recording's length in seconds.
    virtual double getCurrentVoiceTimeout() { return 0; }
};
