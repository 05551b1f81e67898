#include "general/bubble/ChatBubbleView.h"

#include "general/categories/UIColorUtility.h"
#include "general/markup/ChatFontSize.h"
#include "toolkit/core/Frame.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// The side of the bubble that holds the ear.
constexpr double kEarSide = 10;
// Drawing room around the frame: the ear's reach and the outline's stroke.
constexpr double kStroke = 1;
}  // namespace

ChatBubbleView::ChatBubbleView(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("chatBubbleView"));
}

double ChatBubbleView::radiusFor(double width, double height, double fontSize)
{
    return std::min(std::min(height, width - kEarSide) / 2, fontSize + 4);
}

QPainterPath ChatBubbleView::outlineFor(double w, double h, double fontSize, uint64_t direction)
{
    const double r = std::max(radiusFor(w, h, fontSize), 0.0);
    const bool received = direction != 0;
    const double left = received ? kEarSide : 0;
    const double right = received ? w : w - kEarSide;

    QPainterPath body;
    body.addRoundedRect(QRectF(left, 0, right - left, h), r, r);

    // The ear: the body edge e from height r to 2r, the line at 2r out to
    // t, and the quarter circle of radius r about (t, r) back to (e, r).
    QPainterPath ear;
    const double e = received ? left : right;
    const double t = received ? e - r : e + r;
    const QRectF circle(t - r, 0, 2 * r, 2 * r);
    ear.moveTo(e, r);
    if (received) {
        ear.arcTo(circle, 0, -90);  // from 3 to 6 o'clock
    } else {
        ear.arcTo(circle, 180, 90);  // from 9 to 6 o'clock
    }
    ear.lineTo(e, 2 * r);
    ear.closeSubpath();

    QPainterPath shape = body.united(ear);
    shape.setFillRule(Qt::WindingFill);
    return shape;
}

void ChatBubbleView::setFrame(const QRectF& frame)
{
    frame_ = frame;
    fontSize_ = static_cast<float>(ChatFontSize::currentFontSize());
    initMask();
}

void ChatBubbleView::setOwnerOrigin(QPointF origin)
{
    ownerOrigin_ = origin;
    place();
}

void ChatBubbleView::setHost(QWidget* host)
{
    if (host_ == host) {
        return;
    }
    if (host_) {
        host_->removeEventFilter(this);
        repaint(area_);
    }
    host_ = host;
    if (host_) {
        host_->installEventFilter(this);
        repaint(area_);
    }
}

void ChatBubbleView::setVisible(bool visible)
{
    if (visible_ == visible) {
        return;
    }
    visible_ = visible;
    repaint(area_);
}

bool ChatBubbleView::isVisible() const
{
    return visible_ && host_ && host_->isVisible();
}

void ChatBubbleView::place()
{
    // Room for the ear on either side, whatever the direction.
    const double reach = std::max(radius_, 0.0) + kStroke;
    const QRectF area = frame_.translated(ownerOrigin_).adjusted(-reach, -kStroke, reach, kStroke);
    if (area != area_) {
        repaint(area_);
        area_ = area;
    }
    repaint(area_);
}

void ChatBubbleView::repaint(const QRectF& area)
{
    if (host_ && !area.isEmpty()) {
        host_->update(area.toAlignedRect());
    }
}

void ChatBubbleView::initMask()
{
    radius_ = radiusFor(frame_.width(), frame_.height(), fontSize_);
    // The outline is the costly part: made again only when what it is made
    // of changed (a cell laid out again at the same size keeps it).
    const QSizeF size = frame_.size();
    if (outline_.isEmpty() || size != outlineSize_ || fontSize_ != outlineFontSize_ ||
        direction_ != outlineDirection_) {
        outline_ = outlineFor(size.width(), size.height(), fontSize_, direction_);
        outlineSize_ = size;
        outlineFontSize_ = fontSize_;
        outlineDirection_ = direction_;
    }
    fill_ = direction_ == 1 ? UIColorUtility::leftBallocColor() : UIColorUtility::rightBallocColor();
    masked_ = true;
    place();
}

void ChatBubbleView::removeMask()
{
    masked_ = false;
    repaint(area_);
}

void ChatBubbleView::setHighlighted(bool highlighted)
{
    if (highlighted_ == highlighted) {
        return;
    }
    highlighted_ = highlighted;
    repaint(area_);
}

bool ChatBubbleView::eventFilter(QObject* watched, QEvent* event)
{
    // Drawn before the host's own paint handler, which leaves the ground as
    // it is: the hosts are plain content views.
    if (event->type() == QEvent::Paint && watched == host_ && visible_ && masked_) {
        paint();
    }
    return false;
}

void ChatBubbleView::paint()
{
    QPainter painter(host_);
    painter.setRenderHint(QPainter::Antialiasing);
    // The area starts on a whole pixel, the outline at its place within it.
    const QRectF placed = area_;
    painter.translate(QPointF(toolkit::pixelRect(placed).topLeft()) + frame_.topLeft() + ownerOrigin_ - placed.topLeft());
    painter.fillPath(outline_, fill_);
    if (highlighted_) {
        painter.fillPath(outline_, QColor(0, 0, 0, 40));
    }
}
