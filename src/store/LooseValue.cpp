/*
 * Converts loosely typed reply values to numbers, flags and texts by testing the value's kind in a
 * fixed order; numeric texts go through a hand-written parser, and out-of-range numbers are
 * clamped instead of overflowing.
 */
#include "store/LooseValue.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace {

int64_t clampDouble(double d)
{
    if (std::isnan(d)) {
        return 0;
    }
    // This bound is 2^63, which a double holds exactly; casting a double at or beyond the int64
    // range would be undefined, so it is clamped first.
    if (d >= 9.2233720368547758e18) {
        return std::numeric_limits<int64_t>::max();
    }
    if (d <= -9.2233720368547758e18) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(d);
}

int64_t parseLeadingInteger(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as a negative number so that the minimum fits too.
    int64_t result = 0;
    const int64_t limit = std::numeric_limits<int64_t>::min();
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        int digit = text[i] - '0';
        // Stops before result * 10 - digit would pass the minimum, so a long positive text such as
        // "99999999999999999999" clamps to the maximum.
        if (result < (limit + digit) / 10) {
            return negative ? limit : std::numeric_limits<int64_t>::max();
        }
        result = result * 10 - digit;
    }
    if (negative) {
        return result;
    }
    // Negating the minimum would overflow, so "9223372036854775808" gives the maximum; parsing
    // stops at the first non-digit, so "12abc" gives 12 and "abc" gives 0.
    return result == limit ? std::numeric_limits<int64_t>::max() : -result;
}

}  // namespace

int64_t LooseValue::int64Value(const base::Value& value)
{
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    // Tested before is_number_integer so that an unsigned value above the int64 maximum is clamped
    // rather than read as int64.
    if (value.is_number_unsigned()) {
        uint64_t u = value.get<uint64_t>();
        return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                   ? std::numeric_limits<int64_t>::max()
                   : static_cast<int64_t>(u);
    }
    if (value.is_number_integer()) {
        return value.get<int64_t>();
    }
    if (value.is_number_float()) {
        return clampDouble(value.get<double>());
    }
    if (value.is_string()) {
        return parseLeadingInteger(value.get<std::string>());
    }
    return 0;
}

int32_t LooseValue::int32Value(const base::Value& value)
{
    int64_t v = int64Value(value);
    if (v > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (v < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(v);
}

bool LooseValue::boolValue(const base::Value& value)
{
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    // Floats are tested before the integer path, which would truncate 0.5 to 0 and give false.
    if (value.is_number_float()) {
        return value.get<double>() != 0.0;
    }
    if (value.is_number()) {
        return int64Value(value) != 0;
    }
    if (!value.is_string()) {
        return false;
    }
    const std::string& text = value.get_ref<const std::string&>();
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    // Leading zeros are skipped, so "-007" reads true through 7, while "0", "000" and "0.5" end on
    // no character or on '.' and give false.
    while (i < text.size() && text[i] == '0') {
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string LooseValue::textValue(const base::Value& value)
{
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_number()) {
        return value.dump();
    }
    return {};
}

const base::Value& LooseValue::member(const base::Value& value, const std::string& key)
{
    // A function-local static lets the returned reference stay valid after the call when the
    // member is absent.
    static const base::Value kNull;
    if (!value.is_object()) {
        return kNull;
    }
    auto it = value.find(key);
    return it == value.end() ? kNull : *it;
}
