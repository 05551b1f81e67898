#pragma once

// Feeds the process's reachability (base::Reachability::shared(), which the
// network observer passes on as "kNotifyNetworkChange") from the desktop:
// Qt's network information when a back-end of it loads, else the kernel's
// route news (RouteEventMonitor). Started once by the launch sequence.
class PlatformReachability {
public:
    PlatformReachability() = delete;

    enum class Source { None, NetworkInformation, RouteEvents };

    // Starts watching (once; later calls do nothing) and reports the state
    // of now; the source that serves.
    static Source start();
    static Source source();

    // What one report of Qt's network information means here: 0 no way to
    // the Internet (disconnected, or only the local network), 1 reachable,
    // -1 unknown (the state is left as it was).
    static int statusFor(int qtReachability);
    // Sets the process's reachability from a status of statusFor.
    static void report(int status);
};
