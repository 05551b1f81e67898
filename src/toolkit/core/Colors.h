#pragma once
#include <QColor>

#include <cstdint>

class QWidget;

namespace toolkit {

// A colour given as 0xRRGGBB and an opacity from 0 to 1.
QColor rgba(uint32_t hex, double alpha = 1.0);

// A widget's background: filled with the colour wherever the widget stands
// (in a list, in a button), and the labels on it draw with their window text
// colour; a text field or a list fills its text area with it too. A fully
// transparent colour leaves the widget unfilled (its parent shows through).
void setBackgroundColor(QWidget* widget, const QColor& color);
QColor backgroundColor(const QWidget* widget);

}  // namespace toolkit
