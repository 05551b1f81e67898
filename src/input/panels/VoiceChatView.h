#pragma once
#include <QPointer>
#include <QWidget>

class QLabel;
class RemoteAudioPlayer;
class StateButton;
class VoiceChatViewDelegate;
class VoiceGoalBar;

// The hold-to-talk panel the input bar shows in place of a keyboard. Hold
// the round button to record; while holding, a listen circle (upper left)
// and a delete circle (upper right) appear: releasing over the listen
// circle keeps the recording for a preview, over the delete circle throws
// it away, anywhere else sends it. In the preview the same button plays and
// stops the recording, with a progress ring, and Cancel and Send decide.
//
// The panel records nothing itself: it reports each decision to its
// delegate as a status (VoiceChatViewDelegate). Clocks run on the
// project's clock.
class VoiceChatView : public QWidget {
    Q_OBJECT
public:
    enum State : unsigned { kIdle = 0, kRecording = 1, kPreviewStopped = 2, kPreviewPlaying = 3 };
    static constexpr const char* kHoldToTalk = "按住说话";
    static constexpr const char* kReleaseToListen = "松手试听";
    static constexpr const char* kReleaseToCancel = "松手取消发送";

    explicit VoiceChatView(const QRectF& frame, QWidget* parent = nullptr);
    ~VoiceChatView() override;

    void setDelegate(VoiceChatViewDelegate* delegate) { delegate_ = delegate; }
    VoiceChatViewDelegate* delegate() const { return delegate_; }

    // The preview has played to its end.
    void stopPlayVoice();
    // Back to idle: the hold-to-talk text, no preview.
    void resetVoiceBtn();

    unsigned voiceBtnStatus() const { return voiceBtnStatus_; }
    float recordingSeconds() const { return recordingSeconds_; }
    bool canRecording() const { return canRecording_; }
    bool canPlaying() const { return canPlaying_; }
    StateButton* voiceBtn() const { return voiceBtn_; }
    StateButton* auditionBtn() const { return auditionBtn_; }
    StateButton* delBtn() const { return delBtn_; }
    StateButton* cancelBtn() const { return cancelBtn_; }
    StateButton* sendBtn() const { return sendBtn_; }
    QLabel* timeLabel() const { return timeLabel_; }
    VoiceGoalBar* voiceGoalBar() const { return voiceGoalBar_; }

    // Seconds as the label shows them: "0:09", "1:05".
    static QString timeText(double seconds);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layout();
    void startHandler(const QPointF& point);
    void dragHandler(const QPointF& point);
    void releaseHandler(const QPointF& point, const QPointF& inButton);
    void cancelHandler();
    void recordingClock();
    void previewRefresh();
    void setIdleImages();
    void setPlayImages();
    void setStopImages();
    void circlesAtRest();
    bool within(StateButton* circle, const QPointF& point) const;
    QPointF restCentre(StateButton* circle) const;
    void report(unsigned status);

    VoiceChatViewDelegate* delegate_ = nullptr;
    StateButton* voiceBtn_ = nullptr;
    StateButton* auditionBtn_ = nullptr;
    StateButton* delBtn_ = nullptr;
    StateButton* cancelBtn_ = nullptr;
    StateButton* sendBtn_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    VoiceGoalBar* voiceGoalBar_ = nullptr;
    unsigned voiceBtnStatus_ = kIdle;
    bool canRecording_ = false;
    float recordingSeconds_ = 0;
    bool timeLabelDisplayTime_ = false;
    bool canPlaying_ = false;
    RemoteAudioPlayer* remoteAudioPlayer_ = nullptr;
    bool idleTimerDisabled_ = false;
};
