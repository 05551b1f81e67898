/*
 * Checks RsaPublicKey against keys made with OpenSSL. 1024- and 2048-bit RSA key pairs are
 * generated once for the suite. Their public halves are written as PEM in both
 * SubjectPublicKeyInfo and PKCS#1 form and fed to fromPem. Text from encrypt is then decrypted
 * with the private key under PKCS#1 v1.5 padding. The helpers return an empty string on failure,
 * so a broken step shows up as a mismatch. Empty, cut or non-RSA PEM must yield nullptr.
 */
#include "base/RsaPublicKey.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <map>
#include <string>

using base::RsaPublicKey;

namespace {

// Lets unique_ptr release generated keys with EVP_PKEY_free, so the suite map and the EC key free
// themselves.
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// Writes the public half in the given structure: "SubjectPublicKeyInfo"
// ("PUBLIC KEY") or "type-specific" (PKCS#1, "RSA PUBLIC KEY").
std::string publicPem(EVP_PKEY* key, const char* structure) {
    // Any failure, including a null encoder context, leaves pem empty; both free calls run on
    // every path.
    OSSL_ENCODER_CTX* enc =
        OSSL_ENCODER_CTX_new_for_pkey(key, EVP_PKEY_PUBLIC_KEY, "PEM", structure, nullptr);
    unsigned char* data = nullptr;
    size_t len = 0;
    std::string pem;
    if (enc && OSSL_ENCODER_to_data(enc, &data, &len) == 1) {
        pem.assign(reinterpret_cast<char*>(data), len);
    }
    OPENSSL_free(data);
    OSSL_ENCODER_CTX_free(enc);
    return pem;
}

// Asks for the output size first with a null buffer, then decrypts and shrinks out to the length
// actually written. A failed setup returns empty, and a failed second call returns a marker that
// no expected text equals.
std::string privateDecrypt(EVP_PKEY* key, const std::string& cipher) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    std::string out;
    size_t len = 0;
    if (EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
        EVP_PKEY_decrypt(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(cipher.data()),
                         cipher.size()) == 1) {
        out.resize(len);
        if (EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                             reinterpret_cast<const unsigned char*>(cipher.data()),
                             cipher.size()) == 1) {
            out.resize(len);
        } else {
            out = "<decrypt failed>";
        }
    }
    EVP_PKEY_CTX_free(ctx);
    return out;
}

class RsaPublicKeyTest : public ::testing::Test {
protected:
    // Key pairs are generated once and shared by every test of the suite; TearDownTestSuite frees
    // them.
    static void SetUpTestSuite() {
        for (size_t bits : {1024u, 2048u}) {
            keys()[bits] = KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", bits));
        }
    }
    static void TearDownTestSuite() { keys().clear(); }
    // The map is ordered by bit size, so keys().begin() is the 1024-bit pair.
    static std::map<size_t, KeyPtr>& keys() {
        static std::map<size_t, KeyPtr> k;
        return k;
    }
};

}  // namespace

TEST_F(RsaPublicKeyTest, EncryptsForThePrivateKeyFromEitherPemForm) {
    for (auto& [bits, key] : keys()) {
        ASSERT_NE(key, nullptr);
        for (const char* structure : {"SubjectPublicKeyInfo", "type-specific"}) {
            const std::string pem = publicPem(key.get(), structure);
            ASSERT_FALSE(pem.empty());
            const bool pkcs1 = std::string(structure) == "type-specific";
            EXPECT_NE(pem.find(pkcs1 ? "BEGIN RSA PUBLIC KEY" : "BEGIN PUBLIC KEY"), std::string::npos);

            auto publicKey = RsaPublicKey::fromPem(pem);
            ASSERT_NE(publicKey, nullptr) << bits << " " << structure;
            EXPECT_EQ(publicKey->sizeBytes(), bits / 8);
            // For 2048 bits this means 256 bytes of modulus and at most 256 - 11 = 245 bytes of
            // plain text, the 11 bytes going to PKCS#1 v1.5 padding.
            EXPECT_EQ(publicKey->maxPlainBytes(), bits / 8 - 11);

            const std::string secret = "{\n  \"p\" : \"pa\xC3\x9F\",\n  \"u\" : \"alice\"\n}";
            auto cipher = publicKey->encrypt(secret);
            ASSERT_TRUE(cipher.has_value());
            EXPECT_EQ(cipher->size(), bits / 8);
            EXPECT_EQ(privateDecrypt(key.get(), *cipher), secret);
            // PKCS#1 v1.5 padding is random: the same text encrypts differently.
            EXPECT_NE(publicKey->encrypt(secret), cipher);
        }
    }
}

TEST_F(RsaPublicKeyTest, TakesOneBlockAtMost) {
    for (auto& [bits, key] : keys()) {
        auto publicKey = RsaPublicKey::fromPem(publicPem(key.get(), "type-specific"));
        ASSERT_NE(publicKey, nullptr);
        // This is exactly the largest allowed text, 117 bytes for 1024 bits; one byte more must be
        // refused rather than split into blocks.
        const std::string full(bits / 8 - 11, 'x');
        auto cipher = publicKey->encrypt(full);
        ASSERT_TRUE(cipher.has_value()) << bits;
        EXPECT_EQ(privateDecrypt(key.get(), *cipher), full);
        EXPECT_EQ(publicKey->encrypt(full + "x"), std::nullopt) << bits;

        auto empty = publicKey->encrypt("");
        ASSERT_TRUE(empty.has_value());
        EXPECT_EQ(privateDecrypt(key.get(), *empty), "");
    }
}

TEST_F(RsaPublicKeyTest, RefusesWhatIsNotAnRsaPublicKey) {
    KeyPtr ec(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    ASSERT_NE(ec, nullptr);
    std::string pem = publicPem(keys().begin()->second.get(), "SubjectPublicKeyInfo");
    std::string damaged = pem;
    // Swaps the middle character between 'A' and 'B', so the PEM keeps its length and framing but
    // its content changes.
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
    std::string cut = pem.substr(0, pem.size() / 2);

    EXPECT_EQ(RsaPublicKey::fromPem(""), nullptr);
    EXPECT_EQ(RsaPublicKey::fromPem("not a key"), nullptr);
    EXPECT_EQ(RsaPublicKey::fromPem(cut), nullptr);
    EXPECT_EQ(RsaPublicKey::fromPem(publicPem(ec.get(), "SubjectPublicKeyInfo")), nullptr);
    // A flipped base64 character either breaks the DER or yields another key;
    // it must never crash.
    auto maybe = RsaPublicKey::fromPem(damaged);
    if (maybe) EXPECT_GT(maybe->sizeBytes(), 11u);
}
