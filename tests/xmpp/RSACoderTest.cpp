/*
 * Tests RSACoder against one RSA key pair: the public half is written under a temporary home as a
 * PEM key file or a DER certificate, RSACoder encrypts with that file, and the private half
 * decrypts to check the plaintext. Results show a one-block limit of key size minus eleven bytes,
 * texts ending at their first zero byte, and empty data for missing or wrong-format key files.
 * Longer texts come back as a run of whole 128-byte blocks, Base64 output has no line breaks, and
 * the default key file can be replaced and restored.
 */
#include "xmpp/engine/RSACoder.h"

#include "TestRsaKeyPair.h"
#include "support/TempHome.h"

#include "base/Base64.h"

#include <gtest/gtest.h>

namespace {

class RSACoderTest : public ::testing::Test {
protected:
    // A function-local static, so the 1024-bit key is generated only once, on first use, and
    // shared by every test of the fixture.
    static TestRsaKeyPair& keys() {
        static TestRsaKeyPair pair(1024);
        return pair;
    }
    // Each test's files go under its own TempHome.
    std::string path(const std::string& name) const { return home_.path() + "/" + name; }

    TempHome home_;
};

TEST_F(RSACoderTest, OneBlockTakesAtMostKeyBytesMinusEleven) {
    const std::string pem = path("pub_key.pem");
    keys().writePublicPem(pem);
    // 1024 bits is 128 bytes; PKCS#1 v1.5 padding takes 11 of them, which leaves 117 bytes of
    // plaintext per block.
    ASSERT_EQ(keys().sizeBytes(), 128u);

    const std::string fits(117, 'x');
    const std::string cipher = RSACoder::RSAYourText(fits, pem);
    ASSERT_EQ(cipher.size(), 128u);
    EXPECT_EQ(keys().decrypt(cipher), fits);

    // At 118 bytes the text no longer fits one block, and RSAYourText gives an empty string rather
    // than a second block.
    EXPECT_EQ(RSACoder::RSAYourText(fits + "x", pem), "");
}

TEST_F(RSACoderTest, TextEndsAtItsFirstZeroByte) {
    const std::string pem = path("pub_key.pem");
    keys().writePublicPem(pem);
    // Built with an explicit length of 7, so the zero byte and "def" are really part of the input.
    const std::string cipher = RSACoder::RSAYourText(std::string("abc\0def", 7), pem);
    EXPECT_EQ(keys().decrypt(cipher), "abc");
}

TEST_F(RSACoderTest, MissingOrUnusableKeyFileGivesEmptyData) {
    EXPECT_EQ(RSACoder::RSAYourText("secret", path("absent.pem")), "");
    const std::string der = path("cert.der");
    keys().writeCertificateDer(der);
    // RSAYourText reads the PEM form, so the DER certificate gives the same empty result as a
    // missing file.
    EXPECT_EQ(RSACoder::RSAYourText("secret", der), "");
}

TEST_F(RSACoderTest, CertificateKeyEncryptsInPiecesOfOneBlockEach) {
    const std::string der = path("cert.der");
    keys().writeCertificateDer(der);
    auto key = RSACoder::publicKey(der);
    ASSERT_TRUE(key);

    struct Case {
        size_t length;
        size_t blocks;
    };
    // Pieces are 117 bytes each: 234 is 117+117 and gives 2 blocks, while 235 needs a third block
    // for the last byte (3×128 = 384 bytes); 0 gives an empty value that still has_value.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{117, 1}, Case{234, 2}, Case{235, 3}}) {
        std::string text;
        for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        auto cipher = RSACoder::RSAEncrypotoText(text, key);
        ASSERT_TRUE(cipher.has_value()) << c.length;
        ASSERT_EQ(cipher->size(), c.blocks * 128) << c.length;
        std::string plain;
        // Each 128-byte block is decrypted on its own; value_or("?") turns a failed block into a
        // mismatch instead of an exception.
        for (size_t b = 0; b < c.blocks; ++b) plain += keys().decrypt(cipher->substr(b * 128, 128)).value_or("?");
        EXPECT_EQ(plain, text) << c.length;
    }

    auto text = RSACoder::RSAEncrypotoTheData("hello", key);
    ASSERT_TRUE(text.has_value());
    // RSAEncrypotoTheData returns the ciphertext as Base64 on a single line.
    EXPECT_EQ(text->find('\n'), std::string::npos);
    EXPECT_EQ(keys().decrypt(base::Base64::decode(*text).value_or("")), "hello");
}

TEST_F(RSACoderTest, NoCertificateNoKey) {
    EXPECT_FALSE(RSACoder::publicKey(path("absent.der")));
    const std::string pem = path("pub_key.pem");
    keys().writePublicPem(pem);
    // publicKey accepts only a DER certificate.
    EXPECT_FALSE(RSACoder::publicKey(pem));  // PEM, not a DER certificate
    EXPECT_FALSE(RSACoder::RSAEncrypotoText("x", nullptr).has_value());
}

TEST_F(RSACoderTest, KeyFileIsASettingThatDefaultsBesideTheProgram) {
    const std::string original = RSACoder::defaultPublicKeyFile();
    EXPECT_NE(original.find("pub_key.pem"), std::string::npos);
    RSACoder::setDefaultPublicKeyFile(path("other.pem"));
    EXPECT_EQ(RSACoder::defaultPublicKeyFile(), path("other.pem"));
    // Setting an empty path brings back the default that names pub_key.pem.
    RSACoder::setDefaultPublicKeyFile("");
    EXPECT_EQ(RSACoder::defaultPublicKeyFile(), original);
}

}  // namespace
