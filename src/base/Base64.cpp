/*
 * Encodes bytes to standard Base64 with '=' padding and decodes it back. encode packs each three
 * bytes into 24 bits and emits four 6-bit symbols. decode gathers symbols four at a time, skips
 * white space, and accepts padding only as the end of the final group.
 */
#include "base/Base64.h"

namespace base {

namespace {

constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a symbol to its 6-bit value in the alphabet's order; -1 marks any other character, which
// decode turns into failure.
int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::string Base64::encode(std::string_view bytes) {
    std::string out;
    // Every started group of three bytes becomes four symbols, so 4 bytes reserve (4+2)/3*4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    // One leftover byte yields two symbols and "==", and two leftover bytes yield three symbols
    // and "="; for example "M" encodes as "TQ==".
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64::decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned quad[4];
    size_t have = 0;     // symbols in the current group of four
    size_t padding = 0;  // '=' seen so far
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            // Padding only completes the last group, after at least two symbols.
            if (have + padding < 2) return std::nullopt;
            ++padding;
            // More '=' than the group has room for fails here; for example "TQ===" reaches have 2
            // plus padding 3, which is 5.
            if (have + padding > 4) return std::nullopt;
            continue;
        }
        if (padding > 0) return std::nullopt;  // data after padding
        const int v = valueOf(c);
        if (v < 0) return std::nullopt;
        quad[have++] = static_cast<unsigned>(v);
        if (have == 4) {
            const unsigned bits = (quad[0] << 18) | (quad[1] << 12) | (quad[2] << 6) | quad[3];
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            have = 0;
        }
    }
    // The last group must come to exactly four with its padding: "TQ==" passes, while "TQ" alone
    // fails as missing padding.
    if (padding > 0) {
        if (have + padding != 4) return std::nullopt;
    } else if (have != 0) {
        return std::nullopt;  // missing padding
    }
    // Two symbols carry one byte and three carry two; the leftover low bits of the last symbol are
    // dropped, not checked.
    if (have == 2) {
        const unsigned bits = (quad[0] << 18) | (quad[1] << 12);
        out += static_cast<char>((bits >> 16) & 0xFF);
    } else if (have == 3) {
        const unsigned bits = (quad[0] << 18) | (quad[1] << 12) | (quad[2] << 6);
        out += static_cast<char>((bits >> 16) & 0xFF);
        out += static_cast<char>((bits >> 8) & 0xFF);
    }
    return out;
}

}  // namespace base
