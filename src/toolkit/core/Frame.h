#pragma once
#include <QRectF>

class QWidget;

namespace toolkit {

// Frames in points, as the layouts compute them. A widget's geometry is in
// whole pixels; setFrame keeps the exact rectangle beside it, so frame()
// reads back what the arithmetic set (320.5 stays 320.5) as long as nobody
// moved the widget since. Edges are rounded, so neighbours never overlap.
void setFrame(QWidget* widget, const QRectF& frame);
void setFrame(QWidget* widget, double x, double y, double width, double height);
QRectF frame(const QWidget* widget);

// The whole-pixel rectangle covering the same edges as `frame`.
QRect pixelRect(const QRectF& frame);

}  // namespace toolkit
