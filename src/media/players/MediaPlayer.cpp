/*
 * Wraps a QMediaPlayer together with its own audio output and video sink, all parented to this
 * object. Qt's media status and errors fold into a three-state Status, and statusChanged fires
 * only when that state changes. End of media and playback-state changes are forwarded as signals.
 * Opening a file also starts a background decode of its first frame for the sink. Times are in
 * seconds here and in milliseconds inside Qt.
 */
#include "media/players/MediaPlayer.h"

#include "media/video/VideoFileInfo.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Copies the image into a mapped RGBA frame one row at a time, because the two strides may differ.
// Each row copies the smaller stride. If mapping fails, an empty frame is returned.
QVideoFrame videoFrameOf(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QVideoFrame frame(QVideoFrameFormat(rgba.size(), QVideoFrameFormat::Format_RGBA8888));
    if (!frame.map(QVideoFrame::WriteOnly)) return {};
    const int lineBytes = std::min<int>(frame.bytesPerLine(0), static_cast<int>(rgba.bytesPerLine()));
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), rgba.constScanLine(y), lineBytes);
    frame.unmap();
    return frame;
}

}  // namespace

MediaPlayer::MediaPlayer(const QString& path, QObject* parent) : QObject(parent) {
    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(this);
    sink_ = new QVideoSink(this);
    player_->setAudioOutput(audio_);
    player_->setVideoSink(sink_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        Status next = status_;
        // Buffering also counts as ready. Any other status, such as loading or stalled, keeps the
        // current one.
        if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::BufferingMedia)
            next = Status::ReadyToPlay;
        else if (s == QMediaPlayer::InvalidMedia)
            next = Status::Failed;
        // End of media is reported on its own, apart from any status change.
        if (s == QMediaPlayer::EndOfMedia) emit didPlayToEnd();
        if (next != status_) {
            status_ = next;
            emit statusChanged(status_);
        }
    });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString&) {
        // Only the first error is reported; later errors leave Failed unchanged and silent.
        if (error != QMediaPlayer::NoError && status_ != Status::Failed) {
            status_ = Status::Failed;
            emit statusChanged(status_);
        }
    });
    connect(player_, &QMediaPlayer::playbackStateChanged, this, [this] { emit rateChanged(); });
    hasItem_ = !path.isEmpty();
    if (!hasItem_) return;
    // A relative path is resolved against the working directory before it becomes a file URL.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    player_->setSource(QUrl::fromLocalFile(absolute));
    showFirstFrame(absolute);
}

// A paused player shows no frame before it first plays: the file's first
// frame, decoded off the main thread, stands in until the player has one.
void MediaPlayer::showFirstFrame(const QString& path) {
    QPointer<MediaPlayer> self(this);
    const std::string file = path.toStdString();
    // The QPointer is tested on the main thread, so a decode that finishes after this player is
    // destroyed is dropped.
    base::GlobalQueue::shared()->async([self, file] {
        const QImage first = VideoFileInfo::firstFrame(file);
        if (first.isNull()) return;
        base::MainQueue::shared()->async([self, first] {
            // A frame already delivered by playback wins; the decoded still only fills an empty
            // sink.
            if (!self || self->sink_->videoFrame().isValid()) return;
            self->sink_->setVideoFrame(videoFrameOf(first));
        });
    });
}

MediaPlayer::~MediaPlayer() {
    // Stopping reports a status; nobody is told any more.
    blockSignals(true);
    if (player_) {
        // Disconnecting first keeps the lambdas that capture this from running while stop reports.
        player_->disconnect(this);
        player_->stop();
    }
}

double MediaPlayer::rate() const {
    // A paused or stopped player reports 0, even though its playbackRate stays set.
    return player_->playbackState() == QMediaPlayer::PlayingState ? player_->playbackRate() : 0.0;
}

void MediaPlayer::play() {
    // Without an item, play does nothing, while pause and seek still reach the player.
    if (hasItem_) player_->play();
}

void MediaPlayer::pause() { player_->pause(); }

// Example: 1.2345 s becomes llround(1234.5) = 1235 ms.
void MediaPlayer::seekToTime(double seconds) { player_->setPosition(static_cast<qint64>(std::llround(seconds * 1000))); }

double MediaPlayer::currentTime() const { return player_->position() / 1000.0; }

double MediaPlayer::duration() const { return hasItem_ ? player_->duration() / 1000.0 : 0.0; }

void MediaPlayer::addPeriodicTimeObserver(double interval, std::function<void(double)> observer) {
    // Example: an interval of 0.5 gives a step of 500 ms. Positions 0 to 499 are mark 0 and 500 to
    // 999 are mark 1, so the observer first runs at 500. Anything under half a millisecond is
    // raised to 1.
    const qint64 step = std::max<qint64>(1, std::llround(interval * 1000));
    // Playback starts at 0: the first call comes when it has played a step.
    auto lastMark = std::make_shared<qint64>(0);
    // Each added observer gets its own counter and connection. Both last as long as this object,
    // and nothing here removes them.
    connect(player_, &QMediaPlayer::positionChanged, this, [this, step, lastMark, observer](qint64 position) {
        const qint64 mark = position / step;
        // Seeking back into an earlier interval also changes the mark and fires the observer.
        if (mark == *lastMark) return;
        *lastMark = mark;
        observer(currentTime());
    });
}
