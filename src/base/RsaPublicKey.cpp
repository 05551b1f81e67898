/*
 * Wraps an OpenSSL key decoded from PEM for PKCS#1 v1.5 encryption. fromPem accepts only an RSA
 * key whose modulus exceeds 11 bytes and hands the key to Impl, whose destructor frees it. Each
 * encrypt call builds its own context.
 */
#include "base/RsaPublicKey.h"

#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace base {

struct RsaPublicKey::Impl {
    EVP_PKEY* key = nullptr;
    ~Impl() { EVP_PKEY_free(key); }
};

RsaPublicKey::RsaPublicKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RsaPublicKey::~RsaPublicKey() = default;

std::unique_ptr<RsaPublicKey> RsaPublicKey::fromPem(std::string_view pem) {
    if (pem.empty()) return nullptr;
    EVP_PKEY* key = nullptr;
    // No structure named: both SubjectPublicKeyInfo ("PUBLIC KEY") and
    // PKCS#1 ("RSA PUBLIC KEY") are accepted.
    OSSL_DECODER_CTX* decoder = OSSL_DECODER_CTX_new_for_pkey(
        &key, "PEM", nullptr, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
    if (!decoder) return nullptr;
    const auto* data = reinterpret_cast<const unsigned char*>(pem.data());
    size_t length = pem.size();
    const int ok = OSSL_DECODER_from_data(decoder, &data, &length);
    OSSL_DECODER_CTX_free(decoder);
    if (ok != 1 || !key) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    // Impl takes the key before the checks below, so a rejected key is freed when impl goes out of
    // scope on return.
    auto impl = std::make_unique<Impl>();
    impl->key = key;
    // PKCS#1 v1.5 padding takes 11 bytes, and maxPlainBytes subtracts them; a 256-byte key, for
    // example, leaves 245 bytes for data.
    if (!EVP_PKEY_is_a(key, "RSA") || EVP_PKEY_get_size(key) <= 11) return nullptr;
    return std::unique_ptr<RsaPublicKey>(new RsaPublicKey(std::move(impl)));
}

size_t RsaPublicKey::sizeBytes() const {
    return static_cast<size_t>(EVP_PKEY_get_size(impl_->key));
}

std::optional<std::string> RsaPublicKey::encrypt(std::string_view plain) const {
    if (plain.size() > maxPlainBytes()) return std::nullopt;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, impl_->key, nullptr);
    if (!ctx) return std::nullopt;
    std::optional<std::string> result;
    size_t outLength = 0;
    static const unsigned char kEmpty = 0;
    // An empty view may have a null data pointer, so a static byte is passed instead, with length
    // 0.
    const auto* in = plain.empty() ? &kEmpty : reinterpret_cast<const unsigned char*>(plain.data());
    if (EVP_PKEY_encrypt_init(ctx) == 1 &&
        EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
        EVP_PKEY_encrypt(ctx, nullptr, &outLength, in, plain.size()) == 1) {
        std::string out(outLength, '\0');
        if (EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &outLength, in,
                             plain.size()) == 1) {
            // Trims the buffer to the length the second call actually wrote.
            out.resize(outLength);
            result = std::move(out);
        }
    }
    EVP_PKEY_CTX_free(ctx);
    return result;
}

}  // namespace base
