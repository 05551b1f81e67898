#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One request as the stand-in service received it.
struct RecordedRequest {
    struct Part {
        std::string name;
        std::string fileName;
        std::string contentType;
        std::string data;       // the bytes, when they are few (kKeptPartBytes)
        long long size = 0;     // bytes received
        std::string md5;        // of all bytes, 32 lower-case hexadecimal digits
        std::string spoolPath;  // a larger part: its bytes in this file (while the service lives)
    };
    // Parts up to this size are kept in `data`; larger ones go to a file.
    static constexpr long long kKeptPartBytes = 4 << 20;
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    std::string method;
    std::string path;    // decoded, without the query
    std::string target;  // as sent: path and query, still percent-encoded
    std::string rawQuery;
    Pairs query;         // decoded, in the order sent
    Pairs headers;
    std::string body;
    Pairs form;          // fields of an application/x-www-form-urlencoded body
    std::vector<Part> parts;  // parts of a multipart/form-data body

    // First value of that name; nullopt when absent. Header names are
    // compared without regard to case.
    std::optional<std::string> queryValue(const std::string& name) const;
    std::optional<std::string> header(const std::string& name) const;
    std::optional<std::string> formValue(const std::string& name) const;
    const Part* part(const std::string& name) const;

    // "a=b&c=d" split and percent-decoded ("+" read as a blank).
    static Pairs parseQuery(const std::string& text);
    static std::string decode(const std::string& text);
};
