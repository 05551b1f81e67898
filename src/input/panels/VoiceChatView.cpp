/*
 * Runs the hold-to-talk panel as a small state machine. Pressing the big button starts a recording
 * (kRecording). Dragging grows and selects the listen and delete circles. Releasing either enters
 * preview (kPreviewStopped or kPreviewPlaying), or discards or ends the recording and returns to
 * kIdle. In preview, taps toggle playback, and the cancel and send buttons reset the panel. Each
 * step is reported to the delegate as a status number: 0 start, 2 release, 3 discard, 4 preview, 5
 * send. Two self-rescheduling delayed calls run under their own keys: a 0.1 s recording clock and
 * a 0.5 s playback refresh. The idle timer is turned off while a press lasts and restored
 * afterwards.
 */
#include "input/panels/VoiceChatView.h"

#include "general/platform/LocalizedStrings.h"
#include "input/panels/IdleTimer.h"
#include "input/panels/VoiceChatViewDelegate.h"
#include "input/panels/VoiceGoalBar.h"
#include "input/voice/RemoteAudioPlayer.h"
#include "input/widgets/StateButton.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"

#include <QLabel>

#include <cmath>

namespace {

// These keys let each repeating call be cancelled on its own without touching the other.
constexpr const char* kRecordingClockKey = "recordingClock";
constexpr const char* kPreviewRefreshKey = "previewRefresh";
// The code uses 53, about half of this side, as the button's radius when centring it and when
// measuring drag reach.
constexpr double kButtonSide = 107;
// This is the resting diameter of the listen and delete circles. Dragging can grow them up to 80
// (50 + 30).
constexpr double kCircleSide = 50;

QImage voiceArtwork(const char* name)
{
    return toolkit::ImageBundle::shared().image(QString::fromLatin1(name));
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The circles ignore the mouse, so a drag stays with the voice button. Their selected look is set
// only by dragHandler, and they stay hidden until a press starts.
StateButton* operateCircle(QWidget* parent, const char* objectName, const char* normal, const char* pressed)
{
    auto* circle = new StateButton(parent);
    circle->setObjectName(objectName);
    circle->setImage(voiceArtwork(normal), StateButton::Normal);
    circle->setImage(voiceArtwork(pressed), StateButton::Selected);
    circle->setBackgroundImage(voiceArtwork("aio_voice_operate_nor.png"), StateButton::Normal);
    circle->setBackgroundImage(voiceArtwork("aio_voice_operate_press.png"), StateButton::Selected);
    circle->setAttribute(Qt::WA_TransparentForMouseEvents);
    circle->hide();
    return circle;
}

// These stay hidden until a release over the listen circle opens the preview.
StateButton* previewButton(QWidget* parent, const char* objectName, const QString& title)
{
    auto* button = new StateButton(parent);
    button->setObjectName(objectName);
    button->setTitle(title);
    button->setTitleColor(toolkit::rgba(0x1DA4E9));
    button->setTitleColor(toolkit::rgba(0x1DA4E9, 0.5), StateButton::Highlighted);
    button->setTitleFont(toolkit::Fonts::systemFont(16));
    button->setFillColor(Qt::white);
    button->hide();
    return button;
}

}  // namespace

VoiceChatView::VoiceChatView(const QRectF& frame, QWidget* parent) : QWidget(parent)
{
    toolkit::setFrame(this, frame);
    toolkit::setBackgroundColor(this, toolkit::rgba(0xEBECEF));

    voiceBtn_ = new StateButton(this);
    voiceBtn_->setObjectName("voiceBtn");
    setIdleImages();
    // A press also runs dragHandler so the circles' size and selection match the first point.
    // Points are mapped into panel coordinates because the circle centres are kept in panel
    // coordinates.
    connect(voiceBtn_, &StateButton::touchDown, this, [this](const QPoint& p) {
        const QPointF point = voiceBtn_->mapTo(this, QPointF(p));
        startHandler(point);
        dragHandler(point);
    });
    connect(voiceBtn_, &StateButton::touchDragged, this,
            [this](const QPoint& p) { dragHandler(voiceBtn_->mapTo(this, QPointF(p))); });
    // Releases inside and outside share one handler. The unmapped button-local point is kept for
    // the check in releaseHandler that ignores a preview release above the button.
    auto release = [this](const QPoint& p) { releaseHandler(voiceBtn_->mapTo(this, QPointF(p)), QPointF(p)); };
    connect(voiceBtn_, &StateButton::touchUpInside, this, release);
    connect(voiceBtn_, &StateButton::touchUpOutside, this, release);
    connect(voiceBtn_, &StateButton::touchCancelled, this, [this] { cancelHandler(); });

    timeLabel_ = new QLabel(QString::fromUtf8(kHoldToTalk), this);
    timeLabel_->setObjectName("timeLabel");
    timeLabel_->setFont(toolkit::Fonts::systemFont(14));
    timeLabel_->setAlignment(Qt::AlignCenter);

    auditionBtn_ = operateCircle(this, "auditionBtn", "aio_voice_operate_listen_nor.png",
                                 "aio_voice_operate_listen_press.png");
    delBtn_ = operateCircle(this, "delBtn", "aio_voice_operate_delete_nor.png", "aio_voice_operate_delete_press.png");

    cancelBtn_ = previewButton(this, "cancelBtn", QStringLiteral("取消"));
    sendBtn_ = previewButton(this, "sendBtn", QString::fromStdString(LocalizedStrings::text("common_send")));
    // Cancel in preview reports 3. Send reports 5. Both hide the pair and return the button to
    // idle.
    connect(cancelBtn_, &StateButton::clicked, this, [this] {
        report(3);
        cancelBtn_->hide();
        sendBtn_->hide();
        resetVoiceBtn();
    });
    connect(sendBtn_, &StateButton::clicked, this, [this] {
        report(5);
        cancelBtn_->hide();
        sendBtn_->hide();
        resetVoiceBtn();
    });
    layout();
}

// Pending delayed calls are cancelled so none runs on a destroyed panel. The saved idle-timer
// setting is restored only if a recording was under way.
VoiceChatView::~VoiceChatView()
{
    toolkit::DelayedCalls::cancelAll(this);
    if (canRecording_) IdleTimer::setDisabled(idleTimerDisabled_);
    if (remoteAudioPlayer_) remoteAudioPlayer_->stop();
}

void VoiceChatView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layout();
}

