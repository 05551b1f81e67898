/*
 * Draws a map pin whose tip sits at the view's origin: a ground shadow, a needle and a round head
 * with a small highlight, and lets it drop in from above. The content bounds reserve kDropHeight
 * of extra room above the pin, so the raised pin stays inside them. didAddToMap sets drop_ to that
 * height, and the animator callback lowers it to zero, repainting each step. paintEvent shifts
 * everything but the shadow up by drop_.
 */
#include "chat/location/map/PinAnnotationView.h"

#include "toolkit/core/Animator.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Room reserved above the pin in the content bounds; the drop starts exactly this high, so no
// frame of it draws outside the bounds.
constexpr double kDropHeight = 80;
constexpr double kDropDuration = 0.3;
}  // namespace

PinAnnotationView::PinAnnotationView(MapAnnotationPtr annotation, QString reuseIdentifier, QWidget* parent)
    : MapAnnotationView(std::move(annotation), std::move(reuseIdentifier), parent), color_(0xE5, 0x39, 0x35) {
    // The tip at the point; the head 18 points across, the needle below it.
    setContentBounds(QRectF(-11, -38 - kDropHeight, 22, 40 + kDropHeight));
}

void PinAnnotationView::setPinColor(const QColor& color) {
    color_ = color;
    update();
}

void PinAnnotationView::setHighlighted(bool on) {
    highlighted_ = on;
    update();
}

void PinAnnotationView::didAddToMap(bool animated) {
    if (!animated || !animatesDrop_) return;
    drop_ = kDropHeight;
    update();
    toolkit::Animator::animate(this, kDropDuration, toolkit::Animator::Curve::EaseIn, [this](double t) {
        // t runs from 0 to 1, so drop_ goes from 80 down to 0; at t = 0.5 the pin is still 40
        // above its place.
        drop_ = kDropHeight * (1 - t);
        update();
    });
}

void PinAnnotationView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Points around the tip, which stands at (0, 0).
    p.translate(-contentBounds().topLeft());
    // The shadow stays on the ground while the pin drops.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(QPointF(0, 0), 5, 2);
    p.translate(0, -drop_);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.6));
    p.drawLine(QPointF(0, 0), QPointF(0, -22));
    // The head's centre is 29 above the tip and its radius is 9, so it spans -38 to -20 and covers
    // the needle's top end at -22.
    const QPointF head(0, -29);
    // Highlighted and selected share one look: the fill darkened by 115, with its outline darkened
    // a further 140.
    QColor fill = highlighted_ || isSelected() ? color_.darker(115) : color_;
    p.setPen(QPen(fill.darker(140), 1));
    p.setBrush(fill);
    p.drawEllipse(head, 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(head + QPointF(-3, -3), 3, 3);
}
