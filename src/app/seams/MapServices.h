#pragma once
#include <string>

// The map and geographic search service of the location screens (a later
// subsystem) as the launch uses it: it is handed its access key.
class MapServices {
public:
    MapServices() = delete;
    static void setApiKey(const std::string& key);
    static std::string apiKey();
};
