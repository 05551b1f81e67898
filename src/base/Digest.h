#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Digests and MACs on OpenSSL. Results are raw bytes unless named Hex.
class Digest {
public:
    static std::string md5(std::string_view data);
    static std::string md5Hex(std::string_view data, bool upperCase = false);
    static std::string sha1(std::string_view data);
    static std::string sha256(std::string_view data);
    static std::string hmacSha256(std::string_view key, std::string_view data);
    static std::string hex(std::string_view bytes, bool upperCase = false);
    // Digest of a file's bytes, read `chunkSize` bytes at a time (never held
    // whole); "" when unreadable.
    static std::string md5HexOfFile(const std::string& path, bool upperCase = false,
                                    size_t chunkSize = 64 * 1024);
};

}  // namespace base
