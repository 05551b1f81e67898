#pragma once

class CameraSource;
class QObject;

// The camera the screen uses: the video named by the settings' camera
// stand-in when one is set (tests, the demonstration), else the real one.
class CameraSources {
public:
    static CameraSource* make(QObject* parent);
};
