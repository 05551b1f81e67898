#include "general/imaging/QtImGraphics.h"

#include "general/categories/UIImageUtility.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageCodec.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QImage QtImGraphics::imageOf(const ImImagePtr& image) {
    auto picture = std::dynamic_pointer_cast<const Picture>(image);
    return picture ? picture->image() : QImage();
}

double QtImGraphics::screenWidth() const { return toolkit::Screen::metrics().size.width(); }

double QtImGraphics::screenScale() const { return toolkit::Screen::scale(); }

ImImagePtr QtImGraphics::decode(const std::string& bytes) const {
    QImage image = toolkit::ImageCodec::decode(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (image.isNull()) return nullptr;
    image.setDevicePixelRatio(1);
    return std::make_shared<Picture>(std::move(image));
}

ImImagePtr QtImGraphics::compose(double side, double scale, const std::vector<Tile>& tiles) const {
    return drawTiles(side, side, scale, tiles);
}

ImImagePtr QtImGraphics::drawTiles(double width, double height, double scale, const std::vector<Tile>& tiles) {
    QImage canvas(static_cast<int>(std::ceil(width * scale)), static_cast<int>(std::ceil(height * scale)),
                  QImage::Format_RGB32);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto& tile : tiles) {
        const QImage image = imageOf(tile.image);
        if (image.isNull()) continue;
        painter.drawImage(QRectF(tile.rect.x, tile.rect.y, tile.rect.width, tile.rect.height), image);
    }
    painter.end();
    return std::make_shared<Picture>(std::move(canvas));
}

ImImagePtr QtImGraphics::scaleToSize(const ImImagePtr& image, double width, double height) const {
    const QImage source = imageOf(image);
    if (source.isNull()) return nullptr;
    return std::make_shared<Picture>(UIImageUtility::scaleToSize(source, QSizeF(width, height)));
}

std::optional<std::string> QtImGraphics::jpegData(const ImImagePtr& image, double quality) const {
    const QImage source = imageOf(image);
    if (source.isNull()) return std::nullopt;
    const QByteArray bytes =
        toolkit::ImageCodec::encodeJpeg(source, static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
    if (bytes.isEmpty()) return std::nullopt;
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
