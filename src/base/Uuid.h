#pragma once
#include <string>

namespace base {

class Uuid {
public:
    // A random (version 4) UUID as "XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX",
    // upper-case hexadecimal.
    static std::string random();
    // Random bytes from the system's secure source.
    static std::string randomBytes(size_t count);
};

}  // namespace base
