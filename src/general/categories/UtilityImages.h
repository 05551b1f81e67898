#pragma once
#include "general/categories/ResizableImage.h"

#include <QImage>
#include <QSizeF>

#include <string>

// The image helpers of the class helpers (`Utility`): fitting, squaring and
// stretching. New images are at scale 1; sizes are in points.
class UtilityImages {
public:
    UtilityImages() = delete;

    // The image drawn, with low interpolation quality, at the size that
    // Utility::fitSize gives for it in `fitInSize`.
    static QImage image(const QImage& image, QSizeF fitInSize);

    // A `width` × `width` square: the image scaled so that its shorter side
    // fills the square (or unscaled when the square is larger than that
    // side), centred, what overflows cut off. Null for a null image.
    static QImage squareImage(const QImage& image, double width);

    // The named picture with the cap insets; null for an empty name or a
    // picture that does not exist.
    static ResizableImage adjustImageFillSize(const std::string& name, EdgeInsets capInsets);
};
