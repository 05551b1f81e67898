/*
 * Paints a flat tool button that takes no focus, drawing it through the style with the hover state
 * masked out.
 */
#include "toolkit/screens/BarTitleButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace toolkit {

BarTitleButton::BarTitleButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

void BarTitleButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Clearing State_MouseOver keeps the style from drawing the hover panel; the sunken state from
    // a press is left in.
    option.state &= ~QStyle::State_MouseOver;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

}  // namespace toolkit
