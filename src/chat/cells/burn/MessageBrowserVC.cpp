/*
 * Shows one burn-after-read message full screen for a limited time and then destroys it.
 * viewDidLoad builds an image view, a voice player with a progress bar, or a scrolling text label,
 * depending on the message type. viewWillAppear starts a one-second timer; timerHandle counts the
 * seconds, updates a red countdown label and acts when the count reaches limit(). A voice message
 * first counts down to playback, and RemoteAudioPlayer then reports through PlayerListener.
 * onClose, reached by the timer, a tap or the end of playback, posts the destruction once and
 * dismisses the viewer.
 */
#include "chat/cells/burn/MessageBrowserVC.h"

#include "chat/base/ChatNotifications.h"
#include "chat/cells/burn/BurnAfterReadMessages.h"
#include "chat/cells/common/FileTransferDownload.h"
#include "chat/cells/common/FrameAnimationView.h"
#include "chat/cells/common/PeerFileName.h"
#include "chat/cells/viewers/FullScreenText.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/markup/CTLabel.h"
#include "general/markup/PictureFetcher.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/MessageTypes.h"
#include "im/payloads/VoicePayload.h"
#include "input/voice/RemoteAudioPlayer.h"
#include "input/voice/RemoteAudioPlayerDelegate.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageCodec.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"

#include "base/NotificationCenter.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>

// Hands the voice player's reports to the viewer while it lives.
class MessageBrowserVC::PlayerListener : public RemoteAudioPlayerDelegate {
public:
    // Holds the viewer through a QPointer, so reports that arrive after the viewer is gone are
    // dropped.
    explicit PlayerListener(MessageBrowserVC* viewer) : viewer_(viewer) {}
    void downloadProgress(float progress) override {
        if (viewer_) viewer_->downloadProgress(progress);
    }
    void remoteAudioPlayerReady(RemoteAudioPlayer&) override {}
    void remoteAudioPlayerDidStartPlaying(RemoteAudioPlayer&) override {
        if (viewer_) viewer_->didStartPlaying();
    }
    void remoteAudioPlayerDidFinishPlaying(RemoteAudioPlayer&) override {
        if (viewer_) viewer_->didFinishPlaying();
    }
    void remoteAudioPlayerErrorOccured(RemoteAudioPlayer&, int) override {}

private:
    QPointer<MessageBrowserVC> viewer_;
};

MessageBrowserVC::MessageBrowserVC(QWidget* parent) : toolkit::ViewController(parent) {}

// Removes the observer and cancels both delayed calls before stopping the player, so no queued
// call runs into a viewer being destroyed.
MessageBrowserVC::~MessageBrowserVC() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    stopTimer();
    if (playReport_) toolkit::DelayedCalls::cancel(playReport_);
    if (player_) player_->stop();
}

// The number of seconds the viewer counts: 30 for an image, and 5 for anything else, including a
// voice message both before and during playback.
int MessageBrowserVC::limit() const { return message_ && message_->messageType == kMessageTypeImage ? 30 : 5; }

std::string MessageBrowserVC::pictureAddress(const std::string& text) {
    // Empty text, or text already starting with "http", is returned unchanged. Otherwise the file
    // host is joined to the text with exactly one slash: host "h/" with "a.png" or with "/a.png"
    // both give "h/a.png".
    if (text.empty() || text.rfind("http", 0) == 0) return text;
    std::string root = KX_IMManager::sharedInstance()->innerFileHost();
    if (!root.empty() && root.back() == '/') root.pop_back();
    return root + (text.front() == '/' ? "" : "/") + text;
}

