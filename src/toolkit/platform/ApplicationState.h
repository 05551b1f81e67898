#pragma once
#include <functional>
#include <vector>

namespace toolkit {

// Whether the application is active (its window has the focus), with the
// changes a phone's application delegate hears: will resign active and did
// enter background when it loses the focus, will enter foreground and did
// become active when it gets it back. Follows Qt's application state once
// started; tests set it by hand.
class ApplicationState {
public:
    enum class Event { WillResignActive, DidEnterBackground, WillEnterForeground, DidBecomeActive };
    using Observer = std::function<void(Event)>;

    static void start();
    static bool isActive();
    static void setActive(bool active);
    static int addObserver(Observer observer);
    static void removeObserver(int id);
};

}  // namespace toolkit
