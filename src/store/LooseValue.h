#pragma once
#include "base/Value.h"

#include <cstdint>
#include <string>

// Reads numbers, flags and texts out of replies whose producers are lax about
// kinds: a number may come as a JSON number, a boolean or a numeric text, and
// anything absent or unreadable reads as 0, false or "".
class LooseValue {
public:
    // A number (truncated toward zero), a boolean (1 or 0) or a text with a
    // leading decimal integer; out-of-range values are clamped.
    static int64_t int64Value(const base::Value& value);
    static int32_t int32Value(const base::Value& value);
    // A non-zero number, true, or a text beginning (after blanks, a sign and
    // zeros) with Y, y, T, t or a digit 1 to 9.
    static bool boolValue(const base::Value& value);
    // A text as it is, a number in decimal, else "".
    static std::string textValue(const base::Value& value);
    // The member `key` of an object; null when `value` is no object or lacks it.
    static const base::Value& member(const base::Value& value, const std::string& key);
};
