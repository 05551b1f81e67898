#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Single DES in ECB mode (OpenSSL 3's legacy provider), key of 8 bytes
// (a shorter key is zero-padded, a longer one cut), PKCS#7 padding unless
// `padding` is false.
class DesCipher {
public:
    static std::optional<std::string> encrypt(std::string_view key, std::string_view data,
                                              bool padding = true);
    static std::optional<std::string> decrypt(std::string_view key, std::string_view data,
                                              bool padding = true);
};

}  // namespace base
