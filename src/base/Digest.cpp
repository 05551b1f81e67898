/*
 * Computes one-shot MD5, SHA-1 and SHA-256 digests and HMAC-SHA256 through OpenSSL, plus lowercase
 * or uppercase hex text of any bytes. The in-memory digests share digestOf. The file digest
 * streams chunks through one EVP context, so the file is never loaded whole. Every failure comes
 * back as an empty string.
 */
#include "base/Digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <fstream>
#include <memory>
#include <vector>

namespace base {

namespace {

std::string digestOf(const EVP_MD* md, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // An empty string stands for failure, since a real digest is never empty.
    if (EVP_Digest(data.data(), data.size(), out, &len, md, nullptr) != 1) return {};
    return std::string(reinterpret_cast<const char*>(out), len);
}

}  // namespace

std::string Digest::md5(std::string_view data) {
    return digestOf(EVP_md5(), data);
}

std::string Digest::md5Hex(std::string_view data, bool upperCase) {
    return hex(md5(data), upperCase);
}

std::string Digest::sha1(std::string_view data) {
    return digestOf(EVP_sha1(), data);
}

std::string Digest::sha256(std::string_view data) {
    return digestOf(EVP_sha256(), data);
}

std::string Digest::hmacSha256(std::string_view key, std::string_view data) {
    // An empty key or data view may carry a null pointer; a one-byte dummy gives HMAC a valid
    // address while the length stays zero.
    static const unsigned char kEmpty = 0;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    const void* keyBytes = key.empty() ? static_cast<const void*>(&kEmpty) : key.data();
    const auto* dataBytes = data.empty() ? &kEmpty
                                         : reinterpret_cast<const unsigned char*>(data.data());
    if (!HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()), dataBytes, data.size(), out,
              &len)) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out), len);
}

std::string Digest::hex(std::string_view bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        // Each byte gives two digits, high nibble first: 0x3F becomes "3f" or "3F".
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

std::string Digest::md5HexOfFile(const std::string& path, bool upperCase, size_t chunkSize) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                 EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return {};
    // A chunk size of zero falls back to 64 KiB, so read always has room to fill.
    std::vector<char> buffer(chunkSize == 0 ? 64 * 1024 : chunkSize);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize n = in.gcount();
        if (n > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(n)) != 1) return {};
    }
    // The loop ends on end of file or on an error. Only bad() marks a read failure, because a
    // short final read sets both eof and fail.
    if (in.bad()) return {};
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), out, &len) != 1) return {};
    return hex(std::string_view(reinterpret_cast<const char*>(out), len), upperCase);
}

}  // namespace base
