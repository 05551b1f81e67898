#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace base {

class Base64 {
public:
    static std::string encode(std::string_view bytes);
    // nullopt on a character outside the alphabet or bad padding;
    // white space is skipped.
    static std::optional<std::string> decode(std::string_view text);
};

}  // namespace base
