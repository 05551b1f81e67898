#pragma once
#include <QColor>
#include <QFont>

class QLabel;
class QWidget;

// The plain labels of the message cells: made with a name tests find them
// by, a font and a text colour; touches pass through them to the bubble.
class CellLabels {
public:
    CellLabels() = delete;

    static QLabel* make(QWidget* parent, const char* objectName, const QFont& font,
                        const QColor& color = Qt::black);
    static void setTextColor(QLabel* label, const QColor& color);
};