void VoiceChatView::layout()
{
    const double W = toolkit::frame(this).width();
    const double H = toolkit::frame(this).height();
    toolkit::setFrame(voiceBtn_, W / 2 - 53, H / 2 - 53 - 15, kButtonSide, kButtonSide);
    toolkit::setFrame(timeLabel_, 0, toolkit::frame(voiceBtn_).y() - 30, W, 20);
    toolkit::setFrame(cancelBtn_, -0.5, H - 40, W / 2, 40);
    toolkit::setFrame(sendBtn_, W / 2 + 0.5, H - 40, W / 2, 40);
    // Circles are reset only while hidden, so a relayout during a press doesn't undo their drag
    // growth.
    if (!auditionBtn_->isVisible()) circlesAtRest();
}

// Listen rests at the top-left corner and delete at the top-right. For a 320-wide panel, delete is
// at (270, 50).
QPointF VoiceChatView::restCentre(StateButton* circle) const
{
    if (circle == auditionBtn_) return QPointF(50, 50);
    return QPointF(toolkit::frame(this).width() - 50, 50);
}

void VoiceChatView::circlesAtRest()
{
    for (StateButton* circle : {auditionBtn_, delBtn_}) {
        const QPointF c = restCentre(circle);
        toolkit::setFrame(circle, c.x() - kCircleSide / 2, c.y() - kCircleSide / 2, kCircleSide, kCircleSide);
    }
}

// Hit testing uses the circle's current width, so a circle grown to 80 catches a release up to 40
// from its centre.
bool VoiceChatView::within(StateButton* circle, const QPointF& point) const
{
    return distance(point, restCentre(circle)) < toolkit::frame(circle).width() / 2;
}

// Seconds are truncated: 75.3 gives "1:15" and 65 gives "1:05".
QString VoiceChatView::timeText(double seconds)
{
    const int minutes = int(seconds / 60);
    const int rest = int(seconds - 60 * minutes);
    return rest < 10 ? QStringLiteral("%1:0%2").arg(minutes).arg(rest) : QStringLiteral("%1:%2").arg(minutes).arg(rest);
}

void VoiceChatView::setIdleImages()
{
    const QImage icon = voiceArtwork("aio_voice_button_icon.png");
    voiceBtn_->setImage(icon, StateButton::Normal);
    voiceBtn_->setImage(icon, StateButton::Highlighted);
    voiceBtn_->setBackgroundImage(voiceArtwork("aio_voice_button_nor.png"), StateButton::Normal);
    voiceBtn_->setBackgroundImage(voiceArtwork("aio_voice_button_press.png"), StateButton::Highlighted);
}

void VoiceChatView::setPlayImages()
{
    voiceBtn_->setImage(voiceArtwork("aio_record_play_nor.png"), StateButton::Normal);
    voiceBtn_->setImage(voiceArtwork("aio_record_play_press.png"), StateButton::Highlighted);
}

