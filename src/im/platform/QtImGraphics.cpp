/*
 * Wraps QImages as the manager's pictures and draws with QPainter on offscreen images. Sizes are
 * in points; each picture keeps a device pixel ratio, so its point size is its pixels over that
 * ratio. Decoded pictures have ratio 1, and drawn ones have the scale they were made at. Pictures
 * from another maker count as having no pixels, so they are skipped or give nothing.
 */
#include "im/platform/QtImGraphics.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPhoneScreenWidth = 375;
constexpr double kPhoneScreenScale = 2;

}  // namespace

// Until the application gives its settings, the phone's width and scale stand in.
QtImGraphics::QtImGraphics()
    : QtImGraphics([] { return kPhoneScreenWidth; }, [] { return kPhoneScreenScale; }) {}

QtImGraphics::QtImGraphics(std::function<double()> screenWidth, std::function<double()> screenScale)
    : screenWidth_(std::move(screenWidth)), screenScale_(std::move(screenScale)) {}

QImage QtImGraphics::imageOf(const ImImagePtr& image) {
    auto picture = std::dynamic_pointer_cast<const Picture>(image);
    return picture ? picture->image() : QImage();
}

// An empty function also falls back to the phone value.
double QtImGraphics::screenWidth() const { return screenWidth_ ? screenWidth_() : kPhoneScreenWidth; }

double QtImGraphics::screenScale() const { return screenScale_ ? screenScale_() : kPhoneScreenScale; }

ImImagePtr QtImGraphics::decode(const std::string& bytes) const {
    if (bytes.empty()) return nullptr;
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation the file records, so a rotated photo comes out upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return nullptr;
    // Ratio 1: one pixel of the file is one point.
    image.setDevicePixelRatio(1);
    return std::make_shared<Picture>(std::move(image));
}

ImImagePtr QtImGraphics::compose(double side, double scale, const std::vector<Tile>& tiles) const {
    return drawTiles(side, side, scale, tiles);
}

ImImagePtr QtImGraphics::drawTiles(double width, double height, double scale, const std::vector<Tile>& tiles) {
    // The pixel size rounds up: 33.3 points at scale 1.5 give ceil(49.95) = 50 pixels.
    QImage canvas(static_cast<int>(std::ceil(width * scale)), static_cast<int>(std::ceil(height * scale)),
                  QImage::Format_RGB32);
    // With the ratio set, tile rectangles are given in points and QPainter maps them to pixels.
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto& tile : tiles) {
        const QImage image = imageOf(tile.image);
        if (image.isNull()) continue;
        painter.drawImage(QRectF(tile.rect.x, tile.rect.y, tile.rect.width, tile.rect.height), image);
    }
    // The painter is finished before the canvas is moved into the picture.
    painter.end();
    return std::make_shared<Picture>(std::move(canvas));
}

QImage QtImGraphics::fitted(const QImage& image, QSizeF size, double scale) {
    if (image.isNull()) return image;
    QImage canvas(static_cast<int>(std::ceil(size.width() * scale)), static_cast<int>(std::ceil(size.height() * scale)),
                  QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    canvas.setDevicePixelRatio(scale);
    // Example: 200x100 into 100x100 gives ratio min(0.5, 1) = 0.5, drawn 100x50, offset (0, 25).
    const double ratio = std::min(size.width() / image.width(), size.height() / image.height());
    const QSizeF drawn(image.width() * ratio, image.height() * ratio);
    // Offsets are cut to whole points.
    const QPointF offset(std::trunc((size.width() - drawn.width()) / 2), std::trunc((size.height() - drawn.height()) / 2));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(offset, drawn), image);
    return canvas;
}

ImImagePtr QtImGraphics::scaleToSize(const ImImagePtr& image, double width, double height) const {
    const QImage source = imageOf(image);
    if (source.isNull()) return nullptr;
    return std::make_shared<Picture>(fitted(source, QSizeF(width, height), screenScale()));
}

std::optional<std::string> QtImGraphics::jpegData(const ImImagePtr& image, double quality) const {
    const QImage source = imageOf(image);
    if (source.isNull()) return std::nullopt;
    QImage opaque(source.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QImage pixels = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The opaque canvas has ratio 1; without this, a picture of ratio 2 would be drawn at half
        // its pixel size.
        pixels.setDevicePixelRatio(1);  // pixel for pixel
        QPainter painter(&opaque);
        painter.drawImage(QPoint(0, 0), pixels);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 0.85 gives 85; values outside 0..1 are clamped, so 1.7 gives 100.
    const int percent = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    if (!opaque.save(&buffer, "JPEG", percent) || bytes.isEmpty()) return std::nullopt;
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
