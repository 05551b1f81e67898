/*
 * Implements the editor's pixel operations on QImage: a per-pixel colour matrix, quarter and half
 * turns, turning a tagged bitmap upright, and drawing one image over another. Each function
 * returns a new image and keeps no state; a null input gives a null result, except in
 * fixOrientation, which returns it as given.
 */
#include "media/imaging/ImageUtil.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// One output byte from row `row`: LOMO's red row with r = g = b = 100 gives 170 + 10 + 10 = 190,
// plus -73.1 makes 116.9, truncated to 116; results below 0 or above 255 are clamped.
uchar filteredChannel(const ColorMatrix& m, int row, float r, float g, float b, float a) {
    const float* k = &m[static_cast<size_t>(row) * 5];
    const float sum = ((r * k[0] + g * k[1]) + b * k[2]) + a * k[3];
    const float value = k[4] + sum;
    const long truncated = static_cast<long>(value);  // towards zero
    return static_cast<uchar>(std::clamp<long>(truncated, 0, 255));
}

}  // namespace

QImage ImageUtil::imageWithImageWithColorMatrix(const QImage& image, const ColorMatrix& matrix) {
    if (image.isNull()) return {};
    // RGBA8888 formats store bytes in R, G, B, A order on every platform, so in[0] to in[3] are
    // red to alpha; being premultiplied, translucent pixels enter the matrix already darkened.
    QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int w = pixels.width();
    const int h = pixels.height();
    QImage out(w, h, QImage::Format_RGBX8888);
    for (int y = 0; y < h; ++y) {
        const uchar* in = pixels.constScanLine(y);
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const float r = in[0], g = in[1], b = in[2], a = in[3];
            dst[0] = filteredChannel(matrix, 0, r, g, b, a);
            dst[1] = filteredChannel(matrix, 1, r, g, b, a);
            dst[2] = filteredChannel(matrix, 2, r, g, b, a);
            // The fourth byte is not read as alpha: the result is opaque.
            dst[3] = 0xff;
            in += 4;
            dst += 4;
        }
    }
    return out;
}

// Codes outside 1 to 3 still run an identity transform and then take a plain copy instead.
QImage ImageUtil::imageRotation(const QImage& image, int rotation) {
    if (image.isNull()) return {};
    QTransform turn;
    switch (rotation) {
    case 1: turn.rotate(180); break;
    case 2: turn.rotate(-90); break;  // top edge becomes the left edge
    case 3: turn.rotate(90); break;   // top edge becomes the right edge
    default: break;
    }
    QImage turned = image.transformed(turn, Qt::FastTransformation);
    if (rotation < 1 || rotation > 3) turned = image.copy();  // redrawn, unchanged
    // The pixel ratio is reset to 1, so the result's logical size equals its pixel size whatever
    // the input carried.
    turned.setDevicePixelRatio(1);
    return turned;
}

// Mirrored tags flip first, horizontally for mirror and vertically for flip, and then rotate; the
// result is tagged Up.
OrientedImage ImageUtil::fixOrientation(const OrientedImage& image) {
    if (image.orientation == ImageOrientation::Up || image.isNull()) return image;
    QTransform t;
    bool mirror = false;
    bool flip = false;
    switch (image.orientation) {
    case ImageOrientation::Down: t.rotate(180); break;
    case ImageOrientation::Left: t.rotate(-90); break;
    case ImageOrientation::Right: t.rotate(90); break;
    case ImageOrientation::UpMirrored: mirror = true; break;
    case ImageOrientation::DownMirrored: flip = true; break;
    case ImageOrientation::LeftMirrored: flip = true, t.rotate(90); break;
    case ImageOrientation::RightMirrored: mirror = true, t.rotate(90); break;
    case ImageOrientation::Up: break;
    }
    QImage bitmap = image.bitmap;
    if (mirror || flip) bitmap = bitmap.mirrored(mirror, flip);
    if (!t.isIdentity()) bitmap = bitmap.transformed(t, Qt::FastTransformation);
    return OrientedImage{bitmap, ImageOrientation::Up};
}

OrientedImage ImageUtil::fixOrientationRotation(const OrientedImage& image, int) { return fixOrientation(image); }

// The result is premultiplied ARGB32 at the background's pixel size; both images draw with pixel
// ratio 1, so the background covers the canvas one to one and the overlay is scaled, smoothly
// filtered, into `rect` in pixels.
QImage ImageUtil::addImageToImageSubRect(const QImage& overlay, const QImage& background, const QRectF& rect) {
    if (background.isNull()) return {};
    QImage canvas(background.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QImage base = background;
        base.setDevicePixelRatio(1);
        painter.drawImage(QPointF(0, 0), base);
        if (!overlay.isNull()) {
            QImage layer = overlay;
            layer.setDevicePixelRatio(1);
            painter.drawImage(rect, layer);
        }
    }
    return canvas;
}