void VoiceChatView::setStopImages()
{
    voiceBtn_->setImage(voiceArtwork("aio_record_stop_nor.png"), StateButton::Normal);
    voiceBtn_->setImage(voiceArtwork("aio_record_stop_press.png"), StateButton::Highlighted);
}

void VoiceChatView::report(unsigned status)
{
    if (delegate_) delegate_->voiceChatViewRecordingAtStatus(this, status);
}

void VoiceChatView::startHandler(const QPointF&)
{
    // During preview a press does nothing here. Playback is toggled on release instead.
    if (voiceBtnStatus_ == kPreviewStopped || voiceBtnStatus_ == kPreviewPlaying) return;
    // The setting in force before the press is kept, so release or cancel puts back exactly that
    // value.
    idleTimerDisabled_ = IdleTimer::disabled();
    if (!idleTimerDisabled_) IdleTimer::setDisabled(true);
    circlesAtRest();
    auditionBtn_->show();
    delBtn_->show();
    auditionBtn_->raise();
    delBtn_->raise();
    recordingSeconds_ = 0;
    timeLabelDisplayTime_ = true;
    canRecording_ = true;
    // The first tick shows 0:00 immediately and starts the 0.1 s loop.
    recordingClock();
    voiceBtnStatus_ = kRecording;
    report(0);
}

// Each tick cancels any pending tick before scheduling one, so at most one is pending. The loop
// ends once canRecording_ is false. The time shown counts ticks times 0.1 and is updated before
// the increment.
void VoiceChatView::recordingClock()
{
    toolkit::DelayedCalls::cancel(this, kRecordingClockKey);
    if (!canRecording_) return;
    if (timeLabelDisplayTime_) timeLabel_->setText(timeText(recordingSeconds_));
    recordingSeconds_ += 0.1f;
    toolkit::DelayedCalls::after(this, 0.1, [this] { recordingClock(); }, kRecordingClockKey);
}

void VoiceChatView::dragHandler(const QPointF& point)
{
    if (voiceBtnStatus_ == kPreviewStopped || voiceBtnStatus_ == kPreviewPlaying) return;
    const QPointF buttonCentre = toolkit::frame(voiceBtn_).center();
    for (StateButton* circle : {auditionBtn_, delBtn_}) {
        const QPointF centre = restCentre(circle);
        // Reach is the distance between the centres less about the button's radius, so a circle
        // starts to grow only once the finger nears it. For a 320 × 216 panel the button centre is
        // (160.5, 93.5) and the listen reach is about 65.8. At d = 0 the side becomes 80, and at d
        // = reach it becomes 50. Beyond reach the circle keeps its last size.
        const double reach = distance(buttonCentre, centre) - 53;
        const double d = distance(point, centre);
        if (d < reach) {
            const double side = (reach - d) / reach * 30 + kCircleSide;
            toolkit::setFrame(circle, centre.x() - side / 2, centre.y() - side / 2, side, side);
        }
        // Selection is checked against the width just set, so a grown circle selects from farther
        // out.
        if (d < toolkit::frame(circle).width() / 2) {
            circle->setSelected(true);
            timeLabel_->setText(QString::fromUtf8(circle == auditionBtn_ ? kReleaseToListen : kReleaseToCancel));
            timeLabelDisplayTime_ = false;
        } else {
            circle->setSelected(false);
            // Listen is processed first and turns the clock display back on, and delete can then
            // turn it off. The clock shows again only when the finger is in neither circle.
            if (circle == auditionBtn_) timeLabelDisplayTime_ = true;
        }
    }
    // The pressed background is forced into the Normal state so it stays while the finger is
    // outside the button.
    voiceBtn_->setBackgroundImage(voiceArtwork("aio_voice_button_press.png"), StateButton::Normal);
}

