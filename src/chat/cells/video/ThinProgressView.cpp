/*
 * Paints a progress bar: a translucent white track over the whole widget, then a blue fill from
 * the left, as wide as the stored fraction.
 */
#include "chat/cells/video/ThinProgressView.h"

#include "general/categories/UIColorUtility.h"

#include <QPainter>

#include <algorithm>

ThinProgressView::ThinProgressView(QWidget* parent) : QWidget(parent) {}

void ThinProgressView::setProgress(double progress) {
    // Out-of-range values are clamped: 1.4 paints full and -0.2 empty.
    progress_ = std::clamp(progress, 0.0, 1.0);
    update();
}

void ThinProgressView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 110));
    painter.fillRect(QRectF(0, 0, width() * progress_, height()), UIColorUtility::spectralColorBlueColor());
}
