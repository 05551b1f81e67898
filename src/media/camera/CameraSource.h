#pragma once
#include <QImage>
#include <QObject>

#include <functional>
#include <string>

class QVideoSink;

// What the camera screen needs of a camera: the devices at each position
// (1 back, 2 front), a session that runs and stops, a preview, stills,
// movie recording, the flash, focus and exposure settings behind a
// configuration lock, and the microphone. The program uses the real camera
// (Qt Multimedia); a video file stands in where a setting asks for it.
class CameraSource : public QObject {
    Q_OBJECT
public:
    enum Position { kBack = 1, kFront = 2 };

    using QObject::QObject;
    ~CameraSource() override = default;

    // Whether a camera is at the position.
    virtual bool hasDeviceAtPosition(int position) const = 0;
    // Makes the camera at the position the input; false when it cannot.
    virtual bool setInputPosition(int position) = 0;
    // The position of the camera in use; 0 without one.
    virtual int inputPosition() const = 0;
    virtual bool hasMicrophone() const = 0;

    virtual void startRunning() = 0;
    virtual void stopRunning() = 0;
    virtual bool isRunning() const = 0;
    virtual QVideoSink* previewSink() = 0;

    // One still, decoded from its JPEG; a null image when none came.
    virtual void captureStillImage(std::function<void(const QImage& image)> done) = 0;

    // Records into `path` (QuickTime); `started` then `finished(path, error)`
    // on the main thread.
    virtual bool startRecording(const std::string& path, std::function<void()> started,
                                std::function<void(const std::string& path, const std::string& error)> finished) = 0;
    virtual void stopRecording() = 0;
    virtual bool isRecording() const = 0;

    // The device settings, each applied only inside a granted lock.
    virtual bool lockForConfiguration() = 0;
    virtual void unlockForConfiguration() = 0;
    virtual bool hasFlash() const = 0;
    virtual bool isFlashModeSupported(int mode) const = 0;
    virtual void setFlashMode(int mode) = 0;
    virtual int flashMode() const = 0;
    virtual bool isFocusPointOfInterestSupported() const = 0;
    virtual void setFocusPointOfInterest(const QPointF& point) = 0;
    virtual bool isExposurePointOfInterestSupported() const = 0;
    virtual void setExposurePointOfInterest(const QPointF& point) = 0;
    virtual QPointF focusPointOfInterest() const = 0;
};