void VoiceChatView::releaseHandler(const QPointF& point, const QPointF& inButton)
{
    // The saved idle setting is restored on every release, preview taps included.
    IdleTimer::setDisabled(idleTimerDisabled_);
    if (voiceBtnStatus_ == kIdle || voiceBtnStatus_ == kRecording) {
        // Both hits are computed before the circles are hidden, since hiding doesn't change their
        // frames but the state is reset just after.
        const bool listen = within(auditionBtn_, point);
        const bool discard = within(delBtn_, point);
        auditionBtn_->hide();
        delBtn_->hide();
        voiceBtnStatus_ = kIdle;
        canRecording_ = false;
        toolkit::DelayedCalls::cancel(this, kRecordingClockKey);
        if (listen) {
            voiceBtnStatus_ = kPreviewStopped;
            cancelBtn_->show();
            sendBtn_->show();
            cancelBtn_->raise();
            sendBtn_->raise();
            setPlayImages();
            const QImage finish = voiceArtwork("aio_record_finish_button.png");
            voiceBtn_->setBackgroundImage(finish, StateButton::Normal);
            voiceBtn_->setBackgroundImage(finish, StateButton::Highlighted);
            report(4);
        } else {
            resetVoiceBtn();
            // A release over delete discards (3). Any other release off both circles reports 2.
            report(discard ? 3 : 2);
        }
        return;
    }
    // In preview, a release above the button's top edge is ignored.
    if (inButton.y() < 0) return;
    if (voiceBtnStatus_ == kPreviewPlaying) {
        voiceBtnStatus_ = kPreviewStopped;
        setPlayImages();
        if (delegate_) {
            delegate_->stopCurrentVoice();
            // After stopping, the label shows the whole voice length from the delegate.
            timeLabel_->setText(timeText(delegate_->getCurrentVoiceTimeout()));
            timeLabelDisplayTime_ = true;
        }
    } else {
        voiceBtnStatus_ = kPreviewPlaying;
        setStopImages();
        // The player returned by the delegate is kept to read progress and to stop it on reset or
        // destruction.
        if (delegate_) remoteAudioPlayer_ = delegate_->playCurrentVoice();
        canPlaying_ = true;
        previewRefresh();
        if (voiceGoalBar_) voiceGoalBar_->setPercent(0);
    }
}

// In preview the press is left alone. Otherwise the panel returns to idle, and 3 is reported only
// when a recording had started.
void VoiceChatView::cancelHandler()
{
    if (voiceBtnStatus_ == kPreviewStopped || voiceBtnStatus_ == kPreviewPlaying) return;
    auditionBtn_->hide();
    delBtn_->hide();
    voiceBtn_->setBackgroundImage(voiceArtwork("aio_voice_button_nor.png"), StateButton::Normal);
    // The system took the press away (focus lost, window hidden): the
    // recording is thrown away and the panel goes back to idle, usable.
    canRecording_ = false;
    toolkit::DelayedCalls::cancel(this, kRecordingClockKey);
    IdleTimer::setDisabled(idleTimerDisabled_);
    const bool wasRecording = voiceBtnStatus_ == kRecording;
    resetVoiceBtn();
    if (wasRecording) report(3);
}

// Without a delegate the loop keeps rescheduling but shows nothing. The progress bar is created
// once, covering the voice button. For example, 2 s into an 8 s voice sets 25 percent; a length of
// 0 sets 0.
void VoiceChatView::previewRefresh()
{
    toolkit::DelayedCalls::cancel(this, kPreviewRefreshKey);
    if (!canPlaying_) {
        if (voiceGoalBar_) voiceGoalBar_->setPercent(0);
        return;
    }
    if (delegate_) {
        if (!voiceGoalBar_) {
            voiceGoalBar_ = new VoiceGoalBar(voiceBtn_);
            voiceGoalBar_->setObjectName("voiceGoalBar");
            toolkit::setFrame(voiceGoalBar_, 0, 0, kButtonSide, kButtonSide);
        }
        voiceGoalBar_->show();
        const double duration = delegate_->getCurrentVoiceTimeout();
        const double now = remoteAudioPlayer_ ? remoteAudioPlayer_->currentTime() : 0;
        voiceGoalBar_->setPercent(duration > 0 ? int(now / duration * 100) : 0);
        timeLabel_->setText(timeText(now));
    }
    toolkit::DelayedCalls::after(this, 0.5, [this] { previewRefresh(); }, kPreviewRefreshKey);
}

// The refresh runs while canPlaying_ is still true, giving one last progress update. The later
// cancel removes the call that refresh has just scheduled.
void VoiceChatView::stopPlayVoice()
{
    voiceBtnStatus_ = kPreviewStopped;
    setPlayImages();
    previewRefresh();
    canPlaying_ = false;
    toolkit::DelayedCalls::cancel(this, kPreviewRefreshKey);
    if (voiceGoalBar_) voiceGoalBar_->hide();
}

// canPlaying_ is cleared before the refresh, so the refresh zeroes the bar, drops any pending call
// and schedules no new one.
void VoiceChatView::resetVoiceBtn()
{
    setIdleImages();
    voiceBtnStatus_ = kIdle;
    timeLabel_->setText(QString::fromUtf8(kHoldToTalk));
    canPlaying_ = false;
    previewRefresh();
    if (voiceGoalBar_) voiceGoalBar_->hide();
    if (remoteAudioPlayer_) remoteAudioPlayer_->stop();
}
