#pragma once
#include <atomic>

namespace base {

// Network status stand-in. Linux hosts here are taken as reachable over
// Wi-Fi; tests set the status. Every change posts
// Reachability::kChangedNotification with userInfo {"status": n}.
class Reachability {
public:
    enum Status { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };
    static constexpr const char* kChangedNotification = "kNetworkReachabilityChangedNotification";

    static Reachability& shared();
    Status status() const { return status_.load(); }
    bool isReachable() const { return status() != NotReachable; }
    void setStatus(Status status);  // posts only on a change

private:
    std::atomic<Status> status_{ReachableViaWiFi};
};

}  // namespace base
