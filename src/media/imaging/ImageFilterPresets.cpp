/*
 * Holds the thirteen colour looks, each as three matrix rows, and expands a look into a full 4 x 5
 * ColorMatrix on request, with look 0 meaning the unfiltered picture. Look indices are shifted
 * down by one to index the table.
 */
#include "media/imaging/ImageFilterPresets.h"

namespace {

// One look: its title and its red, green and blue rows, each four factors and an offset as laid
// out in ColorMatrix.
struct FilterPreset {
    const char* title;
    float red[5];
    float green[5];
    float blue[5];
};

// Look 0 (the unfiltered picture) has no matrix and is not listed here.
constexpr FilterPreset kPresets[] = {
    {"LOMO", {1.7f, 0.1f, 0.1f, 0, -73.1f}, {0, 1.7f, 0.1f, 0, -73.1f}, {0, 0.1f, 1.6f, 0, -73.1f}},
    {"黑白", {0.8f, 1.6f, 0.2f, 0, -163.9f}, {0.8f, 1.6f, 0.2f, 0, -163.9f}, {0.8f, 1.6f, 0.2f, 0, -163.9f}},
    {"怀旧", {0.2f, 0.5f, 0.1f, 0, 40.8f}, {0.2f, 0.5f, 0.1f, 0, 40.8f}, {0.2f, 0.5f, 0.1f, 0, 40.8f}},
    {"哥特", {1.9f, -0.3f, -0.2f, 0, -87}, {-0.2f, 1.7f, -0.1f, 0, -87}, {-0.1f, -0.6f, 2, 0, -87}},
    {"锐化", {4.8f, -1, -0.1f, 0, -388.4f}, {-0.5f, 4.4f, -0.1f, 0, -388.4f}, {-0.5f, -1, 5.2f, 0, -388.4f}},
    {"淡雅", {0.6f, 0.3f, 0.1f, 0, 73.3f}, {0.2f, 0.7f, 0.1f, 0, 73.3f}, {0.2f, 0.3f, 0.4f, 0, 73.3f}},
    {"酒红", {1.2f, 0, 0, 0, 0}, {0, 0.9f, 0, 0, 0}, {0, 0, 0.8f, 0, 0}},
    {"清宁", {0.9f, 0, 0, 0, 0}, {0, 1.1f, 0, 0, 0}, {0, 0, 0.9f, 0, 0}},
    {"浪漫", {0.9f, 0, 0, 0, 63}, {0, 0.9f, 0, 0, 63}, {0, 0, 0.9f, 0, 63}},
    {"光晕", {0.9f, 0, 0, 0, 64.9f}, {0, 0.9f, 0, 0, 64.9f}, {0, 0, 0.9f, 0, 64.9f}},
    {"蓝调", {2.1f, -1.4f, 0.6f, 0, -31}, {-0.3f, 2, -0.3f, 0, -31}, {-1.1f, -0.2f, 2.6f, 0, -31}},
    {"梦幻", {0.8f, 0.3f, 0.1f, 0, 46.5f}, {0.1f, 0.9f, 0, 0, 46.5f}, {0.1f, 0.3f, 0.7f, 0, 46.5f}},
    {"夜色", {1, 0, 0, 0, -66.6f}, {0, 1.1f, 0, 0, -66.6f}, {0, 0, 1, 0, -66.6f}},
};

}  // namespace

std::string ImageFilterPresets::title(int index) {
    if (index == 0) return "原图";
    // Indices outside 0 to 13 give an empty title; look 3, for example, reads kPresets[2].
    if (index < 1 || index >= kCount) return {};
    return kPresets[index - 1].title;
}

std::optional<ColorMatrix> ImageFilterPresets::matrix(int index) {
    if (index < 1 || index >= kCount) return std::nullopt;
    const FilterPreset& preset = kPresets[index - 1];
    ColorMatrix m{};
    // Row r fills elements 5r to 5r + 4, so red lands in 0 to 4, green in 5 to 9 and blue in 10 to
    // 14.
    for (int i = 0; i < 5; ++i) {
        m[i] = preset.red[i];
        m[5 + i] = preset.green[i];
        m[10 + i] = preset.blue[i];
    }
    // Every alpha row keeps the alpha.
    m[15] = 0, m[16] = 0, m[17] = 0, m[18] = 1, m[19] = 0;
    return m;
}
