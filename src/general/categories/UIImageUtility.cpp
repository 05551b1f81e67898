/*
 * Builds solid-colour images, reduced copies and fitted copies. `canvas` gives the transparent,
 * premultiplied target with whole-pixel sides.
 */
#include "general/categories/UIImageUtility.h"

#include "im/platform/QtImGraphics.h"
#include "toolkit/core/Screen.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A transparent canvas of `points` at `scale`, sides raised to whole pixels.
QImage canvas(QSizeF points, double scale)
{
    QImage image(static_cast<int>(std::ceil(points.width() * scale)),
                 static_cast<int>(std::ceil(points.height() * scale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    return image;
}

}  // namespace

QImage UIImageUtility::imageFromColor(const QColor& color)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QImage UIImageUtility::sdImage(const QImage& image)
{
    if (image.isNull()) {
        return image;
    }
    const QSizeF screen = toolkit::Screen::bounds().size();
    // Twice the screen's longer side in points over the image's longer side in pixels. With a
    // 800-point screen and a 2000-pixel image it is 0.8, so the copy is drawn 1600 pixels long.
    // Exactly 1 still redraws.
    const double ratio = 2 * std::max(screen.width(), screen.height()) / std::max(image.width(), image.height());
    if (ratio > 1) {
        return image;
    }
    const QSizeF drawn(image.width() * ratio, image.height() * ratio);
    // Scale 1 makes the canvas's point size equal its pixel size, so `drawn` is read in pixels.
    QImage reduced = canvas(drawn, 1);
    QPainter painter(&reduced);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), drawn), image);
    return reduced;
}

QImage UIImageUtility::scaleToSize(const QImage& image, QSizeF size)
{
    return QtImGraphics::fitted(image, size, toolkit::Screen::scale());
}
