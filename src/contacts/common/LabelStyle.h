#pragma once
#include <QColor>
#include <QString>

class QFont;
class QLabel;
class QWidget;

// Text colour and fitting of the labels of the contacts screens.
class LabelStyle {
public:
    LabelStyle() = delete;

    // A label on `parent` in that font and colour.
    static QLabel* make(QWidget* parent, const char* objectName, const QFont& font, const QColor& color,
                        const QString& text = QString());
    static void setColor(QLabel* label, const QColor& color);
    // Shows `text` on one line, cut with "…" where it is wider than the
    // label; the whole text is the label's tool tip then. Call after the
    // label has its width.
    static void setFittedText(QLabel* label, const QString& text);
    // The whole text of a label set by setFittedText.
    static QString fullText(const QLabel* label);
};
