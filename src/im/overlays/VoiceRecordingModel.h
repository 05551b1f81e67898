#pragma once
#include <string>

// What the recording overlay shows while the user holds the talk button: one
// of seven level images chosen by the recorder's power, or the cancel icon
// while the finger is in the cancel zone, and the hint below. The view
// (VoiceRecordingView, on the screen toolkit) draws this state.
//
// Power is the recorder's average power in dBFS plus 160 (0 silence, 160 full
// scale), reported every kPowerInterval seconds.
class VoiceRecordingModel {
public:
    static constexpr double kPowerInterval = 0.1;
    static constexpr const char* kSlideUpHint = "手指上滑  取消发送";
    static constexpr const char* kReleaseHint = "松开手指  取消发送";
    static constexpr const char* kCancelImage = "SignUpError";

    // 1 to 7: the first threshold the power reaches (145, 140, 135, 130, 125,
    // 115; below 115 the first level). Each range includes its lower bound.
    static int levelForPower(float power);
    // "voiceRecording<level>.png".
    static std::string imageForLevel(int level);

    // The level image shown first.
    void beginDoRecord();
    void doImageUpdateWithVoicePower(float power);
    // In the cancel zone (true) or not: swaps level image and cancel icon.
    void voiceMaybeCancelWithState(bool cancel);

    // The level image's name ("" before the first), and what is visible.
    const std::string& levelImage() const { return levelImage_; }
    bool levelVisible() const { return !cancel_; }
    bool cancelVisible() const { return cancel_; }
    const char* hint() const { return cancel_ ? kReleaseHint : kSlideUpHint; }

private:
    std::string levelImage_;
    bool cancel_ = false;
};
