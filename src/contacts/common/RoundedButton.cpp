/*
 * Makes or restyles a push button through one style sheet: title colour, fill, optional half-pixel
 * border and corner radius.
 */
#include "contacts/common/RoundedButton.h"

#include <QPushButton>

QPushButton* RoundedButton::make(const QString& title, const QColor& fill, const QColor& titleColor, double radius,
                                 QWidget* parent, const QColor& border) {
    auto* button = new QPushButton(title, parent);
    restyle(button, fill, titleColor, radius, border);
    return button;
}

void RoundedButton::restyle(QPushButton* button, const QColor& fill, const QColor& titleColor, double radius,
                            const QColor& border) {
    const QString edge = border.isValid() ? QStringLiteral("0.5px solid %1").arg(border.name()) : QStringLiteral("none");
    // A transparent fill presses to a faint black shade. Any other fill darkens by a factor of
    // 1.15, so a value of 230 becomes 200.
    const QColor pressed = fill.alpha() == 0 ? QColor(0, 0, 0, 20) : fill.darker(115);
    // Colours are written with alpha so translucent fills keep it, and a disabled button keeps its
    // title colour.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: %3; border-radius: %4px; }"
                                         "QPushButton:pressed { background: %5; }"
                                         "QPushButton:disabled { color: %1; }")
                              .arg(titleColor.name(QColor::HexArgb), fill.name(QColor::HexArgb), edge)
                              .arg(radius)
                              .arg(pressed.name(QColor::HexArgb)));
}
