#include "contacts/common/LabelStyle.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QVariant>

QLabel* LabelStyle::make(QWidget* parent, const char* objectName, const QFont& font, const QColor& color,
                         const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setFont(font);
    setColor(label, color);
    return label;
}

void LabelStyle::setColor(QLabel* label, const QColor& color) {
    // A label inside a list (a table's header, a cell) draws with the text
    // role, elsewhere with the window text role: both carry the colour.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    label->setPalette(p);
}

void LabelStyle::setFittedText(QLabel* label, const QString& text) {
    label->setProperty("fullText", text);
    const QFontMetricsF metrics(label->font());
    const bool fits = metrics.horizontalAdvance(text) <= label->width();
    label->setText(fits ? text : metrics.elidedText(text, Qt::ElideRight, label->width()));
    label->setToolTip(fits ? QString() : text);
}

QString LabelStyle::fullText(const QLabel* label) {
    const QVariant full = label->property("fullText");
    return full.isValid() ? full.toString() : label->text();
}
