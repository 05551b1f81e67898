/*
 * Paints the sliding view by clipping a painter to the damaged area and passing it to the stored
 * callback; an empty callback paints nothing.
 */
#include "contacts/session/SwipeContentView.h"

#include <QPaintEvent>
#include <QPainter>

SwipeContentView::SwipeContentView(Painter painter, QWidget* parent) : QWidget(parent), painter_(std::move(painter)) {}

void SwipeContentView::paintEvent(QPaintEvent* event) {
    if (!painter_) return;
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter_(painter);
}
