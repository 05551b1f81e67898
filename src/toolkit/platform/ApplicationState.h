#pragma once
#include <functional>
#include <vector>

class QWidget;

namespace toolkit {

// Whether the application is in the foreground, with the changes a phone's
// application delegate hears. On a desktop "background" is a minimised (or
// hidden) window: the application enters the background (will resign
// active, did enter background) when none of its windows is shown any more,
// and comes back (will enter foreground, did become active) when one shows
// again. A window that only loses the keyboard focus stays in the
// foreground: it is still seen, and still plays its sounds. Quitting (the
// last window closed, a quit request, SIGTERM, SIGINT or SIGHUP from the
// desktop) tells will terminate once before the event loop returns.
// Follows the application's windows once started; tests set it by hand.
class ApplicationState {
public:
    enum class Event { WillResignActive, DidEnterBackground, WillEnterForeground, DidBecomeActive, WillTerminate };
    using Observer = std::function<void(Event)>;

    // followWindows, and quitting on the desktop's signals.
    static void start();
    // From now on the shown windows decide the state, and quitting tells
    // will terminate (false: no longer; tests).
    static void followWindows(bool follow = true);
    static bool isActive();
    static void setActive(bool active);
    // Tells will terminate (once; later calls do nothing).
    static void terminate();
    static int addObserver(Observer observer);
    static void removeObserver(int id);
    // Whether a window counts as shown: visible and not minimised.
    static bool isShownWindow(const QWidget* window);
};

}  // namespace toolkit
