#pragma once
#include "media/imaging/ColorMatrix.h"
#include "media/imaging/OrientedImage.h"

#include <QImage>
#include <QRectF>

// The pixel operations of the editor and of every photo path: the colour
// matrix filter, quarter turns, the orientation fix and the composition of a
// drawing layer over a photo. No state.
class ImageUtil {
public:
    // Every pixel through the matrix, on its premultiplied bytes, computed in
    // single precision, truncated and clamped; the result is opaque.
    static QImage imageWithImageWithColorMatrix(const QImage& image, const ColorMatrix& matrix);

    // Turn codes: 1 half a turn, 2 a quarter turn counter-clockwise, 3 a
    // quarter turn clockwise; any other code redraws the picture unchanged.
    static QImage imageRotation(const QImage& image, int rotation);

    // An upright copy; the same image (shared, not copied) when it is already
    // upright.
    static OrientedImage fixOrientation(const OrientedImage& image);
    // As fixOrientation; the second argument is not read.
    static OrientedImage fixOrientationRotation(const OrientedImage& image, int unused);

    // The background at its own size with the overlay drawn scaled into `rect`.
    static QImage addImageToImageSubRect(const QImage& overlay, const QImage& background, const QRectF& rect);
};
