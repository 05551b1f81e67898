#pragma once
#include "im/platform/ImGraphics.h"

#include <QImage>

// The IM manager's pictures drawn on Qt: decoding with the toolkit's codec,
// the group head image composed with QPainter at the screen's scale, images
// fitted with the shared image-fitting operation, JPEG through QImage. The
// screen's size and scale are the toolkit's Screen settings. Any thread.
class QtImGraphics : public ImGraphics {
public:
    // A QImage as the manager hands it around; its size in points is its
    // pixel size over its device pixel ratio.
    class Picture : public ImImage {
    public:
        explicit Picture(QImage image) : image_(std::move(image)) {}
        double width() const override { return image_.width() / image_.devicePixelRatio(); }
        double height() const override { return image_.height() / image_.devicePixelRatio(); }
        const QImage& image() const { return image_; }

    private:
        QImage image_;
    };

    // The QImage of a picture of any maker (null for one without pixels).
    static QImage imageOf(const ImImagePtr& image);
    // An opaque canvas of width x height points rendered at `scale`, filled
    // white, with each tile's picture drawn scaled into its rectangle.
    static ImImagePtr drawTiles(double width, double height, double scale, const std::vector<Tile>& tiles);

    double screenWidth() const override;
    double screenScale() const override;
    ImImagePtr decode(const std::string& bytes) const override;
    ImImagePtr compose(double side, double scale, const std::vector<Tile>& tiles) const override;
    ImImagePtr scaleToSize(const ImImagePtr& image, double width, double height) const override;
    std::optional<std::string> jpegData(const ImImagePtr& image, double quality) const override;
};
