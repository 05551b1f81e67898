/*
 * Greys an image in place on a premultiplied RGBA copy and keeps its device pixel ratio.
 */
#include "general/categories/UIImageRotate.h"

QImage UIImageRotate::grayImage(const QImage& image)
{
    if (image.isNull()) {
        return image;
    }
    QImage grey = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < grey.height(); ++y) {
        uchar* pixel = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x, pixel += 4) {
            // The weights sum to 1000, so the grey never exceeds the largest component, which is
            // at most alpha; the pixel stays validly premultiplied.
            const uchar value = static_cast<uchar>((299 * pixel[0] + 587 * pixel[1] + 114 * pixel[2]) / 1000);
            pixel[0] = pixel[1] = pixel[2] = value;
        }
    }
    grey.setDevicePixelRatio(image.devicePixelRatio());
    return grey;
}
