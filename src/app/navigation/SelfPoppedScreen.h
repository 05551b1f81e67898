#pragma once

// A screen that wants to hear when a navigation controller removes it from
// its stack (to stop observing, cancel its timers, let go of what it holds).
class SelfPoppedScreen {
public:
    virtual ~SelfPoppedScreen() = default;
    virtual void selfPopedViewController() = 0;
};
