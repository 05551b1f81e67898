#pragma once
#include "base/Value.h"

#include <optional>
#include <string>
#include <string_view>

// Property lists in their XML form (libplist), as the emoticon store keeps
// its pack list and pack records. Strings, booleans, numbers, data, arrays
// and dictionaries convert to and from base::Value; dates and other kinds
// are left out.
class PropertyList {
public:
    PropertyList() = delete;

    // Nothing for text that is no property list.
    static std::optional<base::Value> fromXml(std::string_view xml);
    static std::string toXml(const base::Value& value);

    // Nothing for a missing or unreadable file.
    static std::optional<base::Value> readFile(const std::string& path);
    // Written atomically; false when the write failed.
    static bool writeFile(const std::string& path, const base::Value& value);
};
