#pragma once

// A point on the earth in degrees: latitude first, as the maps name it.
// Which datum it is in (GCJ-02 on the map, BD-09 on the wire) is the
// caller's to know; CoordinateConverter turns one into the other.
struct LocationCoordinate2D {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const LocationCoordinate2D& other) const {
        return latitude == other.latitude && longitude == other.longitude;
    }
    bool operator!=(const LocationCoordinate2D& other) const { return !(*this == other); }
};