void MessageBrowserVC::viewDidLoad() {
    toolkit::setBackgroundColor(view(), Qt::white);
    // Each PictureFetcher refresh notice re-runs the text layout. Registering with this as the
    // owner lets the destructor remove the observer.
    base::NotificationCenter::defaultCenter().addObserver(
        PictureFetcher::kRefreshTableView, [this](const base::Notification&) { layOutText(); }, this);
    // A missing message counts as type 0, which builds no content view, but the timer and the tap
    // still close the viewer.
    const int32_t type = message_ ? message_->messageType : 0;
    if (type == kMessageTypeImage) {
        setUpPhoto();
    } else if (type == kMessageTypeVoice) {
        isVoice_ = true;
        setUpVoiceCell();
    } else if (type == kMessageTypeText) {
        scroll_ = FullScreenText::makeScrollView(view());
        if (message_ && !message_->message.empty()) textCache_ = FullScreenText::layout(*message_);
    }
    // A tap anywhere on the view closes it, or first starts playback for an unplayed voice message
    // (see onClose).
    new toolkit::TapGestureRecognizer(view(), [this](toolkit::TapGestureRecognizer&) { onClose(); });
    layoutSubviews();
}

void MessageBrowserVC::layoutSubviews() {
    const QSizeF size = view()->size();
    if (scroll_) {
        toolkit::setFrame(scroll_, QRectF(QPointF(0, 0), size));
        layOutText();
    }
    if (photo_) {
        toolkit::setFrame(photo_, QRectF(QPointF(0, 0), size));
        toolkit::setFrame(photoSpinner_, QRectF(size.width() / 2 - 15, size.height() / 2 - 15, 30, 30));
    }
    if (voiceBackground_) {
        const QRectF centre(size.width() / 2 - 60, size.height() / 2 - 60, 120, 120);
        toolkit::setFrame(voiceBackground_, centre);
        toolkit::setFrame(voiceImage_, centre);
        const QRectF icon(20, centre.bottom() + 100, 20, 20);
        toolkit::setFrame(playIcon_, icon);
        const QRectF track(icon.right() + 10, icon.top() + 9, size.width() - 40 - icon.width(), 3);
        toolkit::setFrame(progressTrack_, track);
        // The bar keeps its width and only follows the track's position; timerHandle sets the
        // width.
        QRectF bar = toolkit::frame(progressBar_);
        toolkit::setFrame(progressBar_, QRectF(track.topLeft(), QSizeF(bar.width(), 3)));
    }
    if (countdown_) toolkit::setFrame(countdown_, QRectF(0, 50, size.width(), 50));
}

void MessageBrowserVC::layOutText() {
    if (!scroll_ || !message_) return;
    // The layout is rebuilt from the body when there is one; otherwise the cached layout is
    // reused.
    if (!message_->message.empty()) textCache_ = FullScreenText::layout(*message_);
    if (!textCache_) return;
    // Each run replaces the label before.
    if (label_) label_->deleteLater();
    label_ = new CTLabel;
    label_->setObjectName("contentLabel");
    FullScreenText::show(*scroll_, *label_, *textCache_);
}

void MessageBrowserVC::setUpPhoto() {
    photo_ = new toolkit::ImageView(view());
    photo_->setObjectName("photoView");
    photo_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    toolkit::setBackgroundColor(photo_, Qt::black);
    photoSpinner_ = new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::White, photo_);
    photoSpinner_->setHidesWhenStopped(true);
    // A relative address fails the scheme check, which happens when the file host is empty and the
    // body has no http prefix. In that case the spinner never starts and no picture loads.
    const QUrl url(QString::fromStdString(pictureAddress(message_->message)), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty()) return;
    const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
    photoSpinner_->startAnimating();
    // The completion may run after the viewer is gone, and the QPointer and photo_ checks drop it
    // then.
    QPointer<MessageBrowserVC> self(this);
    const bool fetching = FileTransferDownload::fetch(photo_, address, message_->messageId(), [self](const std::string& path) {
        if (!self || !self->photo_) return;
        self->photoSpinner_->stopAnimating();
        self->photo_->setImage(toolkit::ImageCodec::decodeFile(QString::fromStdString(path)));
    });
    // When no fetch starts, the spinner stops at once instead of waiting for a completion that
    // will not come.
    if (!fetching) photoSpinner_->stopAnimating();
}

