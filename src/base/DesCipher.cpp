/*
 * Runs single-DES ECB encryption or decryption through OpenSSL's EVP interface. desEcb loads the
 * legacy and default providers into a private library context on first use and caches the fetched
 * cipher. Both public calls funnel into run, which shapes the key, sets padding and feeds the
 * whole input through one update and one final step.
 */
#include "base/DesCipher.h"

#include "base/Logger.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <climits>
#include <memory>

namespace base {

namespace {

// DES lives in OpenSSL 3's legacy provider. It is loaded into a library
// context of its own so the process-wide provider set stays untouched.
const EVP_CIPHER* desEcb() {
    // The function-local static makes the first caller do the loading once, even under concurrent
    // first calls. A failure is cached as null, so later calls fail at once without retrying.
    static const EVP_CIPHER* cipher = [] () -> const EVP_CIPHER* {
        OSSL_LIB_CTX* libctx = OSSL_LIB_CTX_new();
        if (!libctx) return nullptr;
        OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(libctx, "legacy");
        OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(libctx, "default");
        EVP_CIPHER* found =
            legacy && deflt ? EVP_CIPHER_fetch(libctx, "DES-ECB", "provider=legacy") : nullptr;
        if (!found) {
            BLOG(Error, "DES-ECB unavailable: OpenSSL legacy provider could not be loaded");
            if (legacy) OSSL_PROVIDER_unload(legacy);
            if (deflt) OSSL_PROVIDER_unload(deflt);
            OSSL_LIB_CTX_free(libctx);
        }
        // On success the context, its providers and the cipher live as long as
        // the process.
        return found;
    }();
    return cipher;
}

std::optional<std::string> run(std::string_view key, std::string_view data, bool padding,
                               bool encrypting) {
    const EVP_CIPHER* cipher = desEcb();
    // The bound keeps data.size() plus room for padding within the int that EVP_CipherUpdate takes
    // for its length.
    if (!cipher || data.size() > static_cast<size_t>(INT_MAX) - 16) return std::nullopt;
    // Without padding, ECB works on whole 8-byte blocks only, so 12 bytes of input fail here
    // rather than in the final step.
    if (!padding && data.size() % 8 != 0) return std::nullopt;

    unsigned char keyBytes[8] = {0};
    for (size_t i = 0; i < 8 && i < key.size(); ++i) keyBytes[i] = static_cast<unsigned char>(key[i]);

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                         EVP_CIPHER_CTX_free);
    if (!ctx ||
        EVP_CipherInit_ex2(ctx.get(), cipher, keyBytes, nullptr, encrypting ? 1 : 0, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // The 16 spare bytes exceed the one 8-byte block that PKCS#7 padding can add. For example, 10
    // bytes encrypt to 16, and the string is then cut to what was written.
    std::string out(data.size() + 16, '\0');
    int written = 0;
    int tail = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), outBytes, &written,
                         reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), outBytes + written, &tail) != 1) {
        return std::nullopt;
    }
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

}  // namespace

std::optional<std::string> DesCipher::encrypt(std::string_view key, std::string_view data,
                                              bool padding) {
    return run(key, data, padding, true);
}

std::optional<std::string> DesCipher::decrypt(std::string_view key, std::string_view data,
                                              bool padding) {
    return run(key, data, padding, false);
}

}  // namespace base
