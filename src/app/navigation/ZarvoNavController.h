#pragma once
#include "toolkit/screens/NavigationController.h"

// The application's navigation controller: after a login the main window's
// root (with the main tabs as its root screen); the login screens present
// the agreement page and the server setting in new ones. It colours its
// bar, tells each screen it pops that it was popped, answers rotation from
// its top screen and opens the unread list on a shake.
class ZarvoNavController : public toolkit::NavigationController {
    Q_OBJECT
public:
    explicit ZarvoNavController(toolkit::ViewController* root = nullptr, QWidget* parent = nullptr);

    void goBack();
    toolkit::ViewController* popViewControllerAnimated(bool animated) override;
    QList<toolkit::ViewController*> popToViewController(toolkit::ViewController* controller, bool animated) override;
    QList<toolkit::ViewController*> popToRootViewControllerAnimated(bool animated) override;

    bool shouldAutorotate() const;
    int supportedInterfaceOrientations() const;
    int preferredInterfaceOrientationForPresentation() const;

    bool cancelMotion() const { return cancelMotion_; }
    void setCancelMotion(bool cancel) { cancelMotion_ = cancel; }
    // Motion events; subtype 1 is the shake.
    static constexpr int kMotionShake = 1;
    void motionBegan(int subtype) {}
    void motionCancelled(int subtype) {}
    void motionEnded(int subtype);

protected:
    void viewDidLoad() override;

private:
    static void tellPopped(const QList<toolkit::ViewController*>& popped);

    bool cancelMotion_ = false;
};

// Replaces the stack by its root and `screen` in one step (one animation
// from the old top): how screens open another directly above the main tabs.
// Every removed screen except the root hears selfPopedViewController first,
// in stack order, when it answers it.
void popToRootVCThenPush(toolkit::NavigationController* navigation, toolkit::ViewController* screen,
                         bool animated);
