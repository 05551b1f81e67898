#pragma once
#include <memory>
#include <optional>
#include <string>

struct evp_pkey_st;

// The RSA key pair of the password login: made fresh by the stand-in (or a
// fixture), the public half written as a PEM public-key block for the
// client's bundle, the private half kept to decrypt the passwords that
// "get_power" receives.
class LoginKeyPair {
public:
    // The name of the key resource the client looks for by default.
    static constexpr const char* kDefaultResourceName = "pub_key_chat_release";

    explicit LoginKeyPair(int bits = 1024);
    ~LoginKeyPair();
    LoginKeyPair(const LoginKeyPair&) = delete;
    LoginKeyPair& operator=(const LoginKeyPair&) = delete;

    // "-----BEGIN PUBLIC KEY-----" (SubjectPublicKeyInfo).
    std::string publicPem() const;
    // Writes publicPem() to folder/name; false when it cannot.
    bool writePublicKey(const std::string& folder, const std::string& name = kDefaultResourceName) const;
    // PKCS#1 v1.5 decryption of one block; nothing when it fails.
    std::optional<std::string> decrypt(const std::string& block) const;
    // The same with any RSA private key.
    static std::optional<std::string> decrypt(evp_pkey_st* key, const std::string& block);
    size_t sizeBytes() const;

private:
    std::shared_ptr<evp_pkey_st> key_;
};
