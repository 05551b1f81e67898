#include "toolkit/core/Colors.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLineEdit>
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
    // Qt fills a widget with the role it inherits (inside a list's viewport
    // the base role, inside a button the button role), and its labels draw
    // with the text role that goes with that one. A background colour makes
    // the widget a surface of its own wherever it stands: the window role
    // becomes the widget's own, so it fills with the colour and the children
    // on it draw with the window text role. Widgets that draw their surface
    // with another role take the colour there too: text fields and lists
    // (whose viewport fills with the base role) and a button itself.
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractScrollArea*>(widget))
        p.setColor(QPalette::Base, color);
    if (qobject_cast<QAbstractButton*>(widget)) p.setColor(QPalette::Button, color);
    widget->setPalette(p);
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(color.alpha() > 0);
}

QColor backgroundColor(const QWidget* widget) {
    if (!widget || !widget->autoFillBackground()) return QColor(Qt::transparent);
    return widget->palette().color(QPalette::Window);
}

}  // namespace toolkit
