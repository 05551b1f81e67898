/*
 * Stands in for a camera by looping a video file. player_ decodes into decoded_, and showFrame,
 * active only between startRunning and stopRunning, keeps each frame as picture_, forwards it to
 * sink_ for the preview and, while recording, appends it to writer_ with its elapsed time. Options
 * fix which positions exist or refuse to open, whether the lock is refused and whether a
 * microphone exists. setInputPosition must succeed before startRunning does anything. Stills and
 * both recording callbacks are posted to MainQueue rather than called inside the method.
 */
#include "media/camera/FileCameraSource.h"

#include "base/MainQueue.h"

#include <QBuffer>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

FileCameraSource::FileCameraSource(const std::string& videoPath, Options options, QObject* parent)
    : CameraSource(parent), videoPath_(videoPath), options_(std::move(options)) {
    player_ = new QMediaPlayer(this);
    decoded_ = new QVideoSink(this);
    sink_ = new QVideoSink(this);
    player_->setVideoSink(decoded_);
    player_->setLoops(QMediaPlayer::Infinite);
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(videoPath_)));
    connect(decoded_, &QVideoSink::videoFrameChanged, this, &FileCameraSource::showFrame);
}

FileCameraSource::FileCameraSource(const std::string& videoPath, QObject* parent)
    : FileCameraSource(videoPath, Options{}, parent) {}

FileCameraSource::~FileCameraSource() {
    // Disconnects first so no frame arrives while the player stops; an open recording is finished
    // without calling its callback.
    player_->disconnect(this);
    decoded_->disconnect(this);
    player_->stop();
    if (recording_) writer_.finish();
}

bool FileCameraSource::hasDeviceAtPosition(int position) const { return options_.positions.count(position) != 0; }

bool FileCameraSource::setInputPosition(int position) {
    if (!hasDeviceAtPosition(position) || options_.refusedPositions.count(position)) return false;
    position_ = position;
    return true;
}

void FileCameraSource::startRunning() {
    if (running_ || !position_) return;
    running_ = true;
    player_->play();
}

void FileCameraSource::stopRunning() {
    running_ = false;
    player_->pause();
}

void FileCameraSource::showFrame(const QVideoFrame& frame) {
    if (!running_) return;
    QImage image = frame.toImage();
    if (image.isNull()) return;
    // The front camera sees itself as in a mirror.
    if (position_ == kFront) image = image.mirrored(true, false);
    picture_ = image;
    sink_->setVideoFrame(QVideoFrame(frame));
    // Timestamps are seconds since startRecording.
    if (recording_) writer_.addFrame(image, recordingTime_.elapsed() / 1000.0);
}

void FileCameraSource::captureStillImage(std::function<void(const QImage&)> done) {
    QImage still;
    // Without a running source or any frame yet, done receives a null image. Otherwise the still
    // passes through JPEG compression at quality 92 before delivery.
    if (running_ && !picture_.isNull()) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture_.save(&buffer, "JPEG", 92);
        still.loadFromData(jpeg, "JPEG");
    }
    base::MainQueue::shared()->async([done, still] { done(still); });
}

bool FileCameraSource::startRecording(const std::string& path, std::function<void()> started,
                                      std::function<void(const std::string&, const std::string&)> finished) {
    // A picture is needed for the movie's size, and it is written as the first frame at time 0.
    if (recording_ || picture_.isNull()) return false;
    if (!writer_.open(path, picture_.width(), picture_.height())) return false;
    recording_ = true;
    recordingPath_ = path;
    finished_ = std::move(finished);
    recordingTime_.start();
    writer_.addFrame(picture_, 0);
    base::MainQueue::shared()->async([started] { started(); });
    return true;
}

void FileCameraSource::stopRecording() {
    if (!recording_) return;
    recording_ = false;
    const bool ok = writer_.finish();
    // An empty error means success; a failed finish without its own message reports "nothing
    // recorded".
    const std::string error = ok ? std::string() : (writer_.error().empty() ? "nothing recorded" : writer_.error());
    // Copied so that a later startRecording can replace finished_ before the posted call runs.
    auto finished = finished_;
    const std::string path = recordingPath_;
    base::MainQueue::shared()->async([finished, path, error] {
        if (finished) finished(path, error);
    });
}
