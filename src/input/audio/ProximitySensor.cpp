/*
 * Keeps two flags under one mutex, monitoring and covered, and posts kProximityStateDidChange only
 * when reportState changes covered while monitoring is on. Switching monitoring off clears
 * covered, so proximityState stays false until a new report arrives after monitoring is turned
 * back on.
 */
#include "input/audio/ProximitySensor.h"

std::shared_ptr<ProximitySensor> ProximitySensor::shared()
{
    static auto sensor = std::make_shared<ProximitySensor>(false);
    return sensor;
}

ProximitySensor::ProximitySensor(bool hasSensor, base::NotificationCenter* center)
    : hasSensor_(hasSensor), center_(center ? center : &base::NotificationCenter::defaultCenter())
{
}

void ProximitySensor::setProximityMonitoringEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(mutex_);
    monitoring_ = enabled && hasSensor_;
    if (!monitoring_) covered_ = false;
}

bool ProximitySensor::isProximityMonitoringEnabled() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return monitoring_;
}

bool ProximitySensor::proximityState() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return monitoring_ && covered_;
}

void ProximitySensor::reportState(bool covered)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!monitoring_ || covered_ == covered) return;
        covered_ = covered;
    }
    // Posted after the lock is released, so an observer that reads proximityState during a
    // synchronous post does not block on the non-recursive mutex.
    center_->post(kProximityStateDidChange);
}
