/*
 * Shows a video over the whole widget with a half-transparent bar along its bottom holding
 * play/pause, a seek slider and a "current/total" time label. The player is made lazily by
 * player(); setVideoPath accepts only the first path and attaches that player's video sink to the
 * VideoView. playClick toggles on the player's rate and swaps the button images; the periodic
 * observer moves the slider and label, while a slider change seeks and resumes. The end of
 * playback pauses and rewinds to 0.
 */
#include "media/players/ZarvoMoviePlayer.h"

#include "media/controls/MediaButton.h"
#include "media/players/MediaPlayer.h"
#include "media/players/PlayerTimeText.h"
#include "media/players/ProgressSlider.h"
#include "media/players/VideoView.h"

#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"

#include <cmath>

ZarvoMoviePlayer::ZarvoMoviePlayer(QWidget* parent) : QWidget(parent) {
    setObjectName("ZarvoMoviePlayer");
    contentView_ = new VideoView(this);
    playButtonView_ = new QWidget(this);
    playButtonView_->setObjectName("playButtonView");
    // Alpha 128 of 255 lets the video show through the bar at about half strength.
    toolkit::setBackgroundColor(playButtonView_, QColor(0, 0, 0, 128));
    playOrPause_ = new MediaButton(playButtonView_);
    playOrPause_->setObjectName("playOrPause");
    connect(playOrPause_, &QAbstractButton::clicked, this, [this] { playClick(); });
    progressSlider_ = new ProgressSlider(playButtonView_);
    progressSlider_->setThumbImage(UIImageBrom::imageWithName("player_progressbar_current.png"));
    connect(progressSlider_, &ProgressSlider::valueChanged, this, [this] { updateValue(); });
    progressLabel_ = new QLabel(playButtonView_);
    progressLabel_->setObjectName("progressLabel");
    progressLabel_->setFont(toolkit::Fonts::systemFont(9));
    progressLabel_->setStyleSheet("color: white; background: transparent;");
    progressLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Starts with the play images, so pauseShown_ is false until playback begins.
    showPlayImages(true);
}

ZarvoMoviePlayer::~ZarvoMoviePlayer() {
    if (player_) player_->pause();
}

// Example at 320 by 480: the bar spans y 440 to 480; inside it the button is 28 square at (10, 6),
// the slider 262 wide from x 48, the label 297 wide so its right-aligned text ends 13 from the
// edge.
void ZarvoMoviePlayer::resizeEvent(QResizeEvent*) {
    const double W = width(), H = height();
    toolkit::setFrame(contentView_, 0, 0, W, H);
    toolkit::setFrame(playButtonView_, 0, H - 40, W, 40);
    toolkit::setFrame(playOrPause_, 10, 6, 28, 28);
    // The 2-point track at y 19 of the bar; the widget is taller so its
    // thumb can be dragged.
    toolkit::setFrame(progressSlider_, 48, 12, W - 58, 14);
    toolkit::setFrame(progressLabel_, 10, 25, W - 23, 12);
}

void ZarvoMoviePlayer::showPlayImages(bool play) {
    // Records which image set is shown, as read through showsPauseImages.
    pauseShown_ = !play;
    playOrPause_->setImageNamed(MediaButton::State::Normal,
                                play ? "video_button_play_normal.png" : "video_button_stop_normal.png");
    playOrPause_->setImageNamed(MediaButton::State::Highlighted,
                                play ? "video_button_play_pressed.png" : "video_button_stop_pressed.png");
}

MediaPlayer* ZarvoMoviePlayer::player() {
    if (!player_) {
        player_ = new MediaPlayer(videoPath_, this);
        player_->addPeriodicTimeObserver(1.0, [this](double t) { updateProgress(t); });
        connect(player_, &MediaPlayer::statusChanged, this, [this](MediaPlayer::Status status) {
            // Shows the total duration alone until the first periodic tick writes "current/total".
            if (status == MediaPlayer::Status::ReadyToPlay) progressLabel_->setText(PlayerTimeText::text(player_->duration()));
        });
        connect(player_, &MediaPlayer::didPlayToEnd, this, [this] { playbackFinished(); });
    }
    return player_;
}

void ZarvoMoviePlayer::setVideoPath(const QString& path) {
    if (player_) return;  // the first path is the one played
    videoPath_ = path;
    // player() builds the player from videoPath_, so the path must be stored before this call.
    contentView_->setPlayerLayer(player()->videoSink());
}

void ZarvoMoviePlayer::playClick() {
    MediaPlayer* p = player();
    // Read once so both tests see the same rate; rates other than 0 and 1 change nothing.
    const double rate = p->rate();
    if (rate == 0) {
        showPlayImages(false);
        p->play();
    } else if (rate == 1) {
        p->pause();
        showPlayImages(true);
    }
}

void ZarvoMoviePlayer::play() { playClick(); }

// Pauses without rewinding; the images reset even when no player exists yet.
void ZarvoMoviePlayer::stop() {
    if (player_) player_->pause();
    showPlayImages(true);
}

void ZarvoMoviePlayer::updateProgress(double currentTime) {
    const float current = static_cast<float>(currentTime);
    const float total = static_cast<float>(player_ ? player_->duration() : 0);
    // A time of 0 leaves slider and label as they are; a total of 0 or less gives ratio 0.
    if (current == 0) return;
    const double next = total > 0 ? current / total : 0;
    // Example: 45 of 180 sets 0.25; the second argument is true only when moving forward or
    // staying.
    progressSlider_->setValue(next, progressSlider_->value() <= next);
    progressLabel_->setText(PlayerTimeText::text(current) + "/" + PlayerTimeText::text(total));
}

void ZarvoMoviePlayer::updateValue() {
    MediaPlayer* p = player();
    // Floor of fraction times duration: 0.4 of 99 seeks to 39.
    const double target = std::floor(progressSlider_->value() * p->duration());
    p->seekToTime(target);
    if (p->rate() == 0) playClick();
}

void ZarvoMoviePlayer::playbackFinished() {
    // Rewinds to 0 after pausing, so the next tap plays from the start.
    showPlayImages(true);
    if (player_) {
        player_->pause();
        player_->seekToTime(0);
    }
}
