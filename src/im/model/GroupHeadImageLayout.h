#pragma once
#include <cstdint>

// The tiled head image of a group: with s the screen scale truncated to a
// whole number (also the gap between tiles, in points), 0 to 8 members give
// 2 x 2 tiles of 60 points on a canvas of 120 + s, 9 or more give 3 x 3 tiles
// of 40 points on 120 + 2s. Tile i sits at x = (side + s) * (i mod columns),
// y = (side + s) * (i div columns).
class GroupHeadImageLayout {
public:
    struct Rect {
        double x, y, width, height;
        bool operator==(const Rect&) const = default;
    };

    GroupHeadImageLayout(int64_t memberCount, double screenScale);

    int tiles() const { return columns_ * columns_; }
    int columns() const { return columns_; }
    double tileSide() const { return tileSide_; }
    double canvasSide() const { return canvasSide_; }
    int gap() const { return gap_; }
    Rect tile(int index) const;

private:
    int columns_;
    double tileSide_;
    int gap_;
    double canvasSide_;
};
