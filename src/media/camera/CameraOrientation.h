#pragma once
#include "media/imaging/OrientedImage.h"

#include <QString>

#include <optional>

class MotionSensor;

// How the camera turns what it measures into orientations: the device's
// orientation (1 portrait, 2 upside down, 3 landscape right, 4 landscape
// left) from the accelerometer's angle, and the tag a photo gets from it and
// the camera's position.
class CameraOrientation {
public:
    static int deviceOrientationForAngle(float angle);
    // The orientation measured now. Without any accelerometer (a desktop)
    // the device is upright: portrait.
    static int measure(const MotionSensor& sensor);
    // `position` 1 back, 2 front; portrait keeps the decoded tag.
    static ImageOrientation photoOrientation(int deviceOrientation, int position, ImageOrientation decoded);
    // The recording clock: "HH:MM:SS" with at least two digits each.
    static QString recordingClockText(long seconds);
};
