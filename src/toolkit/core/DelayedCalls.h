#pragma once
#include "base/Clock.h"

#include <functional>
#include <string>

class QObject;

namespace toolkit {

// Delayed and repeating calls of the screens, on the project's clock and the
// main queue: a virtual clock in tests (advance() fires them), the system
// clock in the application (the main queue pump runs them on the GUI thread).
// Never QTimer. Each call is aimed at a target object: it is dropped when the
// target is destroyed, and cancelAll(target) cancels every pending call aimed
// at it (what a screen does when it is popped).
class DelayedCalls {
public:
    static base::TimerId after(QObject* target, double delay, std::function<void()> call,
                               const std::string& key = {});
    static base::TimerId every(QObject* target, double interval, std::function<void()> call,
                               const std::string& key = {});
    static void cancel(base::TimerId id);
    static void cancel(QObject* target, const std::string& key);
    static void cancelAll(QObject* target);
    static bool isPending(base::TimerId id);
    static double now();
};

}  // namespace toolkit
