/*
 * Wraps a QImage behind a shared, immutable Pixels so the header needs no Qt, converts between
 * pixels and points with the scale, and re-encodes large pictures as square JPEG thumbnails.
 */
#include "im/platform/ImBitmap.h"

#include <algorithm>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

struct ImBitmap::Pixels {
    QImage image;
};

ImBitmap::ImBitmap(std::shared_ptr<const Pixels> pixels, double scale)
    : pixels_(std::move(pixels)), scale_(scale > 0 ? scale : 1) {}

QImage ImBitmap::image() const {
    QImage copy = pixels_->image;
    // The ratio is set on a copy; QImage shares pixel data between copies, so the shared pixels
    // stay unchanged.
    copy.setDevicePixelRatio(scale_);
    return copy;
}

std::shared_ptr<const ImBitmap> ImBitmap::fromData(const std::string& bytes, double scale) {
    if (bytes.empty()) return nullptr;
    auto pixels = std::make_shared<Pixels>();
    if (!pixels->image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) {
        return nullptr;
    }
    return std::make_shared<const ImBitmap>(std::move(pixels), scale);
}

std::shared_ptr<const ImBitmap> ImBitmap::fromFile(const std::string& path, double scale) {
    auto pixels = std::make_shared<Pixels>();
    if (path.empty() || !pixels->image.load(QString::fromStdString(path))) return nullptr;
    return std::make_shared<const ImBitmap>(std::move(pixels), scale);
}

// A 200-pixel-wide picture made at scale 2 is 100 points wide.
double ImBitmap::width() const { return pixels_->image.width() / scale_; }
double ImBitmap::height() const { return pixels_->image.height() / scale_; }
int ImBitmap::pixelWidth() const { return pixels_->image.width(); }
int ImBitmap::pixelHeight() const { return pixels_->image.height(); }

std::string ImBitmap::fittedJpeg(int side) const {
    const QImage& source = pixels_->image;
    QImage canvas(side, side, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    if (source.width() > 0 && source.height() > 0) {
        // The smaller ratio fits the whole picture: 200x100 into side 80 gives 0.4, drawn 80x40 at
        // y 20.
        const double ratio = std::min(double(side) / source.width(), double(side) / source.height());
        const double w = source.width() * ratio;
        const double h = source.height() * ratio;
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF((side - w) / 2, (side - h) / 2, w, h), source);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    canvas.save(&buffer, "JPEG", 100);
    return std::string(out.constData(), static_cast<size_t>(out.size()));
}

std::string ImBitmap::thumbnailBytes(const std::string& bytes, int side) {
    auto bitmap = fromData(bytes);
    // Only the width is compared, so a 100x500 picture with side 120 is stored as it came.
    if (!bitmap || bitmap->pixelWidth() <= side) return bytes;
    return bitmap->fittedJpeg(side);
}
