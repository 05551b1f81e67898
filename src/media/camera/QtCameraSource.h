/*
 * Adapts the CameraSource interface to Qt Multimedia, keeping the capture objects for the object's
 * lifetime and swapping only the camera per position; exposure points are reported as unsupported
 * and configuration locking only checks that a camera is set.
 */
#pragma once
#include "media/camera/CameraSource.h"

#include <QCameraDevice>
#include <QPointF>

class QAudioInput;
class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QMediaRecorder;
class QVideoSink;

// The real camera through Qt Multimedia: the system's video inputs by their
// position (a camera without one counts as the back camera), stills from
// the image capture, recordings from the media recorder with the default
// microphone.
class QtCameraSource : public CameraSource {
    Q_OBJECT
public:
    explicit QtCameraSource(QObject* parent = nullptr);
    ~QtCameraSource() override;

    // Whether the system has any camera.
    static bool hasAnyCamera();

    bool hasDeviceAtPosition(int position) const override;
    bool setInputPosition(int position) override;
    int inputPosition() const override { return position_; }
    bool hasMicrophone() const override;
    void startRunning() override;
    void stopRunning() override;
    bool isRunning() const override;
    QVideoSink* previewSink() override { return sink_; }
    void captureStillImage(std::function<void(const QImage&)> done) override;
    bool startRecording(const std::string& path, std::function<void()> started,
                        std::function<void(const std::string&, const std::string&)> finished) override;
    void stopRecording() override;
    bool isRecording() const override;
    bool lockForConfiguration() override { return camera_ != nullptr; }
    void unlockForConfiguration() override {}
    bool hasFlash() const override;
    bool isFlashModeSupported(int mode) const override;
    void setFlashMode(int mode) override;
    int flashMode() const override;
    bool isFocusPointOfInterestSupported() const override;
    void setFocusPointOfInterest(const QPointF& point) override;
    bool isExposurePointOfInterestSupported() const override { return false; }
    void setExposurePointOfInterest(const QPointF&) override {}
    QPointF focusPointOfInterest() const override { return focus_; }

private:
    QCameraDevice deviceAt(int position) const;

    // Made in the constructor and parented to this object, so never null afterwards.
    QMediaCaptureSession* session_;
    // Null until setInputPosition succeeds.
    QCamera* camera_ = nullptr;
    QImageCapture* imageCapture_;
    QMediaRecorder* recorder_;
    // Made on the first recording while a microphone is present.
    QAudioInput* audio_ = nullptr;
    QVideoSink* sink_;
    // Changed only by a successful setInputPosition.
    int position_ = 0;
    // The frame's centre in the normalized 0 to 1 coordinates Qt uses for focus points.
    QPointF focus_{0.5, 0.5};
    // Pending callbacks, set by the capture and recording calls and run from the matching signals.
    std::function<void(const QImage&)> stillDone_;
    std::function<void()> started_;
    std::function<void(const std::string&, const std::string&)> finished_;
    // Handed back to finished when recording stops.
    std::string recordingPath_;
};
