/*
 * Fills the widget with the stored stops as a top-to-bottom gradient, repainting on each setStops,
 * and lets mouse events pass through.
 */
#include "media/controls/GradientView.h"

#include <QLinearGradient>
#include <QPainter>

GradientView::GradientView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GradientView::setStops(const QGradientStops& stops) {
    stops_ = stops;
    update();
}

void GradientView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setStops(stops_);
    painter.fillRect(rect(), gradient);
}
