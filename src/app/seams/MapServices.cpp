/*
 * Holds the map service's access key behind a mutex. The static setApiKey and apiKey reach
 * whichever service is currently installed in the seam slot.
 */
#include "app/seams/MapServices.h"

#include "app/seams/SeamSlot.h"

MapServices& MapServices::shared() { return seamSlot<MapServices>().get(); }

void MapServices::install(std::unique_ptr<MapServices> services) {
    // The key handed over before stays with the new service.
    const std::string key = apiKey();
    seamSlot<MapServices>().install(std::move(services));
    if (!key.empty()) setApiKey(key);
}

void MapServices::setApiKey(const std::string& key) { shared().configureApiKey(key); }
std::string MapServices::apiKey() { return shared().currentApiKey(); }

void MapServices::configureApiKey(const std::string& key) {
    std::lock_guard<std::mutex> guard(mutex_);
    key_ = key;
}

std::string MapServices::currentApiKey() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return key_;
}
