/*
 * Parses integers out of stanza text leniently and formats UTC timestamps. intValue clamps the
 * 64-bit result of longLongValue into 32 bits, and lowercase lowercases ASCII byte by byte.
 */
#include "xmpp/stanzas/XmppStanzaValues.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <limits>

int64_t XmppStanzaValues::longLongValue(const std::optional<std::string>& text) {
    // A missing text reads as 0.
    if (!text) return 0;
    const std::string& s = *text;
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Saturate instead of overflowing.
    uint64_t value = 0;
    // For negatives the limit is 2^63, one past the int64 maximum, so INT64_MIN itself can be
    // read.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    // Parsing stops at the first non-digit, so "  -42abc" gives -42 and "abc" gives 0.
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        const uint64_t digit = uint64_t(s[i] - '0');
        // This tests value*10+digit > limit without overflowing. For example,
        // "9223372036854775808" reaches value 922337203685477580 with digit 8, and (limit-8)/10 is
        // 922337203685477579, so the result saturates to the maximum.
        if (value > (limit - digit) / 10) {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    // A magnitude equal to 2^63 cannot be negated as int64_t, so it maps directly to the minimum.
    if (negative) return value == limit ? std::numeric_limits<int64_t>::min() : -int64_t(value);
    return int64_t(value);
}

int32_t XmppStanzaValues::intValue(const std::optional<std::string>& text) {
    const int64_t v = longLongValue(text);
    // For example, "3000000000" clamps to 2147483647.
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

std::string XmppStanzaValues::dateDescription(double secondsSince1970) {
    // Flooring rounds negative fractions down, so -0.5 becomes -1 rather than 0.
    const std::time_t t = static_cast<std::time_t>(std::floor(secondsSince1970));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buf;
}

std::string XmppStanzaValues::lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
