#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// One-call zlib, raw deflate and gzip. Inflation stops with nullopt past
// `maxOutput` bytes.
class ZlibCodec {
public:
    static constexpr size_t kDefaultMaxOutput = 64 * 1024 * 1024;

    static std::string deflate(std::string_view data, int level = 9);  // zlib format
    static std::optional<std::string> inflate(std::string_view data,
                                              size_t maxOutput = kDefaultMaxOutput);
    static std::string gzip(std::string_view data, int level = 9);
    static std::optional<std::string> gunzip(std::string_view data,
                                             size_t maxOutput = kDefaultMaxOutput);
    static uint32_t crc32(std::string_view data, uint32_t seed = 0);
};

}  // namespace base
