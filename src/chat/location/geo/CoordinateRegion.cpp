/*
 * Converts between metres and degrees on a sphere with the equatorial radius: a region's spans
 * from ground distances, and the great-circle distance between two points.
 */
#include "chat/location/geo/CoordinateRegion.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kEarthRadius = 6378137.0;
constexpr double kDegree = 3.14159265358979323846 / 180.0;
}  // namespace

CoordinateRegion CoordinateRegion::withDistance(const LocationCoordinate2D& center, double latitudeMeters,
                                                double longitudeMeters) {
    // One degree of latitude is about 111,319.49 metres.
    const double metersPerDegree = kEarthRadius * kDegree;
    // The floor keeps the longitude span finite at the poles, where the cosine reaches 0.
    const double parallel = std::max(1e-9, std::cos(center.latitude * kDegree));
    CoordinateRegion region;
    region.center = center;
    region.latitudeDelta = latitudeMeters / metersPerDegree;
    // For example, 1000 metres at latitude 60° gives cos 0.5, so the longitude span is about
    // 0.01797° while the latitude span is about 0.00898°.
    region.longitudeDelta = longitudeMeters / (metersPerDegree * parallel);
    return region;
}

double CoordinateRegion::distance(const LocationCoordinate2D& a, const LocationCoordinate2D& b) {
    const double dLat = (b.latitude - a.latitude) * kDegree;
    const double dLon = (b.longitude - a.longitude) * kDegree;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(a.latitude * kDegree) * std::cos(b.latitude * kDegree) * std::sin(dLon / 2) *
                         std::sin(dLon / 2);
    // This is the haversine formula. Capping the square root at 1 keeps asin from returning NaN
    // when rounding pushes it just above 1.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}
