/*
 * Holds one RSA key pair generated at construction, owned through a shared_ptr whose deleter is
 * EVP_PKEY_free. publicPem encodes the public half, and writePublicKey saves it to a file. decrypt
 * undoes PKCS#1 v1.5 encryption with the private half.
 */
#include "service/LoginKeyPair.h"

#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <fstream>
#include <stdexcept>

LoginKeyPair::LoginKeyPair(int bits) {
    // Throws on failure, so a constructed object always holds a key.
    EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned>(bits));
    if (!key) throw std::runtime_error("RSA key generation failed");
    key_.reset(key, EVP_PKEY_free);
}

LoginKeyPair::~LoginKeyPair() = default;

std::string LoginKeyPair::publicPem() const {
    OSSL_ENCODER_CTX* ctx = OSSL_ENCODER_CTX_new_for_pkey(key_.get(), EVP_PKEY_PUBLIC_KEY, "PEM",
                                                          "SubjectPublicKeyInfo", nullptr);
    unsigned char* data = nullptr;
    size_t length = 0;
    std::string pem;
    // Any encoder failure leaves the result empty, and writePublicKey treats empty as failure.
    if (ctx && OSSL_ENCODER_to_data(ctx, &data, &length) == 1) {
        pem.assign(reinterpret_cast<const char*>(data), length);
        OPENSSL_free(data);
    }
    OSSL_ENCODER_CTX_free(ctx);
    return pem;
}

bool LoginKeyPair::writePublicKey(const std::string& folder, const std::string& name) const {
    const std::string pem = publicPem();
    if (pem.empty()) return false;
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out << pem;
    // False when the file could not be opened or the write failed.
    return static_cast<bool>(out);
}

std::optional<std::string> LoginKeyPair::decrypt(const std::string& block) const {
    return decrypt(key_.get(), block);
}

std::optional<std::string> LoginKeyPair::decrypt(evp_pkey_st* key, const std::string& block) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    std::optional<std::string> result;
    size_t length = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(block.data());
    // Uses two calls: the first asks for the maximum output length, and the second decrypts and
    // shrinks the buffer to the real length. For example, a 1024-bit key reserves 128 bytes, and a
    // 32-character digest comes back as 32.
    if (ctx && EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
        EVP_PKEY_decrypt(ctx, nullptr, &length, in, block.size()) == 1) {
        std::string out(length, '\0');
        if (EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &length, in, block.size()) == 1) {
            out.resize(length);
            result = std::move(out);
        }
    }
    EVP_PKEY_CTX_free(ctx);
    return result;
}

// Modulus size in bytes: 128 for the default 1024 bits.
size_t LoginKeyPair::sizeBytes() const { return static_cast<size_t>(EVP_PKEY_get_size(key_.get())); }
