#pragma once

namespace toolkit {

// The desktop ends a program with a signal (SIGTERM at log-out, SIGHUP when
// its terminal goes, SIGINT for Ctrl+C): each one asks the event loop to
// quit instead, so the application's will-terminate work runs first. A
// second signal while quitting ends the program at once.
class TerminationSignals {
public:
    // Once, with a QCoreApplication; later calls do nothing.
    static void quitOnSignals();
};

}  // namespace toolkit
