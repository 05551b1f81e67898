/*
 * Makes a grey copy at one pixel per point by drawing the image onto a black opaque canvas and
 * then weighting each pixel's channels into one byte.
 */
#include "general/categories/UIImageGrayImage.h"

#include <QPainter>

QImage UIImageGrayImage::grayscaleImage(const QImage& image)
{
    if (image.isNull()) {
        return image;
    }
    const QSizeF points = image.deviceIndependentSize();
    // Point sizes are truncated, so a 10.5-point side gives 10 pixels; a side under one point
    // returns a null image.
    const int width = static_cast<int>(points.width());
    const int height = static_cast<int>(points.height());
    if (width <= 0 || height <= 0) {
        return QImage();
    }
    QImage drawn(width, height, QImage::Format_RGB32);
    // The canvas is opaque and filled black, so transparent areas blend toward black.
    drawn.fill(Qt::black);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, width, height), image);
    }
    QImage grey(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        const QRgb* source = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        uchar* target = grey.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // The weights sum to 1000, so the result stays within 0 to 255; white gives 255 and
            // black 0, and division truncates.
            target[x] = static_cast<uchar>((299 * qRed(source[x]) + 587 * qGreen(source[x]) + 114 * qBlue(source[x])) / 1000);
        }
    }
    return grey;
}
