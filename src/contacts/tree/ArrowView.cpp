/*
 * Draws its image rotated about the centre by the stored angle, stretched to fill the widget.
 * turnTo animates that angle frame by frame through setAngle, which repaints each time. The view
 * ignores the mouse.
 */
#include "contacts/tree/ArrowView.h"

#include <QPainter>

ArrowView::ArrowView(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ArrowView::setAngle(double radians) {
    angle_ = radians;
    update();
}

void ArrowView::turnTo(double radians, double seconds) {
    // The earlier turn is cancelled and the new one starts from the current angle, so reversing
    // midway does not jump.
    toolkit::Animator::cancel(turn_);
    const double from = angle_;
    turn_ = toolkit::Animator::animate(this, seconds, toolkit::Animator::Curve::EaseOut,
                                       [this, from, radians](double t) { setAngle(from + (radians - from) * t); });
}

void ArrowView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(width() / 2.0, height() / 2.0);
    // Radians are converted to degrees; a quarter turn of π/2 is 90.
    painter.rotate(angle_ * 180.0 / M_PI);
    const QRectF target(-width() / 2.0, -height() / 2.0, width(), height());
    painter.drawImage(target, image_);
}
