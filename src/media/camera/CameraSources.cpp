/*
 * A non-empty video path from the settings selects a FileCameraSource on that path; an empty one
 * selects QtCameraSource.
 */
#include "media/camera/CameraSources.h"

#include "media/camera/FileCameraSource.h"
#include "media/camera/QtCameraSource.h"
#include "media/platform/MediaSettings.h"

CameraSource* CameraSources::make(QObject* parent) {
    const std::string standIn = MediaSettings::cameraStandInVideo();
    if (!standIn.empty()) return new FileCameraSource(standIn, parent);
    return new QtCameraSource(parent);
}
