#pragma once
#include <string>
#include <utility>
#include <vector>

namespace base {

struct HttpResponse {
    long status = 0;  // 0 when no reply came
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string error;  // transport error (time-out, refused, cancelled), else empty
    bool timedOut = false;
    bool cancelled = false;

    // A 2xx reply that arrived whole. Anything else is a failure.
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
    // First header of that name, case-insensitive; "" when absent.
    std::string header(const std::string& name) const;
};

}  // namespace base
