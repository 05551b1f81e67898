/*
 * Makes the cells' plain labels and colours their text through the palette.
 */
#include "chat/cells/common/CellLabels.h"

#include <QLabel>

QLabel* CellLabels::make(QWidget* parent, const char* objectName, const QFont& font, const QColor& color) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFont(font);
    // Touches pass through the label to the bubble underneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColor(label, color);
    return label;
}

void CellLabels::setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    // WindowText is the palette role a QLabel draws its text with.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
