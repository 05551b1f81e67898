/*
 * Turns the accelerometer's angle into a device orientation code, picks a photo's orientation tag
 * from that code and the camera position, and formats the recording clock.
 */
#include "media/camera/CameraOrientation.h"

#include "media/camera/MotionSensor.h"

#include <QString>

#include <cmath>

int CameraOrientation::deviceOrientationForAngle(float angle) {
    // The bands are in radians from atan2: [-2.25, -0.25] gives 1, (-0.25, 0.75] gives 3, (0.75,
    // 2.25] gives 2, and anything beyond ±2.25 gives 4. For example, x 0 and y -1 give -1.57,
    // which is 1.
    if (angle >= -2.25f && angle <= -0.25f) return 1;
    if (angle > -0.25f && angle <= 0.75f) return 3;
    if (angle > 0.75f && angle <= 2.25f) return 2;
    return 4;
}

int CameraOrientation::measure(const MotionSensor& sensor) {
    if (!sensor.isAccelerometerAvailable()) return 1;
    const std::optional<QPointF> sample = sensor.latestSample();
    // With no sample yet, x and y are 0 and atan2(0, 0) is 0, so the result is 3, not portrait.
    const double x = sample ? sample->x() : 0, y = sample ? sample->y() : 0;
    return deviceOrientationForAngle(static_cast<float>(std::atan2(y, x)));
}

ImageOrientation CameraOrientation::photoOrientation(int deviceOrientation, int position, ImageOrientation decoded) {
    const bool front = position == 2;
    switch (deviceOrientation) {
    case 2: return ImageOrientation::Left;
    case 3: return front ? ImageOrientation::Up : ImageOrientation::Down;
    case 4: return front ? ImageOrientation::Down : ImageOrientation::Up;
    default: return decoded;
    }
}

QString CameraOrientation::recordingClockText(long seconds) {
    const long hours = seconds / 3600;
    const long minutes = (seconds % 3600) / 60;
    const long secs = seconds % 60;
    // Each part gets a leading zero only below ten: hours under 36000 s, minutes when the
    // remainder is under 600 s. For example, 3725 gives "01:02:05".
    const QString h = (seconds < 36000 ? "0" : "") + QString::number(hours);
    const QString m = ((seconds % 3600) < 600 ? "0" : "") + QString::number(minutes);
    const QString s = (secs < 10 ? "0" : "") + QString::number(secs);
    return h + ":" + m + ":" + s;
}
