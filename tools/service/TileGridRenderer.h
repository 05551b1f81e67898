#pragma once
#include <string>

// The stand-in's map tiles: 256 × 256 PNG pictures of a plain grid, drawn
// without any graphics library. Each tile shows its edges, lighter lines at
// its quarters, and in its corner its address (z/x/y) and the latitude and
// longitude of its north-west corner, so a person looking at the map sees
// where it is.
class TileGridRenderer {
public:
    TileGridRenderer() = delete;

    static constexpr int kSize = 256;

    // The tile's PNG bytes; empty for an address outside the world.
    static std::string tile(int z, int x, int y);
    // The north-west corner of a tile in degrees.
    static double tileLatitude(int z, int y);
    static double tileLongitude(int z, int x);
    // RGBA rows (width × height × 4 bytes) as PNG.
    static std::string encodePng(const std::string& rgba, int width, int height);
};
