/*
 * Clips a widget to a rounded rectangle through a mask. The radius is stored as a property, and
 * one shared event filter re-applies the mask on each resize.
 */
#include "toolkit/core/CornerRadius.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QVariant>
#include <QWidget>

namespace toolkit {

namespace {

constexpr const char* kRadiusProperty = "zarvoCornerRadius";

void applyMask(QWidget* widget) {
    const double radius = cornerRadius(widget);
    // A zero, negative or missing radius clears the mask, so the widget is unclipped again.
    if (radius <= 0) {
        widget->clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()), radius, radius);
    // The curved path is flattened to a polygon, because a mask is a pixel region.
    widget->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

// Re-applies the mask whenever a rounded widget changes size.
class MaskKeeper : public QObject {
public:
    static MaskKeeper& shared() {
        static MaskKeeper keeper;
        return keeper;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) applyMask(static_cast<QWidget*>(watched));
        // Returning false lets the resize still reach the widget itself.
        return false;
    }
};

}  // namespace

void setCornerRadius(QWidget* widget, double radius) {
    if (!widget) return;
    widget->setProperty(kRadiusProperty, radius);
    // Removed first, so a radius of 0 or less leaves no filter behind.
    widget->removeEventFilter(&MaskKeeper::shared());
    if (radius > 0) widget->installEventFilter(&MaskKeeper::shared());
    applyMask(widget);
}

double cornerRadius(const QWidget* widget) {
    // A widget never given a radius has no property, and reading it gives 0.
    return widget ? widget->property(kRadiusProperty).toDouble() : 0;
}

}  // namespace toolkit
