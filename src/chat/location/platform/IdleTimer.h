#pragma once

// The application's idle-timer flag: while it is set, the device should not
// lock or blank its screen (a screen that must stay visible sets it). A
// desktop offers no call for this to the program, so the flag is kept and
// read back, nothing more. Main thread.
class IdleTimer {
public:
    IdleTimer() = delete;
    static bool isIdleTimerDisabled();
    static void setIdleTimerDisabled(bool disabled);
};
