#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace base {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

// One multipart part: a form field (no file name) or a file (bytes in
// `data`, or read from `filePath` when data is empty).
struct HttpPart {
    std::string name;
    std::string data;
    std::string fileName;
    std::string filePath;
    std::string contentType;
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpFields headers;
    std::string body;          // raw body for POST/PUT
    std::vector<HttpPart> parts;  // multipart/form-data when not empty
    double timeout = 60;       // seconds, whole call
    double connectTimeout = 0; // seconds; 0: same as timeout
    // The largest reply body taken (bytes); a longer one, announced or
    // arriving, ends the call with the error "reply too large". 0: no limit.
    size_t maxBodyBytes = 0;
};

}  // namespace base
