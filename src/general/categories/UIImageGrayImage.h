#pragma once
#include <QImage>

// An opaque 8-bit grey copy (the peer's head image in chat titles).
class UIImageGrayImage {
public:
    UIImageGrayImage() = delete;

    // One pixel per point of the image (a scale-2 image is halved), scale 1;
    // transparent parts turn black. Grey = (299 R + 587 G + 114 B) / 1000.
    static QImage grayscaleImage(const QImage& image);
};
