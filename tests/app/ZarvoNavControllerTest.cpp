// The application's navigation: every pop path tells the screens it
// removes, popToRootVCThenPush replaces the stack in one step, and a shake
// opens the unread list only while someone is signed in.
#include "app/VelkoUGCAppDelegate.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/navigation/ZarvoViewController.h"
#include "app/seams/ContactsScreens.h"

#include "qtsupport/ScreenTest.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/screens/NavigationBar.h"
#include "toolkit/screens/NavigationItem.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

namespace {

// Records its object name in the shared told_ log whenever the self-pop hook is called, then runs
// the base hook, so tests can check which screens were told and in what order.
class Screen : public ZarvoViewController {
public:
    explicit Screen(const QString& name, std::vector<QString>* told) : told_(told) { setObjectName(name); }
    void selfPopedViewController() override {
        told_->push_back(objectName());
        ZarvoViewController::selfPopedViewController();
    }
    int supportedInterfaceOrientations() const override { return mask; }
    // Defaults to portrait; RotationFollowsTheTopScreen sets kMaskAll on a pushed screen to see
    // the controller follow it.
    int mask = kMaskPortrait;

private:
    std::vector<QString>* told_;
};

// Not one of ours, but it answers the hook.
class ForeignScreen : public toolkit::ViewController, public SelfPoppedScreen {
public:
    // Derives from the toolkit controller plus SelfPoppedScreen instead of ZarvoViewController,
    // and logs without calling any base hook, so its entry in told_ shows the hook reached a
    // screen outside the app's own class.
    explicit ForeignScreen(std::vector<QString>* told) : told_(told) { setObjectName("foreign"); }
    void selfPopedViewController() override { told_->push_back(objectName()); }

private:
    std::vector<QString>* told_;
};

class ZarvoNavControllerTest : public qttest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The window comes from the app delegate and is made key and visible so that pushed
        // screens are shown through it.
        window_ = app_.makeWindow();
        window_->makeKeyAndVisible();
    }
    void TearDown() override {
        // Dropping the root releases the navigation controller and its screens, which hold
        // pointers into told_, before the fixture's members go; settle lets the removal finish.
        window_->setRootViewController(nullptr);
        driver.settle();
        ScreenTest::TearDown();
    }
    // A navigation controller rooted at a Screen named root and installed as the window's root is
    // what these tests treat as signed in.
    ZarvoNavController* signedIn() {
        auto* nav = new ZarvoNavController(new Screen("root", &told_));
        window_->setRootViewController(nav);
        driver.settle();
        return nav;
    }
    // Names in viewControllers order, bottom to top, so the root comes first.
    QStringList stack(toolkit::NavigationController* nav) {
        QStringList names;
        for (auto* s : nav->viewControllers()) names << s->objectName();
        return names;
    }

    VelkoUGCAppDelegate app_;
    toolkit::Window* window_ = nullptr;
    // Shared log of self-pop calls, appended to by every Screen and ForeignScreen of a test.
    std::vector<QString> told_;
};

TEST_F(ZarvoNavControllerTest, EveryPopTellsThePoppedScreensOnceInOrder) {
    // Stack root, a, b, c, d, foreign: popping foreign logs nothing and popping d logs d;
    // popToViewController with index 1, screen a, then removes b and c, logged bottom-up, and the
    // final pop to root removes a.
    ZarvoNavController* nav = signedIn();
    // The bar's tint is compared by its RGB components.
    EXPECT_EQ(nav->navigationBar()->tintColor(), QColor(0x11, 0xCD, 0x6E));
    for (const char* name : {"a", "b", "c", "d"}) nav->pushViewController(new Screen(name, &told_), false);
    auto* foreign = new ForeignScreen(&told_);
    nav->pushViewController(foreign, false);

    nav->popViewControllerAnimated(false);  // the foreign screen is not told by pops
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(told_, std::vector<QString>{"d"});
    nav->popToViewController(nav->viewControllers()[1], false);
    EXPECT_EQ(told_, (std::vector<QString>{"d", "b", "c"}));  // in stack order
    nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(told_, (std::vector<QString>{"d", "b", "c", "a"}));
    EXPECT_EQ(stack(nav), QStringList{"root"});
}

