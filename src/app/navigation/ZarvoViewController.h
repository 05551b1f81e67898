#pragma once
#include "app/navigation/SelfPoppedScreen.h"
#include "toolkit/screens/ViewController.h"

// The base of the application's screens: a white view (placed below the
// navigation bar by its container), portrait only, and the pop hook. The
// hook removes the screen's observers from the default notification centre
// (those added with the screen as owner) and cancels every delayed call
// aimed at it; screens that hold more override it and call this one.
class ZarvoViewController : public toolkit::ViewController, public SelfPoppedScreen {
    Q_OBJECT
public:
    // Orientation masks and values, as a phone names them.
    enum Orientation { kPortrait = 1, kPortraitUpsideDown = 2, kLandscapeLeft = 3, kLandscapeRight = 4 };
    static constexpr int kMaskPortrait = 1 << kPortrait;
    static constexpr int kMaskAll = (1 << kPortrait) | (1 << kPortraitUpsideDown) | (1 << kLandscapeLeft) |
                                    (1 << kLandscapeRight);

    explicit ZarvoViewController(QWidget* parent = nullptr);
    ~ZarvoViewController() override;

    void selfPopedViewController() override;
    bool wasPopped() const { return popped_; }

    virtual bool shouldAutorotate() const { return true; }
    virtual int supportedInterfaceOrientations() const { return kMaskPortrait; }
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == kPortrait; }
    virtual int preferredInterfaceOrientationForPresentation() const { return kPortrait; }

protected:
    void viewDidLoad() override;

private:
    bool popped_ = false;
};
