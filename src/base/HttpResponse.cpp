/*
 * Looks up a reply header by name, case-insensitively, returning the first match or an empty
 * string.
 */
#include "base/HttpResponse.h"

#include <strings.h>

namespace base {

std::string HttpResponse::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && ::strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return {};
}

}  // namespace base
