/*
 * Draws a map tile as a flat-coloured 256 × 256 RGBA canvas and encodes it as a PNG by hand, with
 * zlib supplying only deflate and CRC-32. tile() fills the canvas, draws grid lines and writes
 * three labels through TileCanvas::text, which looks up each character in the built-in 5 × 7 font.
 * encodePng() then adds a filter byte to each row, compresses the rows into a single IDAT chunk,
 * and frames it with IHDR and IEND chunks through appendChunk.
 */
#include "service/TileGridRenderer.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <array>
#include <map>

namespace {

// A 5 × 7 font of the few characters the labels use; each row's bits from
// the left, the highest of five first.
const std::map<char, std::array<uint8_t, 7>>& tileFont() {
    // Built once, on the first call, and shared by every tile.
    static const std::map<char, std::array<uint8_t, 7>> font = {
        {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
        {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
        {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
        {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
        {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
        {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {' ', {0, 0, 0, 0, 0, 0, 0}},
        {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
        {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
        {'z', {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F}},
    };
    return font;
}

struct TileCanvas {
    // Starts all zero, so every pixel is transparent until fill() paints it.
    std::string rgba = std::string(static_cast<size_t>(TileGridRenderer::kSize * TileGridRenderer::kSize * 4), '\0');

    // Pixels outside the canvas are silently dropped, so text that runs past the right edge is
    // clipped instead of overflowing the buffer.
    void set(int x, int y, uint32_t rgb) {
        if (x < 0 || y < 0 || x >= TileGridRenderer::kSize || y >= TileGridRenderer::kSize) return;
        const size_t at = static_cast<size_t>((y * TileGridRenderer::kSize + x) * 4);
        rgba[at] = static_cast<char>((rgb >> 16) & 0xFF);
        rgba[at + 1] = static_cast<char>((rgb >> 8) & 0xFF);
        rgba[at + 2] = static_cast<char>(rgb & 0xFF);
        rgba[at + 3] = static_cast<char>(0xFF);
    }
    void fill(uint32_t rgb) {
        for (int y = 0; y < TileGridRenderer::kSize; ++y)
            for (int x = 0; x < TileGridRenderer::kSize; ++x) set(x, y, rgb);
    }
    // Each font pixel becomes a scale × scale square. The pen advances 6 × scale per character:
    // five columns plus one blank column.
    void text(int x, int y, const std::string& s, int scale, uint32_t rgb) {
        for (char c : s) {
            auto glyph = tileFont().find(c);
            if (glyph != tileFont().end()) {
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (glyph->second[static_cast<size_t>(row)] & (0x10 >> col))
                            for (int dy = 0; dy < scale; ++dy)
                                for (int dx = 0; dx < scale; ++dx) set(x + col * scale + dx, y + row * scale + dy, rgb);
            }
            // A character missing from the font still takes up its width, leaving a gap.
            x += 6 * scale;
        }
    }
};

// Writes a PNG chunk: the big-endian length of data only, then the four-byte type and the data,
// then a CRC-32 over the type and data together.
void appendChunk(std::string& png, const char* type, const std::string& data) {
    auto be32 = [&](uint32_t v) {
        png.push_back(static_cast<char>(v >> 24));
        png.push_back(static_cast<char>(v >> 16));
        png.push_back(static_cast<char>(v >> 8));
        png.push_back(static_cast<char>(v));
    };
    be32(static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// Prints the magnitude with a hemisphere letter, so -33.5 with one decimal as a latitude becomes
// "33.5S". Zero counts as N or E.
std::string degrees(double value, int decimals, bool latitude) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*f%c", decimals, std::fabs(value),
                  latitude ? (value >= 0 ? 'N' : 'S') : (value >= 0 ? 'E' : 'W'));
    return buffer;
}

}  // namespace

// Maps x linearly across 360 degrees. For example, z=1, x=1 gives 1/2 × 360 − 180 = 0.
double TileGridRenderer::tileLongitude(int z, int x) { return x / std::pow(2.0, z) * 360.0 - 180.0; }

// Inverse Web Mercator, atan(sinh(n)). For z=0, y=0, n is π and the result is about 85.05°N, the
// top edge of the map.
double TileGridRenderer::tileLatitude(int z, int y) {
    const double n = 3.14159265358979323846 - 2.0 * 3.14159265358979323846 * y / std::pow(2.0, z);
    return 180.0 / 3.14159265358979323846 * std::atan(0.5 * (std::exp(n) - std::exp(-n)));
}

// Every row is prefixed with filter byte 0, meaning "none". This is why raw holds (width × 4 + 1)
// × height bytes.
std::string TileGridRenderer::encodePng(const std::string& rgba, int width, int height) {
    std::string raw;
    raw.reserve(static_cast<size_t>((width * 4 + 1) * height));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');
        raw.append(rgba, static_cast<size_t>(y * width * 4), static_cast<size_t>(width * 4));
    }
    // Allocates the worst-case size, then shrinks to the length compress2 reports.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 6);
    packed.resize(size);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    for (uint32_t v : {static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) {
        header.push_back(static_cast<char>(v >> 24));
        header.push_back(static_cast<char>(v >> 16));
        header.push_back(static_cast<char>(v >> 8));
        header.push_back(static_cast<char>(v));
    }
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

std::string TileGridRenderer::tile(int z, int x, int y) {
    // At zoom z, valid x and y run from 0 to 2^z − 1. For example, z=2 allows 0..3.
    if (z < 0 || z > 22 || x < 0 || y < 0 || x >= (1 << z) || y >= (1 << z)) return {};
    TileCanvas canvas;
    canvas.fill(0xF4F1EA);
    const uint32_t edge = 0xC2B8A3;
    const uint32_t quarter = 0xE2DCCF;
    for (int i = 0; i < kSize; ++i) {
        // Quarter lines at 64, 128 and 192 in both directions.
        for (int q : {64, 128, 192}) {
            canvas.set(q, i, quarter);
            canvas.set(i, q, quarter);
        }
        // The edge lines are two pixels wide on the left and top only. Neighbouring tiles supply
        // the right and bottom edges.
        canvas.set(0, i, edge);
        canvas.set(1, i, edge);
        canvas.set(i, 0, edge);
        canvas.set(i, 1, edge);
    }
    // Deeper zooms show more decimals, since each tile spans fewer degrees.
    const int decimals = z >= 14 ? 4 : (z >= 8 ? 3 : 1);
    canvas.text(8, 8, "z" + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y), 1, 0x8A8172);
    // At scale 2 a line is 14 pixels tall, so this label covers rows 20–33 and the next one starts
    // at 38.
    canvas.text(8, 20, degrees(tileLatitude(z, y), decimals, true), 2, 0x8A8172);
    canvas.text(8, 38, degrees(tileLongitude(z, x), decimals, false), 2, 0x8A8172);
    return encodePng(canvas.rgba, kSize, kSize);
}
