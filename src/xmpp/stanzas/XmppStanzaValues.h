#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Reading numbers and dates out of stanza texts the way the service's clients
// always have: leading white space and a sign, then digits; anything else
// reads as 0.
class XmppStanzaValues {
public:
    static int32_t intValue(const std::optional<std::string>& text);
    static int64_t longLongValue(const std::optional<std::string>& text);
    // "yyyy-MM-dd HH:mm:ss +0000" in UTC: the text that stands in for a
    // missing message id.
    static std::string dateDescription(double secondsSince1970);
    static std::string lowercase(std::string text);
};
