/*
 * Stands in for image work without pixels: every picture it makes is a Picture record of size,
 * tag, scale and placed tiles. decode reads the pixel size from PNG, GIF or JPEG headers, or
 * parses a record that follows the record mark. jpegData writes such a record, so encoding a
 * Picture and decoding it gives back its size, tag, scale and tiles. compose and scaleToSize only
 * build new records that carry each source image's tag.
 */
#include "HeadlessGraphics.h"

#include "base/Value.h"

#include <cstdint>

using base::Value;

namespace {

constexpr const char* kRecordMark = "ZARVO-PICTURE ";

// Reads the given number of bytes, most significant first: 00 00 01 77 gives 375.
uint32_t bigEndian(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

// Width and height of PNG, GIF and JPEG bytes; {0, 0} for anything else.
std::pair<uint32_t, uint32_t> pixelSize(const std::string& b, std::string& tag) {
    // After the 8-byte PNG signature comes the header chunk, which holds the width at byte 16 and
    // the height at byte 20.
    if (b.size() > 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        tag = "png";
        return {bigEndian(b, 16, 4), bigEndian(b, 20, 4)};
    }
    if (b.size() > 10 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0)) {
        tag = "gif";
        auto le = [&](size_t at) {
            return static_cast<uint32_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
        };
        // GIF stores the logical screen width and height little-endian at bytes 6 and 8.
        return {le(6), le(8)};
    }
    if (b.size() > 4 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8) {
        tag = "jpeg";
        size_t at = 2;
        // Walks the JPEG segments: each starts with 0xFF and a marker, followed by a two-byte
        // length that counts itself. Start-of-frame markers hold the height at +5 and the width at
        // +7; any other segment is skipped.
        while (at + 9 < b.size()) {
            if (static_cast<unsigned char>(b[at]) != 0xFF) return {0, 0};
            const unsigned char marker = static_cast<unsigned char>(b[at + 1]);
            const uint32_t length = bigEndian(b, at + 2, 2);
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                return {bigEndian(b, at + 7, 2), bigEndian(b, at + 5, 2)};
            }
            at += 2 + length;
        }
    }
    return {0, 0};
}

}  // namespace

std::string HeadlessGraphics::tagOf(const ImImagePtr& image) {
    // A Picture gives its own tag, any other image gives "image", and null gives an empty tag.
    if (auto picture = std::dynamic_pointer_cast<const Picture>(image)) return picture->tag();
    return image ? "image" : "";
}

std::string HeadlessGraphics::pictureBytes(double width, double height, const std::string& tag) {
    return kRecordMark + Value{{"w", width}, {"h", height}, {"tag", tag}}.dump();
}

ImImagePtr HeadlessGraphics::decode(const std::string& bytes) const {
    if (bytes.rfind(kRecordMark, 0) == 0) {
        Value record = Value::parse(bytes.substr(std::string(kRecordMark).size()), nullptr, false);
        // Text after the mark that doesn't parse to an object yields null.
        if (!record.is_object()) return nullptr;
        std::vector<Picture::Placed> tiles;
        for (const auto& t : record.value("tiles", Value::array())) {
            tiles.push_back({{t.value("x", 0.0), t.value("y", 0.0), t.value("w", 0.0), t.value("h", 0.0)},
                             t.value("tag", std::string())});
        }
        return std::make_shared<Picture>(record.value("w", 0.0), record.value("h", 0.0),
                                         record.value("tag", std::string()), record.value("scale", 1.0),
                                         std::move(tiles));
    }
    std::string tag;
    const auto [w, h] = pixelSize(bytes, tag);
    // Unknown formats, or a zero width or height, yield null.
    if (w == 0 || h == 0) return nullptr;
    return std::make_shared<Picture>(w, h, tag);
}

ImImagePtr HeadlessGraphics::compose(double side, double scale, const std::vector<Tile>& tiles) const {
    std::vector<Picture::Placed> placed;
    for (const auto& tile : tiles) placed.push_back({tile.rect, tagOf(tile.image)});
    return std::make_shared<Picture>(side, side, "composed", scale, std::move(placed));
}

ImImagePtr HeadlessGraphics::scaleToSize(const ImImagePtr& image, double width, double height) const {
    if (!image) return nullptr;
    // The result takes the graphics' screen scale, not the source's.
    return std::make_shared<Picture>(width, height, tagOf(image), screenScale_);
}

std::optional<std::string> HeadlessGraphics::jpegData(const ImImagePtr& image, double quality) const {
    if (!image) return std::nullopt;
    Value record{{"w", image->width()}, {"h", image->height()}, {"tag", tagOf(image)}, {"quality", quality}};
    if (auto picture = std::dynamic_pointer_cast<const Picture>(image)) {
        record["scale"] = picture->scale();
        Value tiles = Value::array();
        for (const auto& t : picture->tiles()) {
            tiles.push_back({{"x", t.rect.x}, {"y", t.rect.y}, {"w", t.rect.width}, {"h", t.rect.height}, {"tag", t.tag}});
        }
        // The tiles key is written only when there are tiles, which matches decode's default of an
        // empty array.
        if (!tiles.empty()) record["tiles"] = tiles;
    }
    return kRecordMark + record.dump();
}
