/*
 * Installs this MapServices implementation as the application's own. Its key setup hands the key
 * to the base class and then logs one line saying where tiles, places and positions come from.
 */
#include "chat/location/platform/ZarvoMapServices.h"

#include "chat/location/platform/LocationSettings.h"

#include "base/Logger.h"

#include <memory>

void ZarvoMapServices::install() { MapServices::install(std::make_unique<ZarvoMapServices>()); }

void ZarvoMapServices::configureApiKey(const std::string& key) {
    // The base class keeps the key; the log line below says only whether one was given, never its
    // text.
    MapServices::configureApiKey(key);
    const std::string tiles = LocationSettings::tileUrlTemplate();
    const std::string geocoder = LocationSettings::geocoderAddress();
    const std::string nmea = LocationSettings::nmeaLog();
    // An empty setting is logged as its fallback: an empty NMEA path, for example, logs "positions
    // from the system's source".
    BLOG(Info, "map services: " << (key.empty() ? "no key" : "key set") << "; tiles "
                                << (tiles.empty() ? std::string("drawn as a coordinate grid (no tile server set)") : tiles)
                                << "; geocoder " << (geocoder.empty() ? std::string("not set") : geocoder)
                                << "; positions from "
                                << (nmea.empty() ? std::string("the system's source") : "the NMEA log " + nmea));
}
