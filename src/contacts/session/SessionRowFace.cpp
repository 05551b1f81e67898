#include "contacts/session/SessionRowFace.h"

#include "contacts/common/UnreadBadge.h"

#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QPainter>

#include <map>
#include <tuple>

namespace {

QRectF onPixels(const QRectF& frame) { return QRectF(toolkit::pixelRect(frame)); }

void drawRowText(QPainter& painter, const SessionRowFace::Text& part) {
    const QRectF frame = onPixels(part.frame);
    if (!part.shown || part.text.isEmpty() || frame.isEmpty()) return;
    painter.save();
    painter.setClipRect(frame, Qt::IntersectClip);
    painter.setFont(part.font);
    painter.setPen(part.color);
    painter.drawText(frame, static_cast<int>(part.alignment), part.text);
    painter.restore();
}

// A picture as a part shows it, drawn once per picture, size, corner and
// scale into an image of the part's pixels (every row showing the default
// head shares one): scaling and a rounded clip on every paint cost the
// list more than all of its texts.
QImage renderedPicture(const SessionRowFace::Picture& part, const QSize& pixels, double scale) {
    struct Key {
        qint64 image;
        int width, height;
        double radius, scale;
        bool aspectFill;
        bool operator<(const Key& o) const {
            return std::tie(image, width, height, radius, scale, aspectFill) <
                   std::tie(o.image, o.width, o.height, o.radius, o.scale, o.aspectFill);
        }
    };
    static std::map<Key, QImage> cache;
    const Key key{part.image.cacheKey(), pixels.width(), pixels.height(), part.radius, scale, part.aspectFill};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    QImage out(pixels * scale, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(scale);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    toolkit::ImageView::paint(painter, QRectF(QPointF(0, 0), QSizeF(pixels)), part.image,
                              part.aspectFill ? toolkit::ImageView::ContentMode::AspectFill
                                              : toolkit::ImageView::ContentMode::ScaleToFill,
                              part.radius);
    painter.end();
    if (cache.size() > 256) cache.clear();
    cache.emplace(key, out);
    return out;
}

void drawRowPicture(QPainter& painter, const SessionRowFace::Picture& part) {
    const QRect frame = toolkit::pixelRect(part.frame);
    if (!part.shown || part.image.isNull() || frame.isEmpty()) return;
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawImage(frame.topLeft(), renderedPicture(part, frame.size(), scale));
}

}  // namespace

void SessionRowFace::draw(QPainter& painter) const {
    drawRowPicture(painter, avatar);
    drawRowText(painter, name);
    drawRowPicture(painter, draft);
    const QRectF previewFrame = onPixels(preview.frame);
    if (preview.shown && !previewFrame.isEmpty()) {
        painter.save();
        painter.setClipRect(previewFrame, Qt::IntersectClip);
        preview.runs.draw(painter, previewFrame.topLeft(), previewFrame.height());
        painter.restore();
    }
    drawRowText(painter, time);
    if (badge.shown && !badge.frame.isEmpty())
        UnreadBadge::draw(painter, onPixels(badge.frame), badge.fill, badge.radius, badge.font, badge.text);
    if (!line.isEmpty()) painter.fillRect(onPixels(line), lineColor);
}
