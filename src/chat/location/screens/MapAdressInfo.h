#pragma once
#include "chat/location/geo/LocationCoordinate2D.h"

#include <QImage>

#include <string>

// A place as the picker hands it on: where it is (GCJ-02), its address text
// and an optional icon.
struct MapAdressInfo {
    LocationCoordinate2D coordinate;
    std::string adress;
    QImage icon;
};
