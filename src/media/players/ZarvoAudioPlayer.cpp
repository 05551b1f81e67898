/*
 * Builds a white panel holding a picture, a wrapping name label, a seek slider, a play/stop button
 * and two time labels, and places them at fixed offsets on each resize. The MediaPlayer is made
 * lazily by player() from whatever audio path is stored at that moment, so the path must be set
 * before the first call. player() wires a periodic observer to updateProgress, the ReadyToPlay
 * status to the total-time label and the end of playback to playbackFinished. The button and
 * slider both go through playClick, which toggles on the player's rate, and the stop/play images
 * follow each change.
 */
#include "media/players/ZarvoAudioPlayer.h"

#include "media/controls/MediaButton.h"
#include "media/players/MediaPlayer.h"
#include "media/players/PlayerTimeText.h"
#include "media/players/ProgressSlider.h"

#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <cmath>

namespace {

// Makes a 12-point black label on a transparent background, vertically centred with the given
// horizontal alignment; the object name lets callers find it by name.
QLabel* timeLabel(QWidget* parent, Qt::Alignment alignment, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(toolkit::Fonts::systemFont(12));
    label->setStyleSheet("color: black; background: transparent;");
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

}  // namespace

ZarvoAudioPlayer::ZarvoAudioPlayer(QWidget* parent) : QWidget(parent) {
    setObjectName("ZarvoAudioPlayer");
    contentView_ = new QWidget(this);
    toolkit::setBackgroundColor(contentView_, Qt::white);
    imageView_ = new toolkit::ImageView(UIImageBrom::imageWithName("audioplayer_big_bg.png"), contentView_);
    nameLabel_ = new QLabel(contentView_);
    nameLabel_->setObjectName("nameLabel");
    nameLabel_->setFont(toolkit::Fonts::boldSystemFont(14));
    nameLabel_->setStyleSheet("color: black; background: transparent;");
    nameLabel_->setAlignment(Qt::AlignCenter);
    nameLabel_->setWordWrap(true);
    progressSlider_ = new ProgressSlider(contentView_);
    progressSlider_->setThumbImage(UIImageBrom::imageWithName("player_progressbar_current.png"));
    progressSlider_->setMinimumTrackImage(UIImageBrom::imageWithName("player_progressbar.png"));
    progressSlider_->setMaximumTrackImage(UIImageBrom::imageWithName("player_progressbar_bg.png"));
    connect(progressSlider_, &ProgressSlider::valueChanged, this, [this] { updateValue(); });
    playOrPause_ = new MediaButton(contentView_);
    playOrPause_->setObjectName("playOrPause");
    connect(playOrPause_, &QAbstractButton::clicked, this, [this] { playClick(); });
    currentTimeLabel_ = timeLabel(contentView_, Qt::AlignLeft, "currentTimeLabel");
    totalTimeLabel_ = timeLabel(contentView_, Qt::AlignRight, "totalTimeLabel");
    // Starts with the play images, so stopShown_ is false until playback begins.
    setPlayButtonImage(true);
}

// Pauses only if a player was ever made; the QPointer reads null once that player object is gone.
ZarvoAudioPlayer::~ZarvoAudioPlayer() {
    if (player_) player_->pause();
}

void ZarvoAudioPlayer::resizeEvent(QResizeEvent*) {
    // Example at width 320: picture 220 square at x 50, y 80; name row at y 320; slider widget at
    // y 354, 14 high, around the track at y 360; time labels at y 368; 50-point button at x 135, y
    // 392.
    const double W = width(), H = height();
    toolkit::setFrame(contentView_, 0, 0, W, H);
    toolkit::setFrame(imageView_, (W - 220) / 2, 80, 220, 220);
    toolkit::setFrame(nameLabel_, 0, 300 + 20, W, 20);
    const double sliderY = 340 + 20;
    // The 2-point track; the widget is taller so its thumb can be dragged.
    toolkit::setFrame(progressSlider_, 5, sliderY - 6, W - 10, 14);
    // Both time labels share one frame; their left and right alignments put the two texts at
    // opposite ends of the same row.
    toolkit::setFrame(currentTimeLabel_, 10, sliderY + 2 + 6, W - 20, 15);
    toolkit::setFrame(totalTimeLabel_, 10, sliderY + 2 + 6, W - 20, 15);
    toolkit::setFrame(playOrPause_, (W - 50) / 2, sliderY + 2 + 30, 50, 50);
}

void ZarvoAudioPlayer::setPlayButtonImage(bool play) {
    // Records which image set is shown, as read through showsStopImages.
    stopShown_ = !play;
    playOrPause_->setImageNamed(MediaButton::State::Normal,
                                play ? "player_button_play_normal.png" : "player_button_stop_normal.png");
    playOrPause_->setImageNamed(MediaButton::State::Highlighted,
                                play ? "player_button_play_pressed.png" : "player_button_stop_pressed.png");
}

MediaPlayer* ZarvoAudioPlayer::player() {
    if (!player_) {
        // The path is read only here, on first creation; a later setAudioPath stores a new path
        // but this player keeps the first.
        player_ = new MediaPlayer(audioPath_, this);
        // Calls updateProgress with the current time at an interval of 1.0 for as long as the
        // player lives.
        player_->addPeriodicTimeObserver(1.0, [this](double t) { updateProgress(t); });
        connect(player_, &MediaPlayer::statusChanged, this, [this](MediaPlayer::Status status) {
            // The total time is filled in when the player reports ReadyToPlay; updateProgress
            // refreshes it again on each tick.
            if (status == MediaPlayer::Status::ReadyToPlay)
                totalTimeLabel_->setText(PlayerTimeText::text(player_->duration()));
        });
        connect(player_, &MediaPlayer::didPlayToEnd, this, [this] { playbackFinished(); });
    }
    return player_;
}

void ZarvoAudioPlayer::setAudioPath(const QString& path) {
    audioPath_ = path;
    // Creates the player at once, from this path if no player existed yet.
    player();
}

void ZarvoAudioPlayer::setAudioName(const QString& name) { nameLabel_->setText(name); }

void ZarvoAudioPlayer::playClick() {
    MediaPlayer* p = player();
    // Exact rate tests: 0 starts playback and shows stop images, 1 pauses and shows play images,
    // any other rate changes nothing.
    if (p->rate() == 0) {
        setPlayButtonImage(false);
        p->play();
    } else if (p->rate() == 1) {
        p->pause();
        setPlayButtonImage(true);
    }
}

void ZarvoAudioPlayer::play() { playClick(); }

void ZarvoAudioPlayer::updateProgress(double c) {
    // A time of 0, or no player yet, leaves slider and labels unchanged; a duration of 0 or less
    // gives ratio 0 rather than a division by zero.
    if (c == 0 || !player_) return;
    const double d = player_->duration();
    const double p = d > 0 ? c / d : 0;
    // Example: 30 of 120 gives 0.25; the second argument is true only when 0.25 is not behind the
    // slider's current value.
    progressSlider_->setValue(p, p >= progressSlider_->value());
    currentTimeLabel_->setText(PlayerTimeText::text(c));
    totalTimeLabel_->setText(PlayerTimeText::text(d));
}

void ZarvoAudioPlayer::updateValue() {
    MediaPlayer* p = player();
    // Seeks to the whole-number floor of fraction times duration: 0.5 of 125 seeks to 62.
    p->seekToTime(std::floor(progressSlider_->value() * p->duration()));
    // Resumes through playClick, not play(), so the button images switch with it.
    if (p->rate() == 0) playClick();
}

// Rewinds to 0 after pausing, so the next tap plays from the start.
void ZarvoAudioPlayer::playbackFinished() {
    setPlayButtonImage(true);
    if (player_) {
        player_->pause();
        player_->seekToTime(0);
    }
}
