#pragma once
#include <QPointF>

#include <memory>
#include <optional>

// The accelerometer the camera reads its orientation from: the latest
// sample's x and y, read on demand. A desktop has none.
class MotionSensor {
public:
    virtual ~MotionSensor() = default;
    virtual bool isAccelerometerAvailable() const = 0;
    virtual void startAccelerometerUpdates(double interval) = 0;
    virtual void stopAccelerometerUpdates() = 0;
    virtual std::optional<QPointF> latestSample() const = 0;

    // The machine's sensor: none on a desktop.
    static std::unique_ptr<MotionSensor> makeDefault();
};
