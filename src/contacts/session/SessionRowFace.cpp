#include "contacts/session/SessionRowFace.h"

#include "contacts/common/UnreadBadge.h"

#include "toolkit/core/Frame.h"

#include <QPaintEvent>
#include <QPainter>

SessionRowFace::SessionRowFace(QWidget* parent) : QWidget(parent) {
    setObjectName("sessionRowFace");
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SessionRowFace::setLine(const QRectF& frame, const QColor& color) {
    line_ = frame;
    lineColor_ = color;
    update();
}

namespace {

// A part is drawn on the whole pixels a widget with its frame would cover.
QRectF onPixels(const QRectF& frame) { return QRectF(toolkit::pixelRect(frame)); }

void drawRowText(QPainter& painter, const SessionRowFace::Text& part) {
    const QRectF frame = onPixels(part.frame);
    if (!part.shown || part.text.isEmpty() || frame.isEmpty()) return;
    painter.save();
    painter.setClipRect(frame);
    painter.setFont(part.font);
    painter.setPen(part.color);
    painter.drawText(frame, static_cast<int>(part.alignment), part.text);
    painter.restore();
}

}  // namespace

void SessionRowFace::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRect(event->rect());
    drawRowText(painter, name_);
    drawRowText(painter, time_);
    if (draft_.shown && !draft_.image.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(onPixels(draft_.frame), draft_.image);
        painter.restore();
    }
    if (badge_.shown && !badge_.frame.isEmpty())
        UnreadBadge::draw(painter, onPixels(badge_.frame), badge_.fill, badge_.radius, badge_.font, badge_.text);
    if (!line_.isEmpty()) painter.fillRect(onPixels(line_), lineColor_);
}
