#pragma once
#include "base/Clock.h"
#include "base/Value.h"

#include <memory>
#include <string>

class AudioRecorder;
class MicrophoneSource;
class VoiceOperatorDelegate;

// Records one voice message at a time into "<name>.wav" of the voice folder,
// reports the input level every tenth of a second and, at the end, the file,
// its name and the counted duration, or that nothing was kept. Lives on the
// main thread: start, stop, the level timer and the finish all run there.
class VoiceOperator {
public:
    // The level tick: single-precision 0.1 widened to double, both the timer
    // interval and what each firing adds to timeCount.
    static constexpr double kTick = double(0.1f);
    // Recordings shorter than this are discarded.
    static constexpr double kMinimumDuration = 1.0;
    // What the delegate is told when a recording cannot start.
    static constexpr const char* kNoMicrophoneMessage = "没有可用的麦克风，无法录音。";

    // `microphone`: where sound comes from (default: this machine's source,
    // which may be none: then every recording fails and says so);
    // `clock`: runs the level timer (default: the shared clock).
    explicit VoiceOperator(std::shared_ptr<MicrophoneSource> microphone = nullptr, base::ClockPtr clock = nullptr);
    ~VoiceOperator();
    VoiceOperator(const VoiceOperator&) = delete;
    VoiceOperator& operator=(const VoiceOperator&) = delete;

    // The recorder settings: linear PCM, 8000 Hz, one channel, 16 bits,
    // little-endian integers. A new dictionary per call.
    static base::Value getAudioRecorderSettingDic();

    // Starts a recording into the voice folder under `name` with "wav".
    void doVoiceRecordByFilename(const std::string& name);
    // Stops the level timer and the recorder; the result follows from the
    // recorder's finish, judged with `keep`.
    void finishRecoderWithSave(bool keep);

    void setVoiceOperatorDelegate(std::weak_ptr<VoiceOperatorDelegate> delegate);
    std::shared_ptr<AudioRecorder> recoder() const { return recoder_; }
    const std::string& filePath() const { return filePath_; }
    const std::string& fileName() const { return fileName_; }
    double timeCount() const { return timeCount_; }
    bool ifSave() const { return ifSave_; }

private:
    void updateTheMeters();
    void audioRecorderDidFinishRecording(AudioRecorder& recorder, bool successfully);

    std::shared_ptr<MicrophoneSource> microphone_;
    base::ClockPtr clock_;
    double timeCount_ = 0;
    base::TimerId timer_ = 0;
    bool ifSave_ = true;
    std::weak_ptr<VoiceOperatorDelegate> delegate_;
    std::shared_ptr<AudioRecorder> recoder_;
    std::string filePath_;
    std::string fileName_;
    // Cleared by the destructor: a finish that arrives later is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
