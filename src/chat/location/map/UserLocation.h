#pragma once
#include "chat/location/geo/LocationCoordinate2D.h"

// The device's position as the map shows it (GCJ-02, the map's datum).
struct UserLocation {
    LocationCoordinate2D coordinate;
    bool hasFix = false;
    // True heading in degrees clockwise from north; negative when none known.
    double heading = -1;
    bool hasHeading() const { return heading >= 0; }
};