TEST_F(ZarvoNavControllerTest, PopToRootThenPushTellsEveryoneButTheRootAndSetsTwoScreens) {
    ZarvoNavController* nav = signedIn();
    // With only the root on the stack nothing is removed, so nobody is told and the stack becomes
    // root, s.
    popToRootVCThenPush(nav, new Screen("s", &told_), false);
    EXPECT_EQ(stack(nav), (QStringList{"root", "s"}));
    EXPECT_TRUE(told_.empty());

    nav->pushViewController(new ForeignScreen(&told_), false);
    // Unlike the plain pops above, this path tells the foreign screen too: s and foreign go and t
    // takes their place. The stack is already root, t right after the call even though it is
    // animated; the half second lets the animation end.
    popToRootVCThenPush(nav, new Screen("t", &told_), true);
    EXPECT_EQ(told_, (std::vector<QString>{"s", "foreign"}));
    EXPECT_EQ(stack(nav), (QStringList{"root", "t"}));
    driver.advance(0.5);
    EXPECT_EQ(nav->topViewController()->objectName(), "t");
}

TEST_F(ZarvoNavControllerTest, PoppedScreensStopObservingAndTheirDelayedCallsAreCancelled) {
    ZarvoNavController* nav = signedIn();
    // The observer and the one-second delayed call are both registered with the screen as owner;
    // after the pop, posting ping and advancing two seconds must reach neither.
    auto* screen = new Screen("s", &told_);
    int heard = 0;
    bool fired = false;
    base::NotificationCenter::defaultCenter().addObserver("ping", [&](const base::Notification&) { ++heard; },
                                                          screen);
    toolkit::DelayedCalls::after(screen, 1, [&] { fired = true; });
    nav->pushViewController(screen, false);
    nav->popViewControllerAnimated(false);
    base::NotificationCenter::defaultCenter().post("ping");
    driver.advance(2);
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(fired);
}

TEST_F(ZarvoNavControllerTest, RotationFollowsTheTopScreen) {
    ZarvoNavController* nav = signedIn();
    // The root Screen keeps its default portrait mask, which the controller reports while the root
    // is on top.
    EXPECT_EQ(nav->supportedInterfaceOrientations(), ZarvoViewController::kMaskPortrait);
    auto* any = new Screen("any", &told_);
    any->mask = ZarvoViewController::kMaskAll;
    nav->pushViewController(any, false);
    EXPECT_EQ(nav->supportedInterfaceOrientations(), ZarvoViewController::kMaskAll);
}

TEST_F(ZarvoNavControllerTest, ShakeOpensTheUnreadListOnlyWhileSignedIn) {
    // A login screen as root: nothing.
    auto* loginNav = new ZarvoNavController(new Screen("agreement", &told_));
    // The window's root is a lone login screen, not loginNav, so a shake sent to loginNav must
    // leave its agreement screen alone.
    auto* login = new Screen("login", &told_);
    window_->setRootViewController(login);
    loginNav->motionEnded(ZarvoNavController::kMotionShake);
    EXPECT_EQ(stack(loginNav), QStringList{"agreement"});
    // loginNav was never installed in the window, so the test deletes it itself.
    delete loginNav;

    ZarvoNavController* nav = signedIn();
    // Only kMotionShake acts; a motion value of zero leaves the stack unchanged.
    nav->motionEnded(0);  // not a shake
    EXPECT_EQ(stack(nav), QStringList{"root"});
    // While setCancelMotion is on, even a shake is ignored; it is switched off again before the
    // next step.
    nav->setCancelMotion(true);
    nav->motionEnded(ZarvoNavController::kMotionShake);
    EXPECT_EQ(stack(nav), QStringList{"root"});
    nav->setCancelMotion(false);

    nav->pushViewController(new Screen("deep", &told_), false);
    nav->motionEnded(ZarvoNavController::kMotionShake);
    // The shake replaces deep: the stack holds two screens with the unread list on top.
    ASSERT_EQ(nav->viewControllers().size(), 2);
    EXPECT_TRUE(ContactsScreens::shared().isMessageHelperVC(nav->topViewController()));

    // Shaking again on the unread list reads everything and goes back to the tabs.
    nav->motionEnded(ZarvoNavController::kMotionShake);
    // The return to the tabs is animated; after half a second only root remains.
    driver.advance(0.5);
    EXPECT_EQ(stack(nav), QStringList{"root"});
}

}  // namespace
