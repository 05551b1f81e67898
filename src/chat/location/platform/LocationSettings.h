#pragma once
#include "store/DeploymentAddresses.h"

#include <string>

// The addresses and sources of the location screens, each one
// application-scope value of the settings store under its key (the
// addresses are DeploymentAddresses' settings). Empty
// means not set: no tile server (the map draws its coordinate grid), no
// geocoder (reverse geocoding fails with an error in the log), no NMEA log
// (positions come from the system's source, when one answers).
class LocationSettings {
public:
    LocationSettings() = delete;

    // "http://host/tiles/{z}/{x}/{y}.png": {z}, {x} and {y} are replaced.
    static constexpr const char* kTileUrlTemplateKey = DeploymentAddresses::kMapTiles;
    // Root of the reverse-geocoding service ("<root>/regeo?...").
    static constexpr const char* kGeocoderAddressKey = DeploymentAddresses::kGeocoder;
    // Path of an NMEA log replayed as the device's position.
    static constexpr const char* kNmeaLogKey = "ZarvoLocationNmeaLog";
    // Scheme and host of the outside web map's marker page of location
    // messages ("<host>/marker?location=...").
    static constexpr const char* kMarkerUrlHostKey = DeploymentAddresses::kMapMarkerHost;

    static std::string tileUrlTemplate();
    static std::string geocoderAddress();
    static std::string nmeaLog();
    static std::string mapMarkerUrlHost();
    // The marker page itself: the host followed by "/marker".
    static std::string markerPage();

    static void setString(const char* key, const std::string& value);
};
