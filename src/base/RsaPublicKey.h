#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// An RSA public key read from PEM ("BEGIN PUBLIC KEY" or "BEGIN RSA PUBLIC
// KEY"), for PKCS#1 v1.5 encryption.
class RsaPublicKey {
public:
    static std::unique_ptr<RsaPublicKey> fromPem(std::string_view pem);
    ~RsaPublicKey();

    size_t sizeBytes() const;                  // modulus length
    size_t maxPlainBytes() const { return sizeBytes() - 11; }
    // nullopt when the data is longer than maxPlainBytes() or OpenSSL fails.
    std::optional<std::string> encrypt(std::string_view plain) const;

private:
    struct Impl;
    explicit RsaPublicKey(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace base
