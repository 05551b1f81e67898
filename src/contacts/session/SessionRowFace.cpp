#include "contacts/session/SessionRowFace.h"

#include "contacts/common/UnreadBadge.h"

#include "toolkit/core/Frame.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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

void drawRowPicture(QPainter& painter, const SessionRowFace::Picture& part) {
    const QRectF frame = onPixels(part.frame);
    if (!part.shown || part.image.isNull() || frame.isEmpty()) return;
    painter.save();
    painter.translate(frame.topLeft());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), frame.size());
    if (part.radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bounds, part.radius, part.radius);
        painter.setClipPath(clip, Qt::IntersectClip);
    } else {
        painter.setClipRect(bounds, Qt::IntersectClip);
    }
    QRectF target = bounds;
    const QSizeF size = part.image.deviceIndependentSize();
    if (part.aspectFill && size.width() > 0 && size.height() > 0) {
        const double s = std::max(bounds.width() / size.width(), bounds.height() / size.height());
        const QSizeF scaled = size * s;
        target = QRectF(bounds.center().x() - scaled.width() / 2, bounds.center().y() - scaled.height() / 2,
                        scaled.width(), scaled.height());
        painter.setClipRect(bounds, Qt::IntersectClip);
    }
    painter.drawImage(target, part.image);
    painter.restore();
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
