#pragma once
#include "chat/location/geo/LocationCoordinate2D.h"

// A part of the map: its centre and how many degrees of latitude and
// longitude it spans.
struct CoordinateRegion {
    LocationCoordinate2D center;
    double latitudeDelta = 0;
    double longitudeDelta = 0;

    // The region of `latitudeMeters` north to south and `longitudeMeters`
    // east to west around a point.
    static CoordinateRegion withDistance(const LocationCoordinate2D& center, double latitudeMeters,
                                         double longitudeMeters);
    // Metres on the ground between two points (great circle).
    static double distance(const LocationCoordinate2D& a, const LocationCoordinate2D& b);
};
