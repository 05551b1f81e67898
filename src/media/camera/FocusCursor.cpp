/*
 * Draws a focus square centred on a tapped point: showAt places a 75 x 75 widget there at scale
 * 1.5 and animates the scale down to 1 over 1.0 with ease-in-out, then sets alpha_ to 0. The
 * widget stays shown, but paintEvent draws nothing once alpha_ is 0.
 */
#include "media/camera/FocusCursor.h"

#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Animator.h"
#include "toolkit/core/Frame.h"

#include <QPainter>

FocusCursor::FocusCursor(QWidget* parent) : QWidget(parent) {
    setObjectName("focusCursor");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    image_ = UIImageBrom::imageWithName("camera_focus.png");
    resize(75, 75);  // room for the 1.5-times start
}

void FocusCursor::showAt(const QPointF& point) {
    // Cancels any running animation so a new tap restarts it.
    toolkit::Animator::cancelAll(this);
    toolkit::setFrame(this, point.x() - 37.5, point.y() - 37.5, 75, 75);
    scale_ = 1.5;
    alpha_ = 1;
    raise();
    show();
    update();
    toolkit::Animator::animate(
        this, 1.0, toolkit::Animator::Curve::EaseInOut,
        [this](double t) {
            scale_ = 1.5 - 0.5 * t;
            update();
        },
        [this](bool) {
            alpha_ = 0;
            update();
        });
}

void FocusCursor::paintEvent(QPaintEvent*) {
    if (alpha_ <= 0) return;
    QPainter painter(this);
    painter.setOpacity(alpha_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scale 1.5 gives a side of 75, which fills the widget; scale 1 gives 50, centred.
    const double side = 50 * scale_;
    painter.drawImage(QRectF((width() - side) / 2, (height() - side) / 2, side, side), image_);
}
