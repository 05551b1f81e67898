/*
 * Draws the toast image as a background under an icon and a label at fixed positions, and fades
 * the whole widget in and out through a QGraphicsOpacityEffect driven by the toolkit Animator.
 * Each fade cancels the one running and starts from the current opacity, so a reversal mid-fade
 * carries on from where it was. Taps go to onTap_ and wheel events to the list set as the wheel
 * target.
 */
#include "chat/single/ChatNewMessageToast.h"

#include "general/categories/UIImageBrom.h"
#include "toolkit/core/Animator.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/input/WheelForwarding.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QWheelEvent>

namespace {
constexpr double kFadeSeconds = 0.5;
}

ChatNewMessageToast::ChatNewMessageToast(QWidget* parent) : QWidget(parent) {
    setObjectName("newMessageToast");
    background_ = UIImageBrom::imageWithName("notificationToast.png");
    icon_ = new toolkit::ImageView(UIImageBrom::imageWithName("notificationToastCommentIcon.png"), this);
    toolkit::setFrame(icon_, 12, 7, 20, 20);
    label_ = new QLabel(QString::fromUtf8(kText), this);
    label_->setFont(toolkit::Fonts::boldSystemFont(10));
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(p);
    toolkit::setFrame(label_, 35, 5, 70, 20);
    new toolkit::TapGestureRecognizer(this, [this](toolkit::TapGestureRecognizer&) {
        if (onTap_) onTap_();
    });
    // The opacity effect installed here is the one setOpacity later casts back from
    // graphicsEffect().
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    // Starts transparent and hidden, so the first showAnimated fades in from 0.
    setOpacity(0);
    hide();
}

void ChatNewMessageToast::setOpacity(double opacity) {
    opacity_ = opacity;
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(opacity);
}

void ChatNewMessageToast::showAnimated() {
    showing_ = true;
    show();
    raise();
    // Cancelling first stops a fade-out under way from hiding the toast after it has been shown
    // again.
    toolkit::Animator::cancel(animation_);
    // From the current opacity: reversing a fade-out at 0.4 goes 0.4 to 1 over the full 0.5 s.
    const double from = opacity_;
    animation_ = toolkit::Animator::animate(this, kFadeSeconds, toolkit::Animator::Curve::EaseInOut,
                                            [this, from](double t) { setOpacity(from + (1 - from) * t); });
}

void ChatNewMessageToast::hideAnimated() {
    showing_ = false;
    toolkit::Animator::cancel(animation_);
    const double from = opacity_;
    animation_ = toolkit::Animator::animate(
        this, kFadeSeconds, toolkit::Animator::Curve::EaseInOut, [this, from](double t) { setOpacity(from * (1 - t)); },
        [this](bool finished) {
            // Hidden only when the fade ran to its end and no showAnimated came in meanwhile.
            if (finished && !showing_) hide();
        });
}

void ChatNewMessageToast::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), background_);
}

void ChatNewMessageToast::wheelEvent(QWheelEvent* event) { toolkit::forwardWheel(event, wheelTarget_); }