void MessageBrowserVC::setUpVoiceCell() {
    voiceBackground_ = new toolkit::ImageView(UIImageBrom::imageWithName("VoiceFire.png"), view());
    voiceBackground_->setObjectName("voiceBackground");
    voiceImage_ = new toolkit::ImageView(UIImageBrom::imageWithName("iconfont-icon_voice.png"), view());
    voiceImage_->setObjectName("voiceImage");
    voiceImage_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    playIcon_ = new FrameAnimationView(view());
    playIcon_->setObjectName("playIcon");
    playIcon_->setStillImage(UIImageBrom::imageWithName("Chat_VoiceBubble_Friend_Icon1.png"));
    QList<QImage> frames;
    for (int i = 1; i <= 4; ++i)
        frames << UIImageBrom::imageWithName("Chat_VoiceBubble_Friend_Icon" + std::to_string(i) + ".png");
    playIcon_->setAnimationImages(frames, 1.0);
    progressTrack_ = new QWidget(view());
    progressTrack_->setObjectName("progressTrack");
    toolkit::setBackgroundColor(progressTrack_, Qt::gray);
    progressBar_ = new QWidget(view());
    progressBar_->setObjectName("progressBar");
    toolkit::setBackgroundColor(progressBar_, UIColorUtility::spectralColorBlueColor());
    toolkit::setFrame(progressBar_, QRectF(0, 0, 0, 3));
    player_ = std::make_unique<RemoteAudioPlayer>();
    listener_ = std::make_shared<PlayerListener>(this);
    player_->setDelegate(listener_);
}

void MessageBrowserVC::viewWillAppear(bool) {
    // Each appearance restarts the count at 0 and runs one tick immediately, so the countdown
    // shows limit() at once rather than after a second.
    if (!timer_) startTimer();
    count_ = 0;
    timerHandle();
}

void MessageBrowserVC::startTimer() {
    timer_ = toolkit::DelayedCalls::every(this, 1.0, [this] { timerHandle(); });
}

void MessageBrowserVC::stopTimer() {
    if (timer_) toolkit::DelayedCalls::cancel(timer_);
    timer_ = 0;
}

void MessageBrowserVC::timerHandle() {
    // While a voice message plays, the bar width is the track width times the elapsed seconds over
    // the duration, capped at the track. A 300-wide track at 3 of 10 seconds gives 90, and a zero
    // duration keeps the bar empty.
    if (isVoice_ && playing_ && progressTrack_) {
        const QRectF track = toolkit::frame(progressTrack_);
        const double width = duration_ == 0 ? 0 : track.width() * count_ / duration_;
        toolkit::setFrame(progressBar_, QRectF(track.topLeft(), QSizeF(std::min(width, track.width()), 3)));
    }
    // At limit(), a non-voice message or a voice message that is already playing closes, while an
    // unplayed voice message starts playing instead. An image opened at count 0 shows 30 down to 1
    // and closes on the tick where count_ is 30.
    if (static_cast<int>(count_) == limit()) {
        if (!isVoice_ || playing_) {
            stopTimer();
            onClose();
            return;
        }
        if (countdown_) countdown_->clear();
        playVoice();
    } else {
        if (!countdown_) {
            countdown_ = new QLabel(view());
            countdown_->setObjectName("countdownLabel");
            countdown_->setFont(toolkit::Fonts::boldSystemFont(17));
            countdown_->setAlignment(Qt::AlignCenter);
            countdown_->setWordWrap(true);
            QPalette palette = countdown_->palette();
            palette.setColor(QPalette::WindowText, Qt::red);
            countdown_->setPalette(palette);
            countdown_->setAttribute(Qt::WA_TransparentForMouseEvents);
            toolkit::setFrame(countdown_, QRectF(0, 50, view()->width(), 50));
            countdown_->show();
        }
        // During playback only the count advances, and the label stays as it was cleared when
        // playback started.
        if (isVoice_ && playing_) {
            ++count_;
            return;
        }
        const int left = limit() - static_cast<int>(count_);
        // Before playback the text is the play prompt, and otherwise the close text. The seconds
        // left fill its lowest placeholder, so limit 5 at count 2 shows 3.
        countdown_->setText(QString::fromUtf8(isVoice_ && !playing_ ? kPlayPromptText : kCloseText).arg(left));
        countdown_->raise();
    }
    ++count_;
}

