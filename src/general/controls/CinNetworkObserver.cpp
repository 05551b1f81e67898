#include "general/controls/CinNetworkObserver.h"

#include "base/MainQueue.h"
#include "base/Reachability.h"

CinNetworkObserver& CinNetworkObserver::Instance()
{
    // Made once, under the lock of a function-local static.
    static auto* observer = new CinNetworkObserver();
    return *observer;
}

CinNetworkObserver::CinNetworkObserver()
{
    // The Internet monitor is the process's reachability; its changes, and
    // those of any other monitor, arrive here on the main queue.
    base::Reachability::shared();
    token_ = base::NotificationCenter::defaultCenter().addObserver(
        base::Reachability::kChangedNotification,
        [this](const base::Notification& note) { onReachabilityChanged(note); }, this, base::MainQueue::shared());
}

CinNetworkObserver::~CinNetworkObserver()
{
    base::NotificationCenter::defaultCenter().removeObserver(token_);
}

void CinNetworkObserver::onReachabilityChanged(const base::Notification& note)
{
    int status = 0;
    if (note.userInfo.is_object()) {
        auto it = note.userInfo.find("status");
        if (it != note.userInfo.end() && it->is_number_integer()) {
            status = it->get<int>() == base::Reachability::NotReachable ? 0 : 1;
        }
    }
    base::NotificationCenter::defaultCenter().post(kNotifyNetworkChange, status);
}
