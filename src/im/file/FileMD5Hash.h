#pragma once
#include <cstddef>
#include <optional>
#include <string>

// The file key of the file server: the MD5 digest of the content as 32
// lower-case hexadecimal digits.

// The key of bytes in memory, digested in one pass.
std::string FileMD5HashCreateWithData(const char* bytes, size_t length);
// The key of a file, read `chunkSize` bytes at a time (0: 8192), never held
// whole; none when the file cannot be opened or read.
std::optional<std::string> FileMD5HashCreateWithPath(const std::string& path, size_t chunkSize);
