#pragma once
#include <openssl/types.h>

#include <memory>
#include <optional>
#include <string>

// RSA public-key encryption with PKCS#1 v1.5 padding, for login
// credentials. Stateless; any thread.
class RSACoder {
public:
    using PublicKey = std::shared_ptr<EVP_PKEY>;

    // Encrypts the text (up to its first zero byte) as one block with the
    // first RSA public key of the PEM file. Empty when the file holds no key
    // or the text is longer than the key size in bytes minus 11.
    static std::string RSAYourText(const std::string& text, const std::string& publicKeyFile);
    // The public key of a DER-encoded X.509 certificate file, or nullptr.
    static PublicKey publicKey(const std::string& certificateFile);
    // Encrypts the text in pieces of (key size - 11) bytes, one block each,
    // joined in order. nullopt when a piece fails; empty text gives "".
    static std::optional<std::string> RSAEncrypotoText(const std::string& text, const PublicKey& key);
    // The same ciphertext as Base64 text without line breaks.
    static std::optional<std::string> RSAEncrypotoTheData(const std::string& text, const PublicKey& key);

    // Where the installation's credential key lives: "pub_key.pem" beside
    // the program unless set.
    static std::string defaultPublicKeyFile();
    static void setDefaultPublicKeyFile(const std::string& path);
};
