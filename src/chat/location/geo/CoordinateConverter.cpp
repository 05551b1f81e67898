/*
 * Shifts a point between GCJ-02 and BD-09 by rotating and scaling it in a polar form around the
 * origin, with small sine and cosine corrections, then adding or removing a fixed offset.
 */
#include "chat/location/geo/CoordinateConverter.h"

#include <cmath>

LocationCoordinate2D CoordinateConverter::getBaiduFromGaodeForLocationCoordinate(const LocationCoordinate2D& gcj) {
    const double x = gcj.longitude;
    const double y = gcj.latitude;
    const double z = std::sqrt(x * x + y * y) + 0.00002 * std::sin(y * kXPi);
    const double theta = std::atan2(y, x) + 0.000003 * std::cos(x * kXPi);
    // The result is built latitude first, so the sine term plus 0.006 is the latitude and the
    // cosine term plus 0.0065 is the longitude.
    return {z * std::sin(theta) + 0.006, z * std::cos(theta) + 0.0065};
}

LocationCoordinate2D CoordinateConverter::getGaodeFromBaiduForLocationCoordinate(const LocationCoordinate2D& bd) {
    // The offsets are removed before the polar step, reversing the order of the forward
    // conversion.
    const double x = bd.longitude - 0.0065;
    const double y = bd.latitude - 0.006;
    const double z = std::sqrt(x * x + y * y) - 0.00002 * std::sin(y * kXPi);
    const double theta = std::atan2(y, x) - 0.000003 * std::cos(x * kXPi);
    return {z * std::sin(theta), z * std::cos(theta)};
}
