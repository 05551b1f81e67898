#pragma once
#include <QColor>
#include <QImage>
#include <QSizeF>

// Plain colour images and reduced or scaled copies. Sizes in points; an
// image's scale is its device pixel ratio, its pixel size its QImage size.
class UIImageUtility {
public:
    UIImageUtility() = delete;

    // 1 × 1 point of the colour, scale 1.
    static QImage imageFromColor(const QColor& color);

    // The copy sent in standard quality: an image whose longer side in pixels
    // exceeds twice the screen's longer side in points is drawn down to that
    // length at scale 1 (sides raised to whole pixels); a smaller image comes
    // back as it is.
    static QImage sdImage(const QImage& image);

    // The image fitted (aspect kept) and centred on a transparent canvas of
    // `size` points at the screen's scale; offsets cut to whole points.
    static QImage scaleToSize(const QImage& image, QSizeF size);
};
