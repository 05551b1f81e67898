/*
 * Checks the DES block cipher on 8-byte blocks: known answers with padding turned off, padding
 * that always adds bytes, how keys are fitted to 8 bytes, and refusal of cipher text that cannot
 * be decrypted. Digest::hex renders cipher bytes as uppercase hex for comparison with the vectors.
 */
#include "base/DesCipher.h"

#include "base/Digest.h"

#include <gtest/gtest.h>

#include <string>

using base::DesCipher;
using base::Digest;

namespace {

// Reads two hex digits at a time; an odd trailing digit is dropped, so "ABC" gives one byte.
std::string unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

}  // namespace

TEST(DesCipher, MatchesKnownAnswerVectors) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    };
    for (const auto& c : cases) {
        // With false, padding is off, so an 8-byte plain text yields exactly one cipher block.
        auto cipher = DesCipher::encrypt(unhex(c.key), unhex(c.plain), false);
        ASSERT_TRUE(cipher.has_value()) << c.key;
        EXPECT_EQ(Digest::hex(*cipher, true), c.cipher);
        EXPECT_EQ(DesCipher::decrypt(unhex(c.key), *cipher, false), unhex(c.plain));
    }
}

TEST(DesCipher, PadsToWholeBlocksAndRoundTrips) {
    const std::string key = "username";
    for (size_t len = 0; len <= 17; ++len) {
        std::string plain;
        for (size_t i = 0; i < len; ++i) plain += static_cast<char>('a' + i);
        auto cipher = DesCipher::encrypt(key, plain);
        ASSERT_TRUE(cipher.has_value()) << len;
        // Padding always adds bytes: 0 bytes gives 8, 7 gives 8, 8 gives 16 and 17 gives 24.
        EXPECT_EQ(cipher->size(), (len / 8 + 1) * 8) << len;
        EXPECT_EQ(DesCipher::decrypt(key, *cipher), plain) << len;
    }
    // The first block of a padded text is the bare ECB block.
    const std::string key1 = unhex("133457799BBCDFF1");
    auto padded = DesCipher::encrypt(key1, unhex("0123456789ABCDEF"));
    ASSERT_TRUE(padded.has_value());
    EXPECT_EQ(Digest::hex(padded->substr(0, 8), true), "85E813540F0AB405");
}

TEST(DesCipher, ShortKeysAreZeroFilledAndLongKeysCut) {
    const std::string data = "cached organisation list";
    // A three-byte key must behave exactly like the same bytes followed by five zero bytes.
    EXPECT_EQ(DesCipher::encrypt("bob", data), DesCipher::encrypt(std::string("bob\0\0\0\0\0", 8), data));
    EXPECT_EQ(DesCipher::encrypt("abcdefghEXTRA", data), DesCipher::encrypt("abcdefgh", data));
    // (The low bit of each key byte is DES parity and does not count.)
    EXPECT_NE(DesCipher::encrypt("abcdefgh", data), DesCipher::encrypt("abcdefgx", data));
    // An empty key is accepted and its output decrypts back to the data.
    EXPECT_EQ(DesCipher::decrypt("", *DesCipher::encrypt("", data)), data);
}

TEST(DesCipher, RefusesWhatCannotBeDecrypted) {
    const std::string key = "abcdefgh";
    auto cipher = DesCipher::encrypt(key, "some text");
    ASSERT_TRUE(cipher.has_value());
    // Not a whole number of blocks.
    EXPECT_EQ(DesCipher::decrypt(key, cipher->substr(0, cipher->size() - 1)), std::nullopt);
    // Without padding the input must be a whole number of blocks, so seven bytes fail.
    EXPECT_EQ(DesCipher::encrypt(key, "seven b", false), std::nullopt);
    // Empty cipher text is refused when padding is expected, because no block is there to carry
    // it.
    EXPECT_EQ(DesCipher::decrypt(key, "", true), std::nullopt);
    // Last block decrypted without its padding shows the padding bytes...
    auto raw = DesCipher::decrypt(key, *cipher, false);
    ASSERT_TRUE(raw.has_value());
    // Nine bytes of text leave seven to fill the second block, so seven bytes of value 7 are
    // added.
    EXPECT_EQ(*raw, std::string("some text") + std::string(7, '\x07'));
    // ...and a block whose plain text ends in a bad pad is refused.
    auto badPad = DesCipher::encrypt(key, std::string("12345678", 8) + "abcdefg\x09", false);
    ASSERT_TRUE(badPad.has_value());
    EXPECT_EQ(DesCipher::decrypt(key, *badPad), std::nullopt);
}
