/*
 * Fits, square-crops and wraps images. `blank` gives the transparent scale-1 canvas with sides
 * rounded up, and the image is drawn into it. The square crop draws the image larger than the
 * canvas and lets the canvas clip the overflow.
 */
#include "general/categories/UtilityImages.h"

#include "general/categories/UIImageBrom.h"
#include "store/Utility.h"

#include <QPainter>

#include <cmath>

namespace {

QImage blank(QSizeF size)
{
    QImage canvas(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())),
                  QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

float ceilFloat(double value)
{
    // The rounding is done in float, so the product is first cut to float precision.
    return std::ceil(static_cast<float>(value));
}

}  // namespace

QImage UtilityImages::image(const QImage& image, QSizeF fitInSize)
{
    if (image.isNull()) {
        return image;
    }
    const QSizeF natural = image.deviceIndependentSize();
    const Utility::Size fitted =
        Utility::fitSize({natural.width(), natural.height()}, {fitInSize.width(), fitInSize.height()});
    QImage drawn = blank(QSizeF(fitted.width, fitted.height));
    QPainter painter(&drawn);
    // Smoothing is turned off here, so scaling uses the faster, blockier drawing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(0, 0, fitted.width, fitted.height), image);
    return drawn;
}

QImage UtilityImages::squareImage(const QImage& image, double width)
{
    if (image.isNull()) {
        return image;
    }
    const QSizeF natural = image.deviceIndependentSize();
    const double w = natural.width();
    const double h = natural.height();
    const double s = width;
    QSizeF draw(w, h);
    // When the square is larger than the shorter side, neither branch applies and the image keeps
    // its natural size, centred, with transparent margins.
    if (w >= h && s <= h) {
        // Example: w 200, h 100, s 50 gives a draw size of 100 × 50. The x offset is
        // floor((50-100)/2) = -25, and the canvas clips the 25 points on each side.
        draw = QSizeF(ceilFloat(w * s / h), s);
    } else if (w <= h && s <= w) {
        draw = QSizeF(s, ceilFloat(h * s / w));
    }
    QImage square = blank(QSizeF(s, s));
    QPainter painter(&square);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(std::floor((s - draw.width()) / 2), std::floor((s - draw.height()) / 2)), draw),
                      image);
    return square;
}

ResizableImage UtilityImages::adjustImageFillSize(const std::string& name, EdgeInsets capInsets)
{
    QImage picture = UIImageBrom::imageWithName(name);
    // An unknown name gives a default-made, null resizable image rather than one around an empty
    // picture.
    if (picture.isNull()) {
        return ResizableImage();
    }
    return ResizableImage(std::move(picture), capInsets);
}
