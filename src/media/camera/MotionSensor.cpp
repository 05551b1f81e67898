/*
 * Supplies the default sensor as one that reports no accelerometer, ignores start and stop
 * requests, and never has a sample.
 */
#include "media/camera/MotionSensor.h"

namespace {

class NoMotionSensor : public MotionSensor {
public:
    bool isAccelerometerAvailable() const override { return false; }
    void startAccelerometerUpdates(double) override {}
    void stopAccelerometerUpdates() override {}
    std::optional<QPointF> latestSample() const override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<MotionSensor> MotionSensor::makeDefault() { return std::make_unique<NoMotionSensor>(); }
