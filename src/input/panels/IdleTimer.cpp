/*
 * Holds the idle-timer setting in one atomic flag, readable and settable from any thread.
 */
#include "input/panels/IdleTimer.h"

#include <atomic>

namespace {
std::atomic<bool> idleTimerDisabled{false};
}

bool IdleTimer::disabled() { return idleTimerDisabled.load(); }

void IdleTimer::setDisabled(bool disabled) { idleTimerDisabled.store(disabled); }
