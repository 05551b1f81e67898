/*
 * Converts a share position to and from a JSON object whose three numbers are written as text.
 * Non-finite values never leave as inf or nan and never come back in as them.
 */
#include "chat/location/geo/SharePosition.h"

#include "im/payloads/PayloadJson.h"

#include "base/Value.h"

#include <charconv>
#include <cmath>

std::string SharePosition::numberText(double value) {
    // Infinity and NaN are written as "0", since to_chars would otherwise spell them out.
    if (!std::isfinite(value)) return "0";
    char buffer[64];
    // to_chars with no format argument writes the shortest text that reads back to the same
    // double. It fits well within 64 bytes.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string SharePosition::toJson() const {
    base::Value object = base::Value::object();
    object["latitude"] = numberText(latitude);
    object["longitude"] = numberText(longitude);
    object["direction"] = numberText(direction);
    return PayloadJson::write(object);
}

SharePosition SharePosition::fromJson(const std::string& text) {
    const base::Value object = PayloadJson::parseObject(text);
    SharePosition position;
    position.latitude = PayloadJson::number(object, "latitude");
    position.longitude = PayloadJson::number(object, "longitude");
    position.direction = PayloadJson::number(object, "direction");
    // Non-finite values that were parsed are reset to 0, the same as values that are missing.
    if (!std::isfinite(position.latitude)) position.latitude = 0;
    if (!std::isfinite(position.longitude)) position.longitude = 0;
    if (!std::isfinite(position.direction)) position.direction = 0;
    return position;
}
