/*
 * Computes the grid for a group's tiled head image from the member count and screen scale; the
 * constructor fixes every value once, and tile only reads them.
 */
#include "im/model/GroupHeadImageLayout.h"

#include <cmath>

GroupHeadImageLayout::GroupHeadImageLayout(int64_t memberCount, double screenScale)
    : columns_(memberCount >= 9 ? 3 : 2),
      tileSide_(memberCount >= 9 ? 40 : 60),
      gap_(static_cast<int>(std::trunc(screenScale))),
      canvasSide_(120.0 + (columns_ - 1) * gap_) {}

GroupHeadImageLayout::Rect GroupHeadImageLayout::tile(int index) const {
    const double step = tileSide_ + gap_;
    // Tiles are placed row by row: with 3 columns and a gap of 2, the step is 42, so index 4 lands
    // at x = 42, y = 42.
    return {step * (index % columns_), step * (index / columns_), tileSide_, tileSide_};
}
