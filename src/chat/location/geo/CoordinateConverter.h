#pragma once
#include "chat/location/geo/LocationCoordinate2D.h"

// The two datums of the location screens: the maps work in GCJ-02, and
// every position that leaves the device (share stanzas, location messages)
// is BD-09. The pair is not an exact inverse: a round trip moves a point by
// a few centimetres. There is no conversion to or from WGS-84.
class CoordinateConverter {
public:
    CoordinateConverter() = delete;

    // xπ = π · 3000 / 180.
    static constexpr double kXPi = 52.35987755982988;

    // GCJ-02 to BD-09.
    static LocationCoordinate2D getBaiduFromGaodeForLocationCoordinate(const LocationCoordinate2D& gcj);
    // BD-09 to GCJ-02.
    static LocationCoordinate2D getGaodeFromBaiduForLocationCoordinate(const LocationCoordinate2D& bd);
};
