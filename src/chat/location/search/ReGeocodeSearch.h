#pragma once
#include "chat/location/geo/LocationCoordinate2D.h"
#include "chat/location/search/MapPOI.h"

#include <string>
#include <vector>

// A reverse-geocoding request: a point (GCJ-02), a radius in metres for the
// places around it (0: the service's default) and whether the places are
// wanted ("extensions").
struct ReGeocodeSearchRequest {
    LocationCoordinate2D location;
    double radius = 0;
    bool requireExtension = true;
};

// Its answer: the point's formatted address, its province, city and
// district (each may be empty), and the places around it, nearest first.
struct ReGeocodeSearchResponse {
    std::string formattedAddress;
    std::string province;
    std::string city;
    std::string district;
    std::vector<MapPOI> pois;
};
