#include "toolkit/core/Colors.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace toolkit {

QColor rgba(uint32_t hex, double alpha) {
    QColor c((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
    c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

void setBackgroundColor(QWidget* widget, const QColor& color) {
    if (!widget) return;
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    widget->setPalette(p);
    widget->setAutoFillBackground(color.alpha() > 0);
}

QColor backgroundColor(const QWidget* widget) {
    if (!widget || !widget->autoFillBackground()) return QColor(Qt::transparent);
    return widget->palette().color(QPalette::Window);
}

}  // namespace toolkit
