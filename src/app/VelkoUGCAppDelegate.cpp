#include "app/VelkoUGCAppDelegate.h"

#include "toolkit/core/Colors.h"
#include "toolkit/screens/Window.h"

namespace {
VelkoUGCAppDelegate* instance = nullptr;
}  // namespace

VelkoUGCAppDelegate::VelkoUGCAppDelegate() { instance = this; }

VelkoUGCAppDelegate::~VelkoUGCAppDelegate() {
    if (instance == this) instance = nullptr;
}

VelkoUGCAppDelegate* VelkoUGCAppDelegate::current() { return instance; }

toolkit::Window* VelkoUGCAppDelegate::makeWindow() {
    if (!window_) {
        window_ = std::make_unique<toolkit::Window>();
        window_->setObjectName("mainWindow");
        toolkit::setBackgroundColor(window_.get(), Qt::black);
    }
    return window_.get();
}

toolkit::Window* VelkoUGCAppDelegate::makeAdvertWindow() {
    advertWindow_ = std::make_unique<toolkit::Window>();
    advertWindow_->setObjectName("advertWindow");
    toolkit::setBackgroundColor(advertWindow_.get(), Qt::black);
    return advertWindow_.get();
}

void VelkoUGCAppDelegate::releaseAdvertWindow() {
    // The advert screen asks for this from inside its own button's handler:
    // let that finish before the window goes.
    if (advertWindow_) advertWindow_.release()->deleteLater();
    if (window_) window_->makeKeyAndVisible();
}
