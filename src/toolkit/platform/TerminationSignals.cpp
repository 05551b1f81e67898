/*
 * Turns SIGTERM, SIGINT and SIGHUP into an orderly quit of the Qt event loop. The signal handler
 * only writes the signal number as one byte into one end of a Unix socket pair. A QSocketNotifier
 * on the other end wakes the event loop, which reads and logs the byte and calls
 * QCoreApplication::quit. A shared flag makes a second signal end the process at once with status
 * 128 plus the signal number.
 */
#include "toolkit/platform/TerminationSignals.h"

#include "base/Logger.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace toolkit {

namespace {

// Index 1 is written by the handler and index 0 is read by the notifier. A value of -1 in index 0
// means nothing is set up yet, and it is also what makes later calls return early.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t quitting = 0;

// Only async-signal-safe calls: a byte into the pipe, or _exit on the second.
void onSignal(int number) {
    // For example, a second SIGINT (2) exits with status 130 without waiting for the event loop.
    if (quitting) _exit(128 + number);
    quitting = 1;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

void TerminationSignals::quitOnSignals() {
    auto* app = QCoreApplication::instance();
    // Without an application there is no event loop to wake, so the signals keep their default
    // action.
    if (!app || signalPipe[0] >= 0) return;
    // If socketpair fails, no handler is installed and each signal still ends the program through
    // its default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        BLOG(Warn, "no socket pair for the quit signals: they end the program at once");
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
        BLOG(Info, "signal " << static_cast<int>(byte) << ": the application quits");
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that the signal interrupts elsewhere resume instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(number, &action, nullptr);
}

}  // namespace toolkit
