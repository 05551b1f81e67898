#pragma once
#include "media/camera/CameraSource.h"
#include "media/camera/MovieFileWriter.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointF>

#include <set>

class QMediaPlayer;
class QVideoSink;
class QVideoFrame;

// The camera stand-in: a video file played in a loop is what the camera
// sees. Stills are its current picture through a JPEG; recordings write the
// pictures shown while recording into a movie. Which positions have a
// camera, which of them refuse to open, whether the configuration lock is
// refused and whether there is a microphone are its settings, so every
// path of the camera screen runs for real.
class FileCameraSource : public CameraSource {
    Q_OBJECT
public:
    struct Options {
        std::set<int> positions{kBack, kFront};
        std::set<int> refusedPositions;
        bool microphone = true;
        bool refuseLock = false;
    };

    FileCameraSource(const std::string& videoPath, Options options, QObject* parent = nullptr);
    explicit FileCameraSource(const std::string& videoPath, QObject* parent = nullptr);
    ~FileCameraSource() override;

    bool hasDeviceAtPosition(int position) const override;
    bool setInputPosition(int position) override;
    int inputPosition() const override { return position_; }
    bool hasMicrophone() const override { return options_.microphone; }
    void startRunning() override;
    void stopRunning() override;
    bool isRunning() const override { return running_; }
    QVideoSink* previewSink() override { return sink_; }
    void captureStillImage(std::function<void(const QImage&)> done) override;
    bool startRecording(const std::string& path, std::function<void()> started,
                        std::function<void(const std::string&, const std::string&)> finished) override;
    void stopRecording() override;
    bool isRecording() const override { return recording_; }
    bool lockForConfiguration() override { return !options_.refuseLock; }
    void unlockForConfiguration() override {}
    bool hasFlash() const override { return position_ == kBack; }
    bool isFlashModeSupported(int mode) const override { return hasFlash() && mode >= 0 && mode <= 2; }
    void setFlashMode(int mode) override { flashMode_ = mode; }
    int flashMode() const override { return flashMode_; }
    bool isFocusPointOfInterestSupported() const override { return true; }
    void setFocusPointOfInterest(const QPointF& point) override { focus_ = point; }
    bool isExposurePointOfInterestSupported() const override { return true; }
    void setExposurePointOfInterest(const QPointF& point) override { exposure_ = point; }
    QPointF focusPointOfInterest() const override { return focus_; }
    QPointF exposurePointOfInterest() const { return exposure_; }
    QImage currentPicture() const { return picture_; }

private:
    void showFrame(const QVideoFrame& frame);

    std::string videoPath_;
    Options options_;
    QMediaPlayer* player_ = nullptr;
    QVideoSink* decoded_ = nullptr;
    QVideoSink* sink_ = nullptr;
    int position_ = 0;
    bool running_ = false;
    QImage picture_;
    int flashMode_ = 0;
    QPointF focus_{0.5, 0.5}, exposure_{0.5, 0.5};
    bool recording_ = false;
    MovieFileWriter writer_;
    QElapsedTimer recordingTime_;
    std::string recordingPath_;
    std::function<void(const std::string&, const std::string&)> finished_;
};
