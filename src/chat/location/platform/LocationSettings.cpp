/*
 * Reads the location settings: the addresses come from DeploymentAddresses by their keys, and the
 * NMEA log path comes from the cache manager's application-scope store, where setString also
 * writes.
 */
#include "chat/location/platform/LocationSettings.h"

#include "store/ZarvoUserCacheManager.h"

namespace {

// A stored value that is not a string reads as empty, the same as not set.
std::string storedText(const char* key) {
    const base::Value v = ZarvoUserCacheManager::shareInstance().appObjectForKey(key);
    return v.is_string() ? v.get<std::string>() : std::string();
}

}  // namespace

std::string LocationSettings::tileUrlTemplate() { return DeploymentAddresses::value(kTileUrlTemplateKey); }
std::string LocationSettings::geocoderAddress() { return DeploymentAddresses::value(kGeocoderAddressKey); }
std::string LocationSettings::nmeaLog() { return storedText(kNmeaLogKey); }

std::string LocationSettings::mapMarkerUrlHost() {
    std::string host = DeploymentAddresses::value(kMarkerUrlHostKey);
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host;
}

std::string LocationSettings::markerPage() { return mapMarkerUrlHost() + "/marker"; }

void LocationSettings::setString(const char* key, const std::string& value) {
    auto& settings = ZarvoUserCacheManager::shareInstance();
    // An empty value removes the key instead of storing it, so reading it back gives empty either
    // way.
    if (value.empty()) {
        settings.removeAppObjectForKey(key);
    } else {
        settings.setAppObject(value, key);
    }
}
