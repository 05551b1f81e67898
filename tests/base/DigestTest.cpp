/*
 * Checks the digest helpers against published vectors. md5, sha1, sha256 and hmacSha256 return raw
 * bytes, hex renders bytes in lower or upper case, and md5Hex combines the two. md5HexOfFile
 * hashes a file's contents and gives an empty string when the path cannot be read as a file.
 */
#include "base/Digest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using base::Digest;

TEST(Digest, Md5MatchesTheRfc1321Suite) {
    const std::vector<std::pair<std::string, std::string>> suite = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, hex] : suite) {
        EXPECT_EQ(Digest::md5Hex(input), hex) << input;
        std::string upper = hex;
        // Builds the uppercase form expected when md5Hex is asked for upper case; the cast to
        // unsigned char keeps toupper defined for every byte.
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(Digest::md5Hex(input, true), upper) << input;
        // Raw MD5 is 16 bytes, which hex renders as the 32 characters compared.
        EXPECT_EQ(Digest::md5(input).size(), 16u);
        EXPECT_EQ(Digest::hex(Digest::md5(input)), hex);
    }
}

TEST(Digest, ShaFamilyMatchesPublishedVectors) {
    EXPECT_EQ(Digest::hex(Digest::sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Digest::hex(Digest::sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Digest::hex(Digest::sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Digest::hex(Digest::sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Digest, HmacSha256MatchesRfc4231) {
    struct Case {
        const char* label;
        std::string key;
        std::string data;
        std::string mac;
    };
    const std::vector<Case> cases = {
        {"case 1", std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"case 2", "Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"case 3", std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"case 6 (key longer than a block)", std::string(131, '\xaa'),
         "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    // Each MAC is 32 bytes, 64 hex characters; case 6 uses a 131-byte key, longer than SHA-256's
    // 64-byte block.
    for (const auto& c : cases) EXPECT_EQ(Digest::hex(Digest::hmacSha256(c.key, c.data)), c.mac) << c.label;
    // Empty key and data still give a MAC (of the right size).
    EXPECT_EQ(Digest::hex(Digest::hmacSha256("", "")),
              "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(Digest, HexCoversEveryByte) {
    // The bytes include 0x00 and 0xff and both digit-to-letter boundaries, so each nibble position
    // is tested on both sides.
    EXPECT_EQ(Digest::hex(std::string("\x00\x0f\xf0\xff\x5a", 5)), "000ff0ff5a");
    EXPECT_EQ(Digest::hex(std::string("\x00\x0f\xf0\xff\x5a", 5), true), "000FF0FF5A");
    EXPECT_EQ(Digest::hex(""), "");
}

TEST(Digest, Md5OfFile) {
    // The process id in the name keeps concurrent test runs from sharing one file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("digest-" + std::to_string(::getpid()) + ".bin");
    {
        std::ofstream out(path, std::ios::binary);
        // Larger than one read buffer, with zero bytes inside.
        std::string content;
        // i % 251 cycles through 0 to 250, so zero bytes recur every 251 bytes.
        for (int i = 0; i < 200000; ++i) content += static_cast<char>(i % 251);
        out << content;
        // Closed before hashing so every byte has been flushed to the file.
        out.close();
        EXPECT_EQ(Digest::md5HexOfFile(path.string()), Digest::md5Hex(content));
        EXPECT_EQ(Digest::md5HexOfFile(path.string(), true), Digest::md5Hex(content, true));
    }
    std::filesystem::remove(path);
    // Once the file is removed, hashing it gives an empty string rather than an error.
    EXPECT_EQ(Digest::md5HexOfFile(path.string()), "");
    // A directory cannot be read as a file and also gives an empty string.
    EXPECT_EQ(Digest::md5HexOfFile(std::filesystem::temp_directory_path().string()), "");
}
