/*
 * Turns byte counts into short display text and reads file sizes from disk.
 */
#include "input/pickers/FileSizeText.h"

#include <cstdio>
#include <filesystem>

std::string FileSizeText::CapacityTransformStrWithSize(int64_t size)
{
    static const char* const units[] = {"B", "KB", "MB", "G", "TB", "TB"};
    double value = double(size);
    int divisions = 0;
    // The test is strictly above 1000: 1000 stays "1000.00B", 1500 becomes "1.46KB". At most five
    // divisions keep the index inside the six-entry unit table.
    while (value > 1000 && divisions < 5) {
        value /= 1024;
        ++divisions;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%s", value, units[divisions]);
    return text;
}

double FileSizeText::getFileSize(const std::string& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Any filesystem error, not only a missing file, gives -1.
    return ec ? -1.0 : double(size);
}
