/*
 * Computes the file server's MD5 key of bytes or of a file through base::Digest; a path gives none
 * when it is empty or when the digest comes back empty.
 */
#include "im/file/FileMD5Hash.h"

#include "base/Digest.h"

std::string FileMD5HashCreateWithData(const char* bytes, size_t length) {
    return base::Digest::md5Hex(std::string_view(bytes, length));
}

std::optional<std::string> FileMD5HashCreateWithPath(const std::string& path, size_t chunkSize) {
    if (path.empty()) return std::nullopt;
    std::string key = base::Digest::md5HexOfFile(path, false, chunkSize == 0 ? 8192 : chunkSize);
    if (key.empty()) return std::nullopt;
    return key;
}
