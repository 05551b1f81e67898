#pragma once

class QWidget;

namespace toolkit {

// Rounded corners for any view: the widget and its children are clipped to
// a rounded rectangle of that radius in points, kept as the widget resizes.
// A radius of 0 or less takes the clipping away.
void setCornerRadius(QWidget* widget, double radius);
double cornerRadius(const QWidget* widget);

}  // namespace toolkit
