#pragma once

// The application's idle timer: whether the screen may dim and lock while
// nobody touches it. The hold-to-talk panel turns it off while recording. A
// desktop's screen saver is the user's; the setting is recorded only.
class IdleTimer {
public:
    IdleTimer() = delete;
    static bool disabled();
    static void setDisabled(bool disabled);
};
