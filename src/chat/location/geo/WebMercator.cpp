/*
 * Maps degrees onto a square of kWorldSize map points and back, and turns zoom levels into map
 * points per screen point and per ground metre. Both directions use the spherical Mercator
 * formulas.
 */
#include "chat/location/geo/WebMercator.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthCircumference = 40075016.68557849;
}  // namespace

MapPoint WebMercator::mapPointForCoordinate(const LocationCoordinate2D& coordinate) {
    // Latitude is clamped because log((1 + s) / (1 − s)) diverges at ±90°. As a result, ±85.0511°
    // map to the top and bottom edges.
    const double latitude = std::clamp(coordinate.latitude, -kMaxLatitude, kMaxLatitude);
    const double x = (coordinate.longitude + 180.0) / 360.0;
    const double s = std::sin(latitude * kPi / 180.0);
    const double y = 0.5 - std::log((1 + s) / (1 - s)) / (4 * kPi);
    // For example, (0, 0) lands at x = y = 0.5 · 2^28 = 134,217,728.
    return {x * kWorldSize, y * kWorldSize};
}

LocationCoordinate2D WebMercator::coordinateForMapPoint(const MapPoint& point) {
    const double x = point.x / kWorldSize;
    const double y = point.y / kWorldSize;
    const double longitude = x * 360.0 - 180.0;
    // Points are not clamped here, so a y outside the world square gives a latitude beyond
    // ±85.05°, approaching ±90°.
    const double latitude = 90.0 - 360.0 * std::atan(std::exp((y - 0.5) * 2 * kPi)) / kPi;
    return {latitude, longitude};
}

// At zoom 0 one screen point covers 2^28 / 256 = 1,048,576 map points. The figure halves with each
// zoom level and reaches 1 at zoom 20.
double WebMercator::mapPointsPerPoint(double zoom) { return kWorldSize / (kTileSize * std::pow(2.0, zoom)); }

double WebMercator::zoomForMapPointsPerPoint(double mapPointsPerPoint) {
    // The floor keeps log2 away from zero and negative values.
    return std::log2(kWorldSize / (kTileSize * std::max(mapPointsPerPoint, 1e-9)));
}

double WebMercator::mapPointsPerMeter(double latitude) {
    // At the equator this is about 6.70 map points per metre; at 60° it doubles to about 13.4.
    return kWorldSize / (kEarthCircumference * std::max(1e-9, std::cos(latitude * kPi / 180.0)));
}
