#pragma once
#include "chat/location/geo/LocationCoordinate2D.h"

#include <string>

// A place of the geographic search: its name, its address (may be empty)
// and where it is (GCJ-02).
struct MapPOI {
    std::string name;
    std::string address;
    LocationCoordinate2D location;
};
