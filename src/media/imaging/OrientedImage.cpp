/*
 * Tells which orientations swap width and height and gives the shown size: a 4000 x 3000 bitmap
 * tagged Right or LeftMirrored displays as 3000 x 4000.
 */
#include "media/imaging/OrientedImage.h"

bool OrientedImage::isQuarterTurn(ImageOrientation orientation) {
    switch (orientation) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        return true;
    default:
        return false;
    }
}

QSize OrientedImage::displayedSize() const {
    const QSize size = bitmap.size();
    return isQuarterTurn(orientation) ? size.transposed() : size;
}
