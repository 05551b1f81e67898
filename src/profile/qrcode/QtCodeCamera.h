#pragma once
#include "profile/qrcode/CodeCamera.h"

#include <QCameraDevice>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

// The machine's camera through Qt Multimedia: frames go to the preview,
// and a frame is read for codes at most every 0.2 s of the project's clock,
// on the main thread.
class QtCodeCamera : public CodeCamera {
    Q_OBJECT
public:
    static constexpr double kReadInterval = 0.2;

    QtCodeCamera(const QCameraDevice& device, QRCodeReader::Kinds kinds);
    ~QtCodeCamera() override;

    void start() override;
    void stop() override;
    bool isRunning() const override;
    bool hasTorch() const override;
    bool isTorchOn() const override;
    void setTorchOn(bool on) override;

private:
    void onFrame(const QVideoFrame& frame);

    QRCodeReader::Kinds kinds_;
    QCamera* camera_;
    QMediaCaptureSession* session_;
    QVideoSink* sink_;
    double lastRead_ = 0;
};
