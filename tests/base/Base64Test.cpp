/*
 * Checks Base64 against the published vectors, round trips of every byte value, tolerance of
 * whitespace and rejection of malformed text; decode gives std::nullopt for bad input.
 */
#include "base/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using base::Base64;

TEST(Base64, MatchesRfc4648Vectors) {
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64::encode(plain), encoded);
        EXPECT_EQ(Base64::decode(encoded), plain) << encoded;
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // Steps of 37 give lengths 0, 37, 74 up to 222, whose remainders mod 3 run through 0, 1 and 2,
    // so every padding form is exercised.
    for (size_t len = 0; len <= all.size(); len += 37) {
        const std::string part = all.substr(0, len);
        EXPECT_EQ(Base64::decode(Base64::encode(part)), part) << len;
    }
    // The bytes are chosen so the output uses '+' and '/', the two symbols beyond letters and
    // digits.
    EXPECT_EQ(Base64::encode(std::string("\xfb\xff", 2)), "+/8=");
}

TEST(Base64, SkipsWhiteSpace) {
    EXPECT_EQ(Base64::decode("Zm9v\r\nYmFy\n"), "foobar");
    // Whitespace may fall inside a group and even between padding signs.
    EXPECT_EQ(Base64::decode(" Zm 9v\tYg= =\n"), "foob");
    // Input that is only whitespace decodes to an empty string, not a failure.
    EXPECT_EQ(Base64::decode("  \n"), "");
}

TEST(Base64, RejectsBadInput) {
    const std::vector<std::string> bad = {
        "Zm9v!",      // outside the alphabet
        "Zm-v",       // URL-safe alphabet is not this one
        "Zm_v",
        "Zg=",        // short padding
        "Zg",         // missing padding
        "Zm9vY",      // dangling symbol
        "Z===",       // too much padding
        "====",
        "=Zg=",       // padding first
        "Zg==Zg==",   // data after padding
        "Zm9v=",      // padding after a full group
        "Zg===",
        std::string("Zm9v\0", 5),
    };
    for (const auto& text : bad) EXPECT_EQ(Base64::decode(text), std::nullopt) << text;
}