void MessageBrowserVC::playVoice() {
    playing_ = true;
    // A missing message plays an empty payload. Negative seconds clamp to 0, which keeps the
    // progress bar empty.
    const VoicePayload voice = message_ ? VoicePayload::fromJson(message_->message) : VoicePayload{};
    duration_ = static_cast<unsigned>(std::max<int64_t>(voice.seconds, 0));
    if (message_) {
        // A set currentPlayId_ is what lets the progress and play-time reports post.
        // didFinishPlaying and viewWillDisappear clear it.
        currentPlayId_ = message_->messageId();
        // The name becomes a file of the voice cache: one plain name only.
        if (player_)
            player_->prepareForFileName(PeerFileName::localName(voice.fileName, message_->messageId()),
                                        voice.httpUrl, true);
    }
    if (playIcon_) playIcon_->startAnimating();
    if (!timer_) startTimer();
    count_ = 0;
    timerHandle();
}

void MessageBrowserVC::onClose() {
    // closed_ makes the close happen only once, even if the timer, a tap and the end of playback
    // all arrive.
    if (closed_) return;
    // The first close of an unplayed voice message starts playback instead of closing the viewer.
    if (isVoice_ && !playing_) {
        if (countdown_) countdown_->clear();
        playVoice();
        return;
    }
    closed_ = true;
    stopTimer();
    // The destruction is posted before dismissing, so the chat screen can store the blanked
    // message.
    BurnAfterReadMessages::postDestruction(message_);
    dismissViewControllerAnimated(true);
}

void MessageBrowserVC::didStartPlaying() { reportPlayTime(); }

// Reposts the player's current time once a second while a play id is set. Clearing the id, or
// cancelling playReport_, ends the chain.
void MessageBrowserVC::reportPlayTime() {
    playReport_ = 0;
    if (!currentPlayId_ || !player_) return;
    base::NotificationCenter::defaultCenter().post(
        ChatNotifications::kNotifyPlayProcess, nullptr,
        base::Value{{ChatNotifications::kNotifyPlayVoiceTimeTime, player_->currentTime()},
                    {ChatNotifications::kNotifyPlayVoiceTimeMsgId, *currentPlayId_}});
    playReport_ = toolkit::DelayedCalls::after(this, 1.0, [this] { reportPlayTime(); });
}

void MessageBrowserVC::didFinishPlaying() {
    // The id is cleared before closing, so the next scheduled report and any later progress post
    // nothing for this message.
    currentPlayId_.reset();
    onClose();
}

void MessageBrowserVC::downloadProgress(double progress) {
    // Without a play id, the progress is recorded as complete and nothing is posted.
    if (!currentPlayId_) {
        downloadProgress_ = 1;
        return;
    }
    downloadProgress_ = progress;
    base::NotificationCenter::defaultCenter().post(
        ChatNotifications::kNotifyDownloadProgress, nullptr,
        base::Value{{ChatNotifications::kNotifyDownloadProgressProgress, progress},
                    {ChatNotifications::kNotifyDownloadProgressMsgId, *currentPlayId_}});
}

void MessageBrowserVC::viewWillDisappear(bool) {
    // Leaving the screen stops playback and all timers but does not destroy the message; only
    // onClose posts the destruction.
    if (player_) player_->stop();
    currentPlayId_.reset();
    if (playReport_) toolkit::DelayedCalls::cancel(playReport_);
    playReport_ = 0;
    stopTimer();
}
