/*
 * Checks the zlib wrapper: deflate and gzip output round-trips at several levels, gunzip also
 * accepts zlib data and concatenated gzip members, truncated, corrupted or trailing input is
 * refused, and output past a size cap is refused. zeroBomb makes highly compressed zero streams
 * without holding the zeros in memory. crc32 is checked against a known value and for chaining
 * over split input.
 */
#include "base/ZlibCodec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

using base::ZlibCodec;

namespace {

std::vector<std::string> samples() {
    std::mt19937 rng(7);
    std::string noise(300000, '\0');
    for (auto& c : noise) c = static_cast<char>(rng());
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "<message id='" + std::to_string(i) + "'/>";
    // Covers empty, one byte, a NUL byte, short repetitive text, 300000 pseudo-random bytes that
    // barely compress, and 20000 similar tags that compress well.
    return {"", "a", std::string(1, '\0'), "hello, hello, hello", noise, text};
}

// A zlib or gzip stream of `size` zero bytes, made without holding them.
std::string zeroBomb(size_t size, int windowBits) {
    z_stream zs{};
    // windowBits 15 gives a zlib wrapper and 31 a gzip wrapper.
    deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    static const std::string zeros(1 << 16, '\0');
    std::string out;
    char buffer[1 << 16];
    size_t left = size;
    int flush = Z_NO_FLUSH;
    // Each round hands deflate up to 64 KiB of zeros; 80 MiB takes 1280 rounds. A size of 0 goes
    // straight to Z_FINISH and yields an empty stream.
    do {
        const size_t n = std::min(left, zeros.size());
        // zlib's input pointer is non-const; deflate only reads through it.
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        zs.avail_in = static_cast<uInt>(n);
        left -= n;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // Keep draining while deflate fills the whole output buffer, since a full buffer may mean
        // more output is pending.
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof(buffer);
            deflate(&zs, flush);
            out.append(buffer, sizeof(buffer) - zs.avail_out);
        } while (zs.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&zs);
    return out;
}

}  // namespace

TEST(ZlibCodec, RoundTripsZlibAndGzip) {
    for (const auto& data : samples()) {
        for (int level : {0, 1, 6, 9}) {
            const std::string z = ZlibCodec::deflate(data, level);
            ASSERT_GE(z.size(), 2u);
            EXPECT_EQ(static_cast<unsigned char>(z[0]) & 0x0F, 8) << "zlib header, deflate method";
            EXPECT_EQ(ZlibCodec::inflate(z), data) << data.size() << " level " << level;

            const std::string g = ZlibCodec::gzip(data, level);
            // A gzip member has at least a 10-byte header and an 8-byte trailer.
            ASSERT_GE(g.size(), 18u);
            EXPECT_EQ(static_cast<unsigned char>(g[0]), 0x1f);
            EXPECT_EQ(static_cast<unsigned char>(g[1]), 0x8b);
            EXPECT_EQ(ZlibCodec::gunzip(g), data) << data.size() << " level " << level;
        }
    }
    const std::string text = samples().back();
    // The repetitive tag text must shrink below a fifth of its size.
    EXPECT_LT(ZlibCodec::deflate(text).size(), text.size() / 5);
}

TEST(ZlibCodec, GunzipAlsoReadsZlibAndConcatenatedMembers) {
    EXPECT_EQ(ZlibCodec::gunzip(ZlibCodec::deflate("zlib inside")), "zlib inside");
    // Two gzip members back to back inflate to their joined contents.
    EXPECT_EQ(ZlibCodec::gunzip(ZlibCodec::gzip("part one, ") + ZlibCodec::gzip("part two")),
              "part one, part two");
    // A plain zlib reader does not take gzip.
    EXPECT_EQ(ZlibCodec::inflate(ZlibCodec::gzip("gz")), std::nullopt);
}

TEST(ZlibCodec, RefusesBrokenStreams) {
    const std::string data = samples().back();
    const std::string z = ZlibCodec::deflate(data);
    const std::string g = ZlibCodec::gzip(data);
    std::string corrupt = g;
    corrupt[corrupt.size() - 6] ^= 0x55;  // the CRC no longer matches

    EXPECT_EQ(ZlibCodec::inflate(""), std::nullopt);
    EXPECT_EQ(ZlibCodec::gunzip(""), std::nullopt);
    // Half a stream and a stream missing only its last byte must both be refused rather than
    // returned partly.
    EXPECT_EQ(ZlibCodec::inflate(z.substr(0, z.size() / 2)), std::nullopt);
    EXPECT_EQ(ZlibCodec::inflate(z.substr(0, z.size() - 1)), std::nullopt);
    EXPECT_EQ(ZlibCodec::gunzip(g.substr(0, g.size() - 1)), std::nullopt);
    EXPECT_EQ(ZlibCodec::gunzip(corrupt), std::nullopt);
    // Bytes after a complete stream are refused, not ignored.
    EXPECT_EQ(ZlibCodec::inflate(z + "trailing"), std::nullopt);
    EXPECT_EQ(ZlibCodec::gunzip(g + "trailing"), std::nullopt);
    EXPECT_EQ(ZlibCodec::inflate("definitely not zlib"), std::nullopt);
}

TEST(ZlibCodec, CapsInflatedSize) {
    const std::string data(1000, 'q');
    // The cap is inclusive: exactly 1000 bytes pass at 1000 and are refused at 999. A cap of 0
    // still admits empty output.
    EXPECT_EQ(ZlibCodec::inflate(ZlibCodec::deflate(data), 1000), data);
    EXPECT_EQ(ZlibCodec::inflate(ZlibCodec::deflate(data), 999), std::nullopt);
    EXPECT_EQ(ZlibCodec::gunzip(ZlibCodec::gzip(data), 1000), data);
    EXPECT_EQ(ZlibCodec::gunzip(ZlibCodec::gzip(data), 999), std::nullopt);
    EXPECT_EQ(ZlibCodec::inflate(ZlibCodec::deflate(""), 0), "");

    // 80 MiB of zeros in well under 1 MiB: refused under the default cap.
    const size_t bombSize = 80u * 1024 * 1024;
    const std::string zlibBomb = zeroBomb(bombSize, 15);
    const std::string gzipBomb = zeroBomb(bombSize, 31);
    // 80 MiB of zeros deflates to under 1 MiB; the default cap refuses it, and passing the full
    // size as cap admits it.
    ASSERT_LT(zlibBomb.size(), 1024u * 1024);
    EXPECT_EQ(ZlibCodec::inflate(zlibBomb), std::nullopt);
    EXPECT_EQ(ZlibCodec::gunzip(gzipBomb), std::nullopt);
    auto allowed = ZlibCodec::inflate(zlibBomb, bombSize);
    ASSERT_TRUE(allowed.has_value());
    EXPECT_EQ(allowed->size(), bombSize);
}

TEST(ZlibCodec, Crc32MatchesTheCheckValue) {
    EXPECT_EQ(ZlibCodec::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(ZlibCodec::crc32(""), 0u);
    // Passing an earlier CRC as the second argument continues it, so the two parts give the same
    // value as the whole string.
    EXPECT_EQ(ZlibCodec::crc32("6789", ZlibCodec::crc32("12345")), 0xCBF43926u);
}
