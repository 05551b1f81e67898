/*
 * Hides the host window's status bar once the wrapper has appeared and shows it again once it has
 * disappeared, each time after the base class has handled the event. It also maps a device
 * orientation to an interface orientation.
 */
#include "chat/cells/viewers/MWPhotoBrowserNavController.h"

#include "toolkit/screens/Window.h"

MWPhotoBrowserNavController::MWPhotoBrowserNavController(toolkit::ViewController* root, QWidget* parent)
    : toolkit::NavigationController(root, parent) {}

int MWPhotoBrowserNavController::preferredInterfaceOrientationForDevice(int deviceOrientation) {
    switch (deviceOrientation) {
    case 1: return 1;
    case 2: return 2;
    // The two landscapes swap: device 3 gives interface 4, and device 4 gives interface 3.
    case 3: return 4;
    case 4: return 3;
    default: return 1;
    }
}

void MWPhotoBrowserNavController::viewDidAppear(bool animated) {
    toolkit::NavigationController::viewDidAppear(animated);
    // Without a host window the status bar is left as it is.
    if (toolkit::Window* window = hostWindow()) window->setStatusBarHidden(true);
}

void MWPhotoBrowserNavController::viewDidDisappear(bool animated) {
    toolkit::NavigationController::viewDidDisappear(animated);
    if (toolkit::Window* window = hostWindow()) window->setStatusBarHidden(false);
}
