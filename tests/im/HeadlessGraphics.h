#pragma once
#include "im/platform/ImGraphics.h"

#include <string>
#include <vector>

// Pictures without a screen: a picture is only its size, a tag that names
// it and, for a composed one, its tiles. Picture bytes of the common formats
// are read for their size (the tag is "png", "jpeg" or "gif"); the "JPEG" it
// encodes is a text record of the picture, which decode() reads back, so a
// test can see what a stored picture was made of.
class HeadlessGraphics : public ImGraphics {
public:
    class Picture : public ImImage {
    public:
        struct Placed {
            ImApplication::Rect rect;
            std::string tag;
        };
        Picture(double width, double height, std::string tag, double scale = 1, std::vector<Placed> tiles = {})
            : width_(width), height_(height), scale_(scale), tag_(std::move(tag)), tiles_(std::move(tiles)) {}
        double width() const override { return width_; }
        double height() const override { return height_; }
        double scale() const { return scale_; }
        const std::string& tag() const { return tag_; }
        const std::vector<Placed>& tiles() const { return tiles_; }

    private:
        double width_, height_, scale_;
        std::string tag_;
        std::vector<Placed> tiles_;
    };

    explicit HeadlessGraphics(double screenWidth = 375, double screenScale = 2)
        : screenWidth_(screenWidth), screenScale_(screenScale) {}

    double screenWidth() const override { return screenWidth_; }
    double screenScale() const override { return screenScale_; }
    ImImagePtr decode(const std::string& bytes) const override;
    ImImagePtr compose(double side, double scale, const std::vector<Tile>& tiles) const override;
    ImImagePtr scaleToSize(const ImImagePtr& image, double width, double height) const override;
    std::optional<std::string> jpegData(const ImImagePtr& image, double quality) const override;

    // The bytes of a picture of that size and tag, as jpegData() writes them.
    static std::string pictureBytes(double width, double height, const std::string& tag);
    // The tag of any picture ("image" for pictures of other makers).
    static std::string tagOf(const ImImagePtr& image);

private:
    double screenWidth_;
    double screenScale_;
};
