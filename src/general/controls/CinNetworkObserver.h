#pragma once
#include "base/NotificationCenter.h"

// Watches whether the Internet can be reached and announces every change as
// "kNotifyNetworkChange" (object: 0 not reachable, 1 reachable), posted on
// the main queue. Changes of any reachability monitor of the process are
// passed on, each with that monitor's status.
class CinNetworkObserver {
public:
    static constexpr const char* kNotifyNetworkChange = "kNotifyNetworkChange";

    // The one observer; the first call creates it and starts the watching.
    static CinNetworkObserver& Instance();

    ~CinNetworkObserver();
    CinNetworkObserver(const CinNetworkObserver&) = delete;
    CinNetworkObserver& operator=(const CinNetworkObserver&) = delete;

    // A reachability change: posts the status it carries (0 when it carries
    // none that can be read).
    void onReachabilityChanged(const base::Notification& note);

private:
    CinNetworkObserver();

    base::NotificationCenter::Token token_ = 0;
};
