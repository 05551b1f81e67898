#pragma once
#include <string>

namespace base {

// Letter case of UTF-8 text by Unicode's rules (ICU, the root locale, so
// the result does not depend on the machine's language): "ÄLICE" and
// "Alice" both lower-case to what "älice" and "alice" are. Text that is not
// valid UTF-8 has only its ASCII letters lowered, every other byte kept.
class TextCase {
public:
    static std::string lowercase(const std::string& utf8);
};

}  // namespace base
