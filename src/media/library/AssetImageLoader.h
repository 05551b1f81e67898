#pragma once
#include "media/imaging/OrientedImage.h"
#include "media/library/ImageContentMode.h"

#include <QImage>
#include <QSize>

#include <string>

// Reads the pictures of library files: a picture's bitmap decoded at the
// size it is asked for (JPEGs scaled while they decode) and turned upright
// by its EXIF orientation; a video's first frame. Any thread.
class AssetImageLoader {
public:
    // The picture at a size that fills (or fits) `target` pixels; a fill is
    // cut to `target`. An empty target gives the full size.
    static QImage loadImage(const std::string& path, const QSize& target, ImageContentMode mode);
    // The whole picture, upright.
    static QImage loadFullImage(const std::string& path);
    // The bitmap as stored, with the orientation its EXIF tag gives.
    static OrientedImage loadOriented(const std::string& path);
    // The orientation named by an EXIF orientation value (1 to 8).
    static ImageOrientation orientationFromExif(int exif);
};
