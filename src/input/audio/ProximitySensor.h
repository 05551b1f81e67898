#pragma once
#include "base/NotificationCenter.h"

#include <memory>
#include <mutex>

// The proximity sensor of a phone: whether something covers it (the phone is
// at the ear). Monitoring turns on only where there is a sensor; while it is
// on, every change of the state posts kProximityStateDidChange. A desktop
// has no sensor, so the shared sensor never monitors; a device driver (or a
// test) makes one with a sensor and reports the states it reads.
class ProximitySensor {
public:
    static constexpr const char* kProximityStateDidChange = "UIDeviceProximityStateDidChangeNotification";

    // The sensor of this machine: none.
    static std::shared_ptr<ProximitySensor> shared();

    explicit ProximitySensor(bool hasSensor, base::NotificationCenter* center = nullptr);

    bool hasSensor() const { return hasSensor_; }
    // Stays off without a sensor.
    void setProximityMonitoringEnabled(bool enabled);
    bool isProximityMonitoringEnabled() const;
    // True while covered; false when not monitoring.
    bool proximityState() const;

    // What the sensor reads now; posts the change on the calling thread while
    // monitoring.
    void reportState(bool covered);

private:
    const bool hasSensor_;
    base::NotificationCenter* center_;
    mutable std::mutex mutex_;
    bool monitoring_ = false;
    bool covered_ = false;
};
