#pragma once
#include "toolkit/screens/NavigationController.h"

// The full-screen wrapper in which the chat screens present the photo
// browser, the text preview and the burn-after-read viewer: the status bar
// is hidden from the moment it has appeared until it has disappeared, and
// it turns to every orientation.
class MWPhotoBrowserNavController : public toolkit::NavigationController {
    Q_OBJECT
public:
    // Orientations as a phone numbers them: 1 portrait, 2 upside down,
    // 3 landscape left, 4 landscape right.
    static constexpr int kAllOrientations = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4);

    explicit MWPhotoBrowserNavController(toolkit::ViewController* root = nullptr, QWidget* parent = nullptr);

    bool shouldAutorotate() const { return true; }
    int supportedInterfaceOrientations() const { return kAllOrientations; }
    // The interface orientation that follows a device orientation: 1, 2, 3, 4
    // give 1, 2, 4, 3; anything else portrait.
    static int preferredInterfaceOrientationForDevice(int deviceOrientation);

protected:
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
};
