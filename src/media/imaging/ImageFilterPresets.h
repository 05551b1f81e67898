#pragma once
#include "media/imaging/ColorMatrix.h"

#include <optional>
#include <string>

// The editor's fourteen looks: look 0 is the unfiltered picture, looks 1 to 13
// apply a colour matrix. Constant data.
class ImageFilterPresets {
public:
    static constexpr int kCount = 14;
    // The title shown under the look's thumbnail ("原图", "LOMO", ...).
    static std::string title(int index);
    // The matrix of looks 1 to 13; nothing for look 0 and any other index.
    static std::optional<ColorMatrix> matrix(int index);
};
