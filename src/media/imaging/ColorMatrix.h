#pragma once
#include <array>

// A 4 x 5 colour matrix, row-major: rows give the new red, green, blue and
// alpha; in each row four factors of the pixel's red, green, blue and alpha
// bytes and an offset in byte units.
using ColorMatrix = std::array<float, 20>;
