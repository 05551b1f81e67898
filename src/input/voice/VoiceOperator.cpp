/*
 * Records a voice message into a WAV file in the voice folder and reports its level and outcome to
 * a delegate. doVoiceRecordByFilename creates and starts the recorder plus a repeating main-queue
 * timer, and each tick reads the level and adds kTick to timeCount_. finishRecoderWithSave stops
 * both and stores whether to keep the file. The recorder's finish handler then reports the file,
 * or deletes it, judging by timeCount_ and ifSave_. The alive_ flag, seen through weak pointers,
 * keeps timer and finish callbacks from reaching a destroyed operator.
 */
#include "input/voice/VoiceOperator.h"

#include "base/Logger.h"
#include "base/MainQueue.h"
#include "input/audio/AudioRecorder.h"
#include "input/audio/AudioSession.h"
#include "input/audio/MicrophoneSource.h"
#include "input/voice/PathManage.h"
#include "input/voice/VoiceOperatorDelegate.h"

VoiceOperator::VoiceOperator(std::shared_ptr<MicrophoneSource> microphone, base::ClockPtr clock)
    : microphone_(microphone ? std::move(microphone) : MicrophoneSource::systemDefault()),
      clock_(clock ? std::move(clock) : base::Clock::shared())
{
}

VoiceOperator::~VoiceOperator()
{
    *alive_ = false;
    if (timer_) clock_->cancel(timer_);
    if (recoder_) {
        // The handler is detached before stopping, so this stop reports nothing to the delegate.
        recoder_->setFinishHandler(nullptr);
        recoder_->stop();
    }
}

base::Value VoiceOperator::getAudioRecorderSettingDic()
{
    return base::Value{
        {AudioRecorder::kFormatIDKey, AudioRecorder::kFormatLinearPCM},
        {AudioRecorder::kSampleRateKey, 8000.0},
        {AudioRecorder::kNumberOfChannelsKey, 1},
        {AudioRecorder::kLinearPCMBitDepthKey, 16},
        {AudioRecorder::kLinearPCMIsBigEndianKey, false},
        {AudioRecorder::kLinearPCMIsFloatKey, false},
    };
}

void VoiceOperator::setVoiceOperatorDelegate(std::weak_ptr<VoiceOperatorDelegate> delegate)
{
    delegate_ = std::move(delegate);
}

void VoiceOperator::doVoiceRecordByFilename(const std::string& name)
{
    fileName_ = name;
    filePath_ = PathManage::getPathByFileName(name, "wav");

    std::string error;
    recoder_ = AudioRecorder::create(filePath_, getAudioRecorderSettingDic(), microphone_, &error);
    BLOG(Info, "recoder path == " << filePath_);
    if (!error.empty()) {
        BLOG(Warn, "recoder init error: " << error);
    }
    if (recoder_) {
        std::weak_ptr<bool> alive = alive_;
        recoder_->setFinishHandler([this, alive](AudioRecorder& recorder, bool successfully) {
            if (alive.lock()) audioRecorderDidFinishRecording(recorder, successfully);
        });
        recoder_->setMeteringEnabled(true);
        recoder_->prepareToRecord();
    }
    // Reset here so a previous recording's count does not carry over.
    timeCount_ = 0;
    AudioSession& session = AudioSession::sharedInstance();
    session.setCategory(AudioSession::kCategoryPlayAndRecord);
    session.setActive(true);
    // If there is no recorder or it refuses to start, the handler is removed before the reset. The
    // delegate then hears only the failure message and never a finish for this name.
    if (!recoder_ || !recoder_->record()) {
        // Nothing to record from: said once, and nothing will be sent.
        BLOG(Warn, "voice recording failed: " << (microphone_ ? "the microphone did not start" : "no microphone"));
        if (recoder_) recoder_->setFinishHandler(nullptr);
        recoder_.reset();
        // Removes any file that creating or preparing the recorder left behind.
        PathManage::deleteFileAtPath(filePath_);
        if (timer_) clock_->cancel(timer_);
        timer_ = 0;
        if (auto delegate = delegate_.lock()) delegate->voiceOperatorFailedToRecord(kNoMicrophoneMessage);
        return;
    }
    if (timer_) clock_->cancel(timer_);
    std::weak_ptr<bool> alive = alive_;
    // Fires first after one tick and then every tick, on the main queue.
    timer_ = clock_->schedule(
        kTick, base::MainQueue::shared(),
        [this, alive] {
            if (alive.lock()) updateTheMeters();
        },
        kTick, "updateTheMeters", this);
}

void VoiceOperator::updateTheMeters()
{
    if (!recoder_ || !recoder_->isRecording()) {
        return;
    }
    recoder_->updateMeters();
    const float power = recoder_->averagePowerForChannel(0);
    if (auto delegate = delegate_.lock()) {
        // The recorder's power is shifted by 160 into the delegate's range. For example, -40
        // becomes 120 and 0 becomes 160.
        delegate->updateVoiceViewHeightWithPower(power + 160.0f);
    }
    // The duration is counted in ticks, not read from a clock. For example, 12 ticks give about
    // 1.2 s.
    timeCount_ += kTick;
}

void VoiceOperator::finishRecoderWithSave(bool keep)
{
    if (timer_) {
        clock_->cancel(timer_);
        timer_ = 0;
    }
    if (recoder_ && recoder_->isRecording()) {
        recoder_->stop();
    }
    ifSave_ = keep;
}

void VoiceOperator::audioRecorderDidFinishRecording(AudioRecorder& recorder, bool /*successfully*/)
{
    auto delegate = delegate_.lock();
    // Nine ticks (about 0.9 s) fall under kMinimumDuration, so the file is deleted even when keep
    // was true, and both optionals come back empty.
    if (timeCount_ < kMinimumDuration || !ifSave_) {
        PathManage::deleteFileAtPath(recorder.path());
        if (delegate) delegate->voiceOperatorFinishedRecordWithFilepath(std::nullopt, std::nullopt, timeCount_);
        return;
    }
    if (delegate) delegate->voiceOperatorFinishedRecordWithFilepath(filePath_, fileName_, timeCount_);
}
