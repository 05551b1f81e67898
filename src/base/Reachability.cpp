/*
 * Holds the process-wide network status and posts its change notification, on the calling thread,
 * through the default center.
 */
#include "base/Reachability.h"

#include "base/NotificationCenter.h"

namespace base {

Reachability& Reachability::shared() {
    static auto* reachability = new Reachability();
    return *reachability;
}

void Reachability::setStatus(Status status) {
    // exchange returns the old status, so setting an equal value posts nothing.
    if (status_.exchange(status) == status) return;
    NotificationCenter::defaultCenter().post(kChangedNotification, nullptr,
                                             Value{{"status", static_cast<int>(status)}});
}

}  // namespace base
