/*
 * Connects a Qt camera to a capture session that feeds a video sink. Each frame is turned into an
 * image, emitted for the preview, and read for codes once the interval has passed. Camera errors
 * are passed on as failed, with Qt's message.
 */
#include "profile/qrcode/QtCodeCamera.h"

#include "toolkit/core/DelayedCalls.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QVideoFrame>
#include <QVideoSink>

QtCodeCamera::QtCodeCamera(const QCameraDevice& device, QRCodeReader::Kinds kinds)
    : kinds_(kinds), camera_(new QCamera(device, this)), session_(new QMediaCaptureSession(this)),
      sink_(new QVideoSink(this))
{
    // The camera, session and sink are children of this object and are destroyed with it.
    session_->setCamera(camera_);
    session_->setVideoSink(sink_);
    connect(sink_, &QVideoSink::videoFrameChanged, this, &QtCodeCamera::onFrame);
    connect(camera_, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
        if (error != QCamera::NoError) emit failed(text);
    });
}

// The camera is stopped before its QObject children are torn down.
QtCodeCamera::~QtCodeCamera() { camera_->stop(); }

void QtCodeCamera::start() { camera_->start(); }
void QtCodeCamera::stop() { camera_->stop(); }
bool QtCodeCamera::isRunning() const { return camera_->isActive(); }
bool QtCodeCamera::hasTorch() const { return camera_->isTorchModeSupported(QCamera::TorchOn); }
bool QtCodeCamera::isTorchOn() const { return camera_->torchMode() == QCamera::TorchOn; }

void QtCodeCamera::setTorchOn(bool on)
{
    // Qt's camera takes the change directly: no configuration stays held.
    camera_->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
}

void QtCodeCamera::onFrame(const QVideoFrame& frame)
{
    // Frames that arrive after stop are ignored, so neither the preview nor a read happens.
    if (!camera_->isActive()) return;
    const QImage image = frame.toImage();
    if (image.isNull()) return;
    emit frameShown(image);
    const double now = toolkit::DelayedCalls::now();
    // Example: a read at 1.00 s skips the frame at 1.15 s; the next read comes at 1.20 s or later.
    // With lastRead_ starting at 0, no read happens before 0.2 s.
    if (now - lastRead_ < kReadInterval) return;
    lastRead_ = now;
    if (auto text = QRCodeReader::read(image, kinds_)) emit codeFound(*text);
}
