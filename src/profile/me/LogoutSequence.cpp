/*
 * Runs the logout steps one sequence at a time, guarded by a process-wide atomic flag. start
 * claims the flag, queues the IM manager calls on the global queue, then hops to the main queue to
 * clear the flag and run the caller's continuation. showLoginScreen only swaps the window's root
 * view controller and does not touch the flag.
 */
#include "profile/me/LogoutSequence.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/login/LoginViewController.h"
#include "app/login/WebLoginVC.h"
#include "app/platform/DeploymentSettings.h"

#include "im/manager/KX_IMManager.h"
#include "store/KX_NavConfigManager.h"
#include "toolkit/screens/Window.h"

#include "base/GlobalQueue.h"
#include "base/Logger.h"
#include "base/MainQueue.h"

#include <atomic>

namespace {

// A function-local static, so the flag exists from its first use and start and isRunning read the
// same one.
std::atomic<bool>& running()
{
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace

bool LogoutSequence::isRunning() { return running().load(); }

bool LogoutSequence::start(Steps steps, std::function<void()> then)
{
    bool expected = false;
    // Sets the flag only if it was false; a concurrent second caller sees true in `expected` and
    // returns false without queuing any work.
    if (!running().compare_exchange_strong(expected, true)) {
        BLOG(Info, "a logout is running already");
        return false;
    }
    // Coming back to the foreground meanwhile must not log in again.
    if (VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current()) app->setNeedRelogin(false);
    base::GlobalQueue::shared()->async([steps, then = std::move(then)]() mutable {
        auto manager = KX_IMManager::sharedInstance();
        manager->sendNoPush();
        manager->quitLogin();
        if (steps.clearCache) {
            manager->clearcache();
            // The deployment's addresses and switches were in what was
            // cleared: the next login still goes to the same service.
            DeploymentSettings::applyAgain();
        }
        if (steps.forgetAccount) manager->clearLogginUser();
        // The flag is cleared on the main queue only after every step above has returned, so
        // isRunning stays true for the whole sequence.
        base::MainQueue::shared()->async([then = std::move(then)] {
            if (VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current()) app->setNeedRelogin(false);
            // Cleared before `then` runs, so the continuation may itself start another sequence.
            running().store(false);
            if (then) then();
        });
    });
    return true;
}

void LogoutSequence::showLoginScreen()
{
    VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current();
    if (!app || !app->window()) return;
    if (KX_NavConfigManager::sharedInstance().debug()) {
        auto* login = new LoginViewController;
        // No pending link is handed to the password screen.
        login->setLinkUrl(std::nullopt);
        app->window()->setRootViewController(login);
    } else {
        WebLoginVC::clearLoginCookie();
        app->window()->setRootViewController(new WebLoginVC);
    }
}
