#pragma once
#include <functional>

// Signing out, as the me tab (log out, clear cache) and the settings screen
// do it: on a background queue the device's push registration is switched
// off, the session is logged out (the database closed), the cache cleared
// when asked (the deployment's settings then written again) and the stored
// account forgotten when asked; the application
// no longer logs in again by itself; and only when all of that has ended
// does `then` run on the main queue (it shows a login screen). A login
// screen shown earlier could start a new login that the rest of the
// sequence would log out or wipe.
//
// One sequence at a time: a second start while one runs is ignored.
class LogoutSequence {
public:
    struct Steps {
        bool clearCache = false;
        bool forgetAccount = true;
    };

    LogoutSequence() = delete;

    // False when a sequence is running already (nothing is started).
    static bool start(Steps steps, std::function<void()> then);
    static bool isRunning();
    // The login screen for a signed-out application, as the window's root:
    // the password login while the navigation's debug switch is on, else
    // the web login with every stored web cookie removed first.
    static void showLoginScreen();
};
