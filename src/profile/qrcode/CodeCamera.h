#pragma once
#include "profile/qrcode/QRCodeReader.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>

// The camera the code scanner reads from: frames for the preview and the
// codes found in them, and the torch. The machine's default camera through
// Qt Multimedia (QtCodeCamera); none where the machine has no camera.
class CodeCamera : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<CodeCamera>(QRCodeReader::Kinds)>;

    // The default camera, or nullptr without one (or the installed factory's).
    static std::unique_ptr<CodeCamera> makeDefault(QRCodeReader::Kinds kinds);
    // Tests bring cameras of their own; an empty factory restores the default.
    static void setFactory(Factory factory);

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual bool hasTorch() const = 0;
    virtual bool isTorchOn() const = 0;
    virtual void setTorchOn(bool on) = 0;

signals:
    void frameShown(const QImage& frame);
    void codeFound(const QString& text);
    // The camera could not be used (no permission, no device, busy).
    void failed(const QString& reason);
};
