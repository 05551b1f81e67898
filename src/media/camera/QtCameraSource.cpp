/*
 * Drives a Qt Multimedia capture session whose image capture, recorder and preview sink are made
 * once and owned as child objects, while the camera feeding it is replaced whenever the input
 * position changes. Stills and recordings are asynchronous: the caller's callbacks wait in members
 * and run from the capture and recorder signals connected in the constructor. Calls that need a
 * camera check for one and otherwise do nothing or report false.
 */
#include "media/camera/QtCameraSource.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaRecorder>
#include <QUrl>
#include <QVideoSink>

QtCameraSource::QtCameraSource(QObject* parent) : CameraSource(parent) {
    session_ = new QMediaCaptureSession(this);
    imageCapture_ = new QImageCapture(this);
    recorder_ = new QMediaRecorder(this);
    sink_ = new QVideoSink(this);
    session_->setImageCapture(imageCapture_);
    session_->setRecorder(recorder_);
    session_->setVideoSink(sink_);
    connect(imageCapture_, &QImageCapture::imageCaptured, this, [this](int, const QImage& image) {
        // Success and failure consume the same pending callback; a failed capture hands over a
        // null image.
        if (auto done = std::move(stillDone_)) done(image);
    });
    connect(imageCapture_, &QImageCapture::errorOccurred, this, [this](int, QImageCapture::Error, const QString&) {
        if (auto done = std::move(stillDone_)) done(QImage());
    });
    connect(recorder_, &QMediaRecorder::recorderStateChanged, this, [this](QMediaRecorder::RecorderState state) {
        // started_ is kept, so it runs on every entry into recording; finished_ is moved out and
        // runs on the stop.
        if (state == QMediaRecorder::RecordingState && started_) started_();
        if (state == QMediaRecorder::StoppedState && finished_) {
            auto finished = std::move(finished_);
            // The error argument is empty when the recorder reports no error, otherwise its error
            // text.
            finished(recordingPath_, recorder_->error() == QMediaRecorder::NoError
                                         ? std::string()
                                         : recorder_->errorString().toStdString());
        }
    });
}

QtCameraSource::~QtCameraSource() {
    // Child objects are deleted by Qt, but the camera is stopped first.
    if (camera_) camera_->stop();
}

bool QtCameraSource::hasAnyCamera() { return !QMediaDevices::videoInputs().isEmpty(); }

QCameraDevice QtCameraSource::deviceAt(int position) const {
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        const auto p = device.position();
        // The first matching input wins; for the back position an input with no stated position
        // also counts. Nothing matching gives a null device.
        if ((position == kFront && p == QCameraDevice::FrontFace) ||
            (position == kBack && (p == QCameraDevice::BackFace || p == QCameraDevice::UnspecifiedPosition)))
            return device;
    }
    return {};
}

bool QtCameraSource::hasDeviceAtPosition(int position) const { return !deviceAt(position).isNull(); }

bool QtCameraSource::setInputPosition(int position) {
    const QCameraDevice device = deviceAt(position);
    if (device.isNull()) return false;
    // The new camera is built and checked before the current one is touched, so a failed switch
    // keeps the old camera.
    auto* camera = new QCamera(device, this);
    if (camera->error() != QCamera::NoError) {
        delete camera;
        return false;
    }
    // Read before the swap, so the new camera starts only if the old one was running.
    const bool wasRunning = isRunning();
    if (camera_) camera_->deleteLater();
    camera_ = camera;
    session_->setCamera(camera_);
    position_ = position;
    if (wasRunning) camera_->start();
    return true;
}

bool QtCameraSource::hasMicrophone() const { return !QMediaDevices::audioInputs().isEmpty(); }

void QtCameraSource::startRunning() {
    if (camera_) camera_->start();
}

void QtCameraSource::stopRunning() {
    if (camera_) camera_->stop();
}

bool QtCameraSource::isRunning() const { return camera_ && camera_->isActive(); }

void QtCameraSource::captureStillImage(std::function<void(const QImage&)> done) {
    if (!imageCapture_->isReadyForCapture()) {
        // Without a ready capture the callback runs at once with a null image and nothing is left
        // pending.
        done(QImage());
        return;
    }
    stillDone_ = std::move(done);
    imageCapture_->capture();
}

bool QtCameraSource::startRecording(const std::string& path, std::function<void()> started,
                                    std::function<void(const std::string&, const std::string&)> finished) {
    if (!camera_) return false;
    // An audio input is attached once, on the first recording while a microphone exists, and
    // reused afterwards.
    if (!audio_ && hasMicrophone()) {
        audio_ = new QAudioInput(this);
        session_->setAudioInput(audio_);
    }
    // Callbacks are stored before record() so the state signals find them; true only means
    // recording was requested, and failures arrive through finished.
    started_ = std::move(started);
    finished_ = std::move(finished);
    recordingPath_ = path;
    recorder_->setOutputLocation(QUrl::fromLocalFile(QString::fromStdString(path)));
    recorder_->record();
    return true;
}

void QtCameraSource::stopRecording() { recorder_->stop(); }

bool QtCameraSource::isRecording() const { return recorder_->recorderState() == QMediaRecorder::RecordingState; }

bool QtCameraSource::hasFlash() const { return camera_ && camera_->isFlashReady(); }

namespace {
QCamera::FlashMode qtFlash(int mode) {
    // 1 is on, 2 is auto, any other value off; flashMode maps back the same way.
    return mode == 1 ? QCamera::FlashOn : mode == 2 ? QCamera::FlashAuto : QCamera::FlashOff;
}
}  // namespace

bool QtCameraSource::isFlashModeSupported(int mode) const { return camera_ && camera_->isFlashModeSupported(qtFlash(mode)); }

void QtCameraSource::setFlashMode(int mode) {
    if (camera_) camera_->setFlashMode(qtFlash(mode));
}

int QtCameraSource::flashMode() const {
    if (!camera_) return 0;
    switch (camera_->flashMode()) {
    case QCamera::FlashOn: return 1;
    case QCamera::FlashAuto: return 2;
    default: return 0;
    }
}

bool QtCameraSource::isFocusPointOfInterestSupported() const {
    return camera_ && (camera_->supportedFeatures() & QCamera::Feature::CustomFocusPoint);
}

void QtCameraSource::setFocusPointOfInterest(const QPointF& point) {
    // Stored even without a camera, so focusPointOfInterest still reports it.
    focus_ = point;
    if (camera_) camera_->setCustomFocusPoint(point);
}
