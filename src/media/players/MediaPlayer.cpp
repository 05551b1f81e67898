#include "media/players/MediaPlayer.h"

#include "toolkit/core/DelayedCalls.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>

#include <cmath>

MediaPlayer::MediaPlayer(const QString& path, QObject* parent) : QObject(parent) {
    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(this);
    sink_ = new QVideoSink(this);
    player_->setAudioOutput(audio_);
    player_->setVideoSink(sink_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        Status next = status_;
        if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::BufferingMedia)
            next = Status::ReadyToPlay;
        else if (s == QMediaPlayer::InvalidMedia)
            next = Status::Failed;
        if (s == QMediaPlayer::EndOfMedia) emit didPlayToEnd();
        if (next != status_) {
            status_ = next;
            emit statusChanged(status_);
        }
    });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString&) {
        if (error != QMediaPlayer::NoError && status_ != Status::Failed) {
            status_ = Status::Failed;
            emit statusChanged(status_);
        }
    });
    connect(player_, &QMediaPlayer::playbackStateChanged, this, [this] { emit rateChanged(); });
    hasItem_ = !path.isEmpty();
    if (hasItem_) player_->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

MediaPlayer::~MediaPlayer() {
    toolkit::DelayedCalls::cancelAll(this);
    // Stopping reports a status; nobody is told any more.
    blockSignals(true);
    if (player_) {
        player_->disconnect(this);
        player_->stop();
    }
}

double MediaPlayer::rate() const {
    return player_->playbackState() == QMediaPlayer::PlayingState ? player_->playbackRate() : 0.0;
}

void MediaPlayer::play() {
    if (hasItem_) player_->play();
}

void MediaPlayer::pause() { player_->pause(); }

void MediaPlayer::seekToTime(double seconds) { player_->setPosition(static_cast<qint64>(std::llround(seconds * 1000))); }

double MediaPlayer::currentTime() const { return player_->position() / 1000.0; }

double MediaPlayer::duration() const { return hasItem_ ? player_->duration() / 1000.0 : 0.0; }

void MediaPlayer::addPeriodicTimeObserver(double interval, std::function<void(double)> observer) {
    toolkit::DelayedCalls::every(this, interval, [this, observer] { observer(currentTime()); });
}
