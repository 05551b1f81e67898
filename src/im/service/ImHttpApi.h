#pragma once
#include "base/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ImServiceContext;

// Small synchronous HTTP jobs of the screens and the manager, each on the
// caller's thread: uploads of an image or a voice recording that first ask
// the file server whether it holds the content (by its MD5) and return the
// short relative file URL, the head-image upload, the SMS-code login
// service, file keys and new ids; and a framed-reply decoder, a zlib
// inflater and a byte scrambler that nothing calls yet.
//
// The user name, remote key, version, file root and client come from a
// service context (ImServiceContext): the one set here while it lives, else
// the process's; without either a call returns nothing. Query values are
// percent-encoded.
class ImHttpApi {
public:
    ImHttpApi() = delete;

    // Held weakly: once `context` is gone the process's is used again.
    static void setContext(std::weak_ptr<const ImServiceContext> context);

    // --- existence tests (held: "ret" true and an address)
    static std::optional<std::string> checkFileKeyForFile(const std::string& fileKey, int64_t length,
                                                          const std::string& pathExtension);
    static std::optional<std::string> checkFileKey(const std::string& fileKey, int64_t length,
                                                   const std::string& pathExtension);
    static std::string getFileDataMD5WithPath(const std::string& bytes);
    static std::optional<std::string> getFileMD5WithPath(const std::string& path);

    // --- uploads (the short relative file URL, or nothing)
    static std::optional<std::string> updateLoadImage(const std::string& bytes, const std::string& fileKey,
                                                      int32_t msgType, const std::string& pathExtension);
    static std::optional<std::string> updateLoadFile(const std::string& bytes, const std::string& msgId,
                                                     int32_t msgType, const std::string& pathExtension);
    static std::optional<std::string> updateLoadVoiceFile_New(const std::string& bytes, const std::string& filePath,
                                                              const std::string& fileKey);
    static std::optional<std::string> updateLoadVoiceFile(const std::string& bytes, const std::string& filePath);
    // The reply text of the head-image upload (the stored image's address).
    static std::optional<std::string> updateMyPhoto(const std::string& bytes);

    // --- the SMS-code login service (the reply object, or null)
    static base::Value getVerifyCodeWithUserName(const std::string& userName);
    static base::Value getUserTokenWithUserName(const std::string& userName, const std::string& verifyCode);
    static base::Value checkUserToken(const std::string& token);
    // Does nothing; the block is never called.
    static void checkVersion(int64_t version, const std::function<void(base::Value)>& callback);

    // --- ids
    static std::string OriginalUUID();
    static std::string UUID();

    // --- framed replies, inflation, scrambling
    // The JSON object inside a framed reply (little-endian 32-bit header:
    // 0, two unused fields, the kind; then a plain or a deflated body), or
    // null.
    static base::Value deserializeAsDictionary(const std::string& bytes);
    // A zlib stream inflated into at most `expectedLength` bytes; nothing when
    // it does not end within them. Empty input comes back unchanged.
    static std::optional<std::string> uncompress(const std::string& bytes, size_t expectedLength);
    // Each byte XOR kScrambleMask plus the key byte (mod 256), behind the
    // CRC-32 of the result (big-endian), all as lower-case hexadecimal; empty
    // for an empty key.
    static std::string encrypt(const std::string& text, const std::string& key);
    static constexpr unsigned char kScrambleMask = 0x5A;
};
