/*
 * A navigation controller that applies the app's bar styling, forwards rotation questions to its
 * top screen, and tells screens when they leave the stack. Every pop path ends in tellPopped,
 * which calls selfPopedViewController on each removed ZarvoViewController. A shake on any instance
 * acts on the window's root navigation: it opens the message helper screen, or closes it when it
 * is already on top. popToRootVCThenPush replaces a stack with root plus one screen and first
 * tells the screens it discards through SelfPoppedScreen.
 */
#include "app/navigation/ZarvoNavController.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/navigation/ZarvoViewController.h"
#include "app/seams/ContactsScreens.h"
#include "im/manager/KX_IMManager.h"

#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageUtility.h"

#include "toolkit/screens/NavigationBar.h"
#include "toolkit/screens/NavigationItem.h"
#include "toolkit/screens/Window.h"

ZarvoNavController::ZarvoNavController(toolkit::ViewController* root, QWidget* parent)
    : toolkit::NavigationController(root, parent) {}

void ZarvoNavController::viewDidLoad() {
    toolkit::NavigationController::viewDidLoad();
    navigationBar()->setTintColor(UIColorUtility::zarvoIconSelectColor());
    navigationBar()->setBackgroundImage(UIImageUtility::imageFromColor(UIColorUtility::colorWithHex(0xF7F7F7, 1)));
    if (toolkit::Window* window = hostWindow()) window->setStatusBarStyle(toolkit::Window::StatusBarStyle::Default);
}

void ZarvoNavController::goBack() { popViewControllerAnimated(true); }

// Screens that are not ZarvoViewControllers are skipped without notice.
void ZarvoNavController::tellPopped(const QList<toolkit::ViewController*>& popped) {
    for (toolkit::ViewController* screen : popped) {
        if (auto* zarvo = qobject_cast<ZarvoViewController*>(screen)) zarvo->selfPopedViewController();
    }
}

toolkit::ViewController* ZarvoNavController::popViewControllerAnimated(bool animated) {
    toolkit::ViewController* popped = toolkit::NavigationController::popViewControllerAnimated(animated);
    if (popped) tellPopped({popped});
    return popped;
}

QList<toolkit::ViewController*> ZarvoNavController::popToViewController(toolkit::ViewController* controller,
                                                                         bool animated) {
    const auto popped = toolkit::NavigationController::popToViewController(controller, animated);
    tellPopped(popped);
    return popped;
}

QList<toolkit::ViewController*> ZarvoNavController::popToRootViewControllerAnimated(bool animated) {
    const auto stack = viewControllers();
    if (stack.isEmpty()) return {};
    // Going through popToViewController means each popped screen is told exactly once; an empty
    // stack pops nothing.
    return popToViewController(stack.front(), animated);  // which tells them
}

// Rotation settings come from the top screen when it is a ZarvoViewController; otherwise
// autorotation is allowed, every orientation is supported and portrait is preferred.
bool ZarvoNavController::shouldAutorotate() const {
    auto* top = qobject_cast<ZarvoViewController*>(topViewController());
    return top ? top->shouldAutorotate() : true;
}

int ZarvoNavController::supportedInterfaceOrientations() const {
    auto* top = qobject_cast<ZarvoViewController*>(topViewController());
    return top ? top->supportedInterfaceOrientations() : ZarvoViewController::kMaskAll;
}

int ZarvoNavController::preferredInterfaceOrientationForPresentation() const {
    auto* top = qobject_cast<ZarvoViewController*>(topViewController());
    return top ? top->preferredInterfaceOrientationForPresentation() : ZarvoViewController::kPortrait;
}

// Only a shake acts, and only when the window's root is a ZarvoNavController. The check looks at
// this controller's top screen but changes the root navigation: a helper on top clears every
// unread count and pops to root, any other screen gets the helper pushed above root.
void ZarvoNavController::motionEnded(int subtype) {
    if (cancelMotion_) return;
    VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current();
    auto* rootNavigation =
        app && app->window() ? qobject_cast<ZarvoNavController*>(app->window()->rootViewController()) : nullptr;
    if (!rootNavigation || subtype != kMotionShake) return;
    ContactsScreens& contacts = ContactsScreens::shared();
    if (contacts.isMessageHelperVC(topViewController())) {
        KX_IMManager::sharedInstance()->clearAllNoRead();
        rootNavigation->popToRootViewControllerAnimated(true);
    } else {
        popToRootVCThenPush(rootNavigation, contacts.makeMessageHelperVC(), true);
    }
}

// Every screen except the root is told through SelfPoppedScreen before it is discarded, then the
// stack becomes root and screen; an empty stack becomes the screen alone. A null navigation or
// screen does nothing.
void popToRootVCThenPush(toolkit::NavigationController* navigation, toolkit::ViewController* screen, bool animated) {
    if (!navigation || !screen) return;
    const auto stack = navigation->viewControllers();
    toolkit::ViewController* root = stack.isEmpty() ? nullptr : stack.front();
    for (toolkit::ViewController* s : stack) {
        if (s == root) continue;
        if (auto* told = dynamic_cast<SelfPoppedScreen*>(s)) told->selfPopedViewController();
    }
    navigation->setViewControllers(root ? QList<toolkit::ViewController*>{root, screen}
                                        : QList<toolkit::ViewController*>{screen},
                                   animated);
}
