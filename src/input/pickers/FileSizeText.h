#pragma once
#include <cstdint>
#include <string>

// Sizes of files as the screens show them.
class FileSizeText {
public:
    FileSizeText() = delete;

    // The byte count divided by 1024 while above 1000, at most five times:
    // "%.2fB", "%.2fKB", "%.2fMB", "%.2fG", "%.2fTB".
    static std::string CapacityTransformStrWithSize(int64_t size);
    // The file's size in bytes, -1 when there is no such file.
    static double getFileSize(const std::string& path);
};
