/*
 * Hashes the password with MD5, encrypts the hexadecimal digest with an RSA public key read from a
 * bundle resource, base64-encodes the cipher and, for RSAForPassword, percent-escapes the result.
 * Each step returns nothing on failure, and that nothing passes unchanged up the chain, so a
 * caller sees one empty optional whatever went wrong.
 */
#include "app/login/RSAHelper.h"

#include "app/platform/BundleResources.h"

#include "store/KX_NavConfigManager.h"

#include "base/Base64.h"
#include "base/Digest.h"
#include "base/HttpClient.h"

#include <QFile>

std::optional<std::string> RSAHelper::RSAForPassword(const std::string& password) {
    const auto encrypted = encryptedPassword(password);
    if (!encrypted) return std::nullopt;
    return URLEncodedString(*encrypted);
}

std::optional<std::string> RSAHelper::encryptedPassword(const std::string& password) {
    return encryptByRsa(md5(password), KX_NavConfigManager::sharedInstance().pubkey());
}

std::string RSAHelper::md5(const std::string& text) { return base::Digest::md5Hex(text); }

std::optional<std::string> RSAHelper::encryptByRsa(const std::string& text, const std::string& publicKeyFileName) {
    const auto path = BundleResources::pathForResource(publicKeyFileName);
    if (!path) return std::nullopt;
    const auto key = rsaWithPublickeyFile(*path);
    if (!key) return std::nullopt;
    // One byte per character: the low eight bits (the digest is ASCII).
    std::string bytes;
    bytes.reserve(text.size());
    for (unsigned char c : text) bytes.push_back(static_cast<char>(c));
    const auto cipher = key->encrypt(bytes);
    // An empty cipher counts as a failure, so the caller never receives an empty base64 string as
    // if it were a password.
    if (!cipher || cipher->empty()) return std::nullopt;
    return base::Base64::encode(*cipher);
}

std::unique_ptr<base::RsaPublicKey> RSAHelper::rsaWithPublickeyFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    // At most 64 KiB of the file is read; a longer file is cut there before the PEM is parsed.
    const QByteArray pem = file.read(64 * 1024);
    return base::RsaPublicKey::fromPem(std::string_view(pem.constData(), static_cast<size_t>(pem.size())));
}

std::string RSAHelper::URLEncodedString(const std::string& text) { return base::HttpClient::percentEncode(text); }
