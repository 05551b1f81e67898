#pragma once
#include <openssl/types.h>

#include <memory>
#include <optional>
#include <string>

// An RSA key pair made for a test: the public half written as PKCS#1 PEM
// (the credential key file) and as a self-signed DER certificate; the
// private half decrypts what was encrypted for it.
class TestRsaKeyPair {
public:
    explicit TestRsaKeyPair(int bits = 1024);

    // Writes "RSA PUBLIC KEY" PEM to `path`.
    void writePublicPem(const std::string& path) const;
    // Writes a self-signed X.509 certificate (DER) to `path`.
    void writeCertificateDer(const std::string& path) const;
    // PKCS#1 v1.5 decryption of one block; nullopt when it fails.
    std::optional<std::string> decrypt(const std::string& block) const;
    size_t sizeBytes() const;

private:
    std::shared_ptr<EVP_PKEY> key_;
};
