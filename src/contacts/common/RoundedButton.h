#pragma once
#include <QColor>
#include <QString>

class QPushButton;
class QWidget;

// The wide buttons of the contacts screens: a title on a coloured rounded
// body.
class RoundedButton {
public:
    RoundedButton() = delete;

    static QPushButton* make(const QString& title, const QColor& fill, const QColor& titleColor, double radius,
                             QWidget* parent, const QColor& border = QColor());
    static void restyle(QPushButton* button, const QColor& fill, const QColor& titleColor, double radius,
                        const QColor& border = QColor());
};
