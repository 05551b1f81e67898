/*
 * Encrypts login credentials with an RSA public key and PKCS#1 v1.5 padding, in one of two ways.
 * One path reads a PEM file and encrypts a single block through base::RsaPublicKey. The other
 * takes the key from a DER certificate and encrypts block after block through OpenSSL's EVP
 * interface; RSAEncrypotoTheData wraps that output in Base64. readFile loads either kind of file
 * whole. The default key path is process-wide state behind one mutex: a path set through
 * setDefaultPublicKeyFile wins, otherwise the path is derived from the running executable.
 */
#include "xmpp/engine/RSACoder.h"

#include "base/Base64.h"
#include "base/RsaPublicKey.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

namespace {

// A function-local static is built on first use, so the mutex exists whenever any caller first
// reaches it, regardless of static initialization order.
std::mutex& settingsMutex() {
    static std::mutex m;
    return m;
}

std::string& keyFileSetting() {
    static std::string path;
    return path;
}

// Reads in binary mode so DER bytes come back unchanged; nullopt only when the file cannot be
// opened, while an empty file gives "".
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Uses the two-call EVP pattern: the first encrypt with a null output only reports the block size,
// and the second writes into a buffer of that size. The context is freed on every path because the
// result is kept aside until after EVP_PKEY_CTX_free.
std::optional<std::string> encryptBlock(EVP_PKEY* key, const unsigned char* data, size_t length) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    if (!ctx) return std::nullopt;
    std::optional<std::string> result;
    size_t outLength = 0;
    if (EVP_PKEY_encrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
        EVP_PKEY_encrypt(ctx, nullptr, &outLength, data, length) == 1) {
        std::string out(outLength, '\0');
        if (EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &outLength, data, length) == 1) {
            out.resize(outLength);
            result = std::move(out);
        }
    }
    EVP_PKEY_CTX_free(ctx);
    return result;
}

}  // namespace

std::string RSACoder::RSAYourText(const std::string& text, const std::string& publicKeyFile) {
    auto pem = readFile(publicKeyFile);
    if (!pem) return {};
    auto key = base::RsaPublicKey::fromPem(*pem);
    if (!key) return {};
    // Only the bytes before the first zero byte are encrypted; with no zero byte, find returns
    // npos and substr keeps the whole text.
    const std::string plain = text.substr(0, text.find('\0'));
    // Text too long for one block is refused with "" rather than split into several blocks.
    if (plain.size() > key->maxPlainBytes()) return {};
    return key->encrypt(plain).value_or(std::string());
}

RSACoder::PublicKey RSACoder::publicKey(const std::string& certificateFile) {
    auto der = readFile(certificateFile);
    if (!der || der->empty()) return nullptr;
    const auto* p = reinterpret_cast<const unsigned char*>(der->data());
    // d2i_X509 advances p past the parsed bytes. X509_get_pubkey hands back a key with its own
    // reference, so the certificate can be freed at once.
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der->size()));
    if (!cert) return nullptr;
    EVP_PKEY* key = X509_get_pubkey(cert);
    X509_free(cert);
    if (!key) return nullptr;
    // EVP_PKEY_free is the deleter, so the reference taken above is released when the last copy of
    // the shared_ptr goes.
    return PublicKey(key, EVP_PKEY_free);
}

std::optional<std::string> RSACoder::RSAEncrypotoText(const std::string& text, const PublicKey& key) {
    if (!key) return std::nullopt;
    const int size = EVP_PKEY_get_size(key.get());
    // PKCS#1 v1.5 padding takes 11 bytes of each block, so a key of 11 bytes or fewer leaves no
    // room for data.
    if (size <= 11) return std::nullopt;
    // Example: a 256-byte key gives pieces of 245 bytes. A 600-byte text splits into 245, 245 and
    // 110 bytes, giving three 256-byte blocks, 768 bytes in all.
    const size_t piece = static_cast<size_t>(size) - 11;
    std::string out;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    // Empty text never enters the loop and returns "". A failure in any block discards the blocks
    // already made.
    for (size_t offset = 0; offset < text.size(); offset += piece) {
        auto block = encryptBlock(key.get(), data + offset, std::min(piece, text.size() - offset));
        if (!block) return std::nullopt;
        out += *block;
    }
    return out;
}

std::optional<std::string> RSACoder::RSAEncrypotoTheData(const std::string& text, const PublicKey& key) {
    auto data = RSAEncrypotoText(text, key);
    if (!data) return std::nullopt;
    return base::Base64::encode(*data);
}

// The inner scope releases the lock before the filesystem call. If /proc/self/exe cannot be read,
// the bare file name is returned and resolves against the working directory.
std::string RSACoder::defaultPublicKeyFile() {
    {
        std::lock_guard<std::mutex> lock(settingsMutex());
        if (!keyFileSetting().empty()) return keyFileSetting();
    }
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "pub_key.pem";
    return (program.parent_path() / "pub_key.pem").string();
}

void RSACoder::setDefaultPublicKeyFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(settingsMutex());
    keyFileSetting() = path;
}
