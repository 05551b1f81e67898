#pragma once
#include "base/RsaPublicKey.h"

#include <memory>
#include <optional>
#include <string>

// The password of the HTTP password login: the MD5 text of the typed
// password, encrypted with the login service's RSA public key (PKCS#1 v1.5),
// in base64. The key is the bundle resource that the navigation
// configuration names ("pub_key_chat_release" by default), read on every
// call. Nothing of the password, its digest or its encryption is logged.
class RSAHelper {
public:
    RSAHelper() = delete;

    // The whole chain: md5, encryptByRsa with the configured key, then
    // URLEncodedString. Nothing when the key is missing or unreadable.
    static std::optional<std::string> RSAForPassword(const std::string& password);
    // The chain without the final escaping, for a form builder that escapes
    // every value itself.
    static std::optional<std::string> encryptedPassword(const std::string& password);
    // 32 lower-case hexadecimal digits of the MD5 of the UTF-8 bytes.
    static std::string md5(const std::string& text);
    // Base64 of the encryption; nothing when the resource is missing, no
    // public key or the encryption fails.
    static std::optional<std::string> encryptByRsa(const std::string& text, const std::string& publicKeyFileName);
    static std::unique_ptr<base::RsaPublicKey> rsaWithPublickeyFile(const std::string& path);
    // Percent-escapes everything but letters, digits and "-._~".
    static std::string URLEncodedString(const std::string& text);
};
