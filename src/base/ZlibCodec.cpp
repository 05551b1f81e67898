/*
 * Wraps zlib's streaming deflate and inflate into one-call functions for the zlib and gzip
 * formats, and adds a chunked CRC-32. Input is handed over in pieces of at most UINT_MAX bytes
 * because zlib's counters are uInt. The window-bits value picks the wrapper: 15 is zlib, +16 is
 * gzip, and +32 accepts either on input. Compression returns an empty string on failure.
 * Decompression returns nullopt on failure, on truncated or stray trailing input, or when the
 * output would pass the cap.
 */
#include "base/ZlibCodec.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace base {

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr int kZlibWindow = 15;
constexpr int kGzipWindow = 15 + 16;
constexpr int kAutoWindow = 15 + 32;  // zlib or gzip, told by the header

std::string compress(std::string_view data, int level, int windowBits) {
    level = std::clamp(level, 0, 9);
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out;
    // The buffer is sized from deflateBound so one pass usually fits. deflateBound takes a uLong,
    // so the size passed to it is capped at UINT_MAX.
    out.resize(deflateBound(&zs, static_cast<uLong>(std::min<size_t>(data.size(), UINT_MAX))) + 16);
    size_t pos = 0;
    size_t produced = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (zs.avail_in == 0 && pos < data.size()) {
            const size_t n = std::min<size_t>(data.size() - pos, UINT_MAX);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + pos));
            zs.avail_in = static_cast<uInt>(n);
            pos += n;
        }
        // The buffer grows only when full, to double plus 64 KiB; for example, 100 bytes becomes
        // 65,736.
        if (produced == out.size()) out.resize(out.size() * 2 + kChunk);
        const size_t room = std::min<size_t>(out.size() - produced, UINT_MAX);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = static_cast<uInt>(room);
        // Z_FINISH is asked for only once the last piece of input has been handed over. Until
        // deflate reports Z_STREAM_END, each round gets fresh output room.
        rc = ::deflate(&zs, pos == data.size() ? Z_FINISH : Z_NO_FLUSH);
        produced += room - zs.avail_out;
        // Z_BUF_ERROR only means no progress this round, so the loop retries. Any other error ends
        // with an empty result.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            deflateEnd(&zs);
            return {};
        }
    }
    deflateEnd(&zs);
    out.resize(produced);
    return out;
}

// Streams the input through inflate in chunks and gives up as soon as the
// output would pass maxOutput, so a small bomb never gets to allocate much.
// Concatenated gzip members are read one after the other; anything else
// after the end of the stream is refused.
std::optional<std::string> decompress(std::string_view data, size_t maxOutput, int windowBits) {
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK) return std::nullopt;
    std::string out;
    char buffer[kChunk];
    size_t pos = 0;
    bool ended = false;
    bool ok = true;
    while (ok) {
        if (zs.avail_in == 0 && pos < data.size()) {
            const size_t n = std::min<size_t>(data.size() - pos, UINT_MAX);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + pos));
            zs.avail_in = static_cast<uInt>(n);
            pos += n;
        }
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof(buffer);
        const int rc = ::inflate(&zs, Z_NO_FLUSH);
        const size_t got = sizeof(buffer) - zs.avail_out;
        // The check runs before appending, so out never passes maxOutput. The subtraction cannot
        // wrap because out.size() stays at or below maxOutput.
        if (got > maxOutput - out.size()) {
            ok = false;
            break;
        }
        out.append(buffer, got);
        if (rc == Z_STREAM_END) {
            const bool moreInput = zs.avail_in > 0 || pos < data.size();
            if (!moreInput) {
                ended = true;
                break;
            }
            if (windowBits == kZlibWindow) {
                ok = false;  // trailing bytes after a zlib stream
                break;
            }
            // Under the gzip or auto window, more bytes after a stream end start another member.
            // The inflate state is reset and the same output keeps growing.
            if (inflateReset(&zs) != Z_OK) ok = false;
            continue;
        }
        if (rc == Z_BUF_ERROR) {
            // No progress possible: the input ended before the stream did.
            if (zs.avail_in > 0 || pos >= data.size()) ok = false;
            continue;
        }
        if (rc != Z_OK) ok = false;
    }
    inflateEnd(&zs);
    // ended is set only when a stream end falls exactly at the end of the input, so empty or
    // truncated input gives nullopt.
    if (!ok || !ended) return std::nullopt;
    return out;
}

}  // namespace

std::string ZlibCodec::deflate(std::string_view data, int level) {
    return compress(data, level, kZlibWindow);
}

std::optional<std::string> ZlibCodec::inflate(std::string_view data, size_t maxOutput) {
    return decompress(data, maxOutput, kZlibWindow);
}

std::string ZlibCodec::gzip(std::string_view data, int level) {
    return compress(data, level, kGzipWindow);
}

std::optional<std::string> ZlibCodec::gunzip(std::string_view data, size_t maxOutput) {
    // The auto window makes gunzip accept a zlib stream as well as gzip, told apart by the header.
    return decompress(data, maxOutput, kAutoWindow);
}

uint32_t ZlibCodec::crc32(std::string_view data, uint32_t seed) {
    // Each piece continues from the previous value. Passing an earlier result as the seed
    // therefore continues a CRC across separate calls.
    uLong crc = seed;
    size_t pos = 0;
    while (pos < data.size()) {
        const size_t n = std::min<size_t>(data.size() - pos, UINT_MAX);
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(data.data() + pos), static_cast<uInt>(n));
        pos += n;
    }
    return static_cast<uint32_t>(crc);
}

}  // namespace base
