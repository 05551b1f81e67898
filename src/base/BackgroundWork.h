#pragma once
#include <cstddef>

namespace base {

// The tasks queued on or running on background workers (the named serial
// queues and the global queue), counted process-wide. A program lets them
// finish before it ends: at exit the static objects and the libraries
// (OpenSSL, SQLite, the logger) are torn down under any task still running.
class BackgroundWork {
public:
    BackgroundWork() = delete;

    // Called by the queues: a task was queued; a queued task has run (and
    // what it captured is released).
    static void queued();
    static void finished();

    // Tasks queued or running now.
    static size_t pending();

    // Runs the main queue (a background task may wait for it) until no task
    // is queued or running, or `seconds` of real time pass. True when idle.
    static bool waitUntilIdle(double seconds);
};

}  // namespace base
