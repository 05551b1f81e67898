#pragma once
#include "im/platform/ImGraphics.h"

#include <QImage>
#include <QSizeF>

#include <functional>

// The IM manager's pictures, drawn with Qt GUI (QImage and QPainter, no
// widgets): decoding, the group head image composed at the screen's scale,
// pictures fitted into a size, JPEG. Any thread. The manager uses it unless
// it is given another; the application tells it the screen's size and scale
// (the toolkit's Screen settings), the phone's 375 points and scale 2 until
// then.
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

    QtImGraphics();
    QtImGraphics(std::function<double()> screenWidth, std::function<double()> screenScale);

    // The QImage of a picture of any maker (null for one without pixels).
    static QImage imageOf(const ImImagePtr& image);
    // An opaque canvas of width x height points rendered at `scale`, filled
    // white, with each tile's picture drawn scaled into its rectangle.
    static ImImagePtr drawTiles(double width, double height, double scale, const std::vector<Tile>& tiles);
    // The image-fitting operation: a transparent canvas of `size` points at
    // `scale` with the image drawn into it scaled by the smaller of the two
    // ratios and centred (a null image stays null).
    static QImage fitted(const QImage& image, QSizeF size, double scale);

    double screenWidth() const override;
    double screenScale() const override;
    ImImagePtr decode(const std::string& bytes) const override;
    ImImagePtr compose(double side, double scale, const std::vector<Tile>& tiles) const override;
    ImImagePtr scaleToSize(const ImImagePtr& image, double width, double height) const override;
    // JPEG has no transparency: what a picture leaves empty is white.
    std::optional<std::string> jpegData(const ImImagePtr& image, double quality) const override;

private:
    std::function<double()> screenWidth_;
    std::function<double()> screenScale_;
};
