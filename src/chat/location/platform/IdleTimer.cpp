/*
 * Keeps the flag in a function-local static, false until set, shared by both static methods.
 */
#include "chat/location/platform/IdleTimer.h"

namespace {
bool& idleTimerFlag() {
    static bool disabled = false;
    return disabled;
}
}  // namespace

bool IdleTimer::isIdleTimerDisabled() { return idleTimerFlag(); }
void IdleTimer::setIdleTimerDisabled(bool disabled) { idleTimerFlag() = disabled; }
