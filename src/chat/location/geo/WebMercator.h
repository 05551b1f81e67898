#pragma once
#include "chat/location/geo/LocationCoordinate2D.h"
#include "chat/location/geo/MapRect.h"

// The slippy map's projection: coordinates to map points and back, and the
// scale of a zoom level (at zoom z the world is 256 · 2^z screen points
// wide, cut into 2^z × 2^z tiles of 256 points).
class WebMercator {
public:
    WebMercator() = delete;

    static constexpr double kWorldSize = 268435456.0;  // 2^28
    static constexpr double kTileSize = 256.0;
    static constexpr double kMaxLatitude = 85.05112877980659;
    static constexpr double kMinZoom = 2;
    static constexpr double kMaxZoom = 19;

    static MapPoint mapPointForCoordinate(const LocationCoordinate2D& coordinate);
    static LocationCoordinate2D coordinateForMapPoint(const MapPoint& point);
    // Map points under one screen point at a zoom level, and back.
    static double mapPointsPerPoint(double zoom);
    static double zoomForMapPointsPerPoint(double mapPointsPerPoint);
    // Map points per metre on the ground at a latitude.
    static double mapPointsPerMeter(double latitude);
};
