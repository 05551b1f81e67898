#pragma once
#include "media/camera/PickedMediaInfo.h"

class CameraViewController;

// What the camera tells the screen that opened it. The camera stays on
// screen after a result; the delegate decides what follows.
class CameraViewControllerDelegate {
public:
    virtual ~CameraViewControllerDelegate() = default;
    virtual void cameraViewCaontrollerDidFinishPickingMediaWithInfo(CameraViewController& camera,
                                                                   const PickedMediaInfo& info) {}
    virtual void cameraViewCaontrollerDidCancel(CameraViewController& camera) {}
};
