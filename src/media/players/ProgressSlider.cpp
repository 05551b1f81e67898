/*
 * Draws a 2-point track with an optional thumb and maps mouse positions to a value between 0 and
 * 1. setValue only stores and repaints; slideTo, used by presses and drags, also emits
 * valueChanged. Painting and hit-testing share one geometry: the thumb's centre travels from half
 * a thumb width to the width minus that half.
 */
#include "media/players/ProgressSlider.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

ProgressSlider::ProgressSlider(QWidget* parent) : QWidget(parent) { setObjectName("progressSlider"); }

void ProgressSlider::setValue(double value, bool animated) {
    // Out-of-range values are clamped, so 1.4 is stored as 1.
    value_ = std::clamp(value, 0.0, 1.0);
    animated_ = animated;
    update();
}

void ProgressSlider::setThumbImage(const QImage& image) {
    thumb_ = image;
    update();
}

void ProgressSlider::slideTo(double value) {
    setValue(value);
    // The signal carries the clamped value, not the value passed in.
    emit valueChanged(value_);
}

double ProgressSlider::valueAt(double x) const {
    const double thumbW = thumb_.isNull() ? 0 : thumb_.width() / thumb_.devicePixelRatio();
    // Example: a 200-point width with a 20-point thumb gives a span of 180, and x = 100 maps to
    // (100 - 10) / 180 = 0.5. Keeping the span at least 1 avoids a division by zero when the
    // widget is narrower than the thumb.
    const double span = std::max(1.0, width() - thumbW);
    return std::clamp((x - thumbW / 2) / span, 0.0, 1.0);
}

void ProgressSlider::mousePressEvent(QMouseEvent* event) { slideTo(valueAt(event->position().x())); }
void ProgressSlider::mouseMoveEvent(QMouseEvent* event) { slideTo(valueAt(event->position().x())); }

void ProgressSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const double thumbW = thumb_.isNull() ? 0 : thumb_.width() / thumb_.devicePixelRatio();
    const double thumbH = thumb_.isNull() ? 0 : thumb_.height() / thumb_.devicePixelRatio();
    const double y = height() / 2.0 - 1;
    // This is the inverse of valueAt: at 200/20, a value of 0.5 puts x at 10 + 90 = 100.
    const double x = thumbW / 2 + value_ * std::max(0.0, width() - thumbW);
    const QRectF played(0, y, x, 2), rest(x, y, width() - x, 2);
    // Without track images, the played part is a fixed blue and the rest is translucent white.
    if (minimumTrack_.isNull()) painter.fillRect(played, QColor(0x29, 0xB8, 0xE7));
    else painter.drawImage(played, minimumTrack_);
    if (maximumTrack_.isNull()) painter.fillRect(rest, QColor(255, 255, 255, 110));
    else painter.drawImage(rest, maximumTrack_);
    if (!thumb_.isNull()) painter.drawImage(QRectF(x - thumbW / 2, height() / 2.0 - thumbH / 2, thumbW, thumbH), thumb_);
}
