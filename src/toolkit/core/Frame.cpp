/*
 * Keeps a widget's fractional frame beside its whole-pixel geometry, so callers such as animations
 * can read back the exact value they set.
 */
#include "toolkit/core/Frame.h"

#include <QVariant>
#include <QWidget>

#include <cmath>

namespace toolkit {

namespace {
constexpr const char* kFrameProperty = "zarvoFrame";
}

QRect pixelRect(const QRectF& f) {
    const int left = static_cast<int>(std::lround(f.left()));
    const int top = static_cast<int>(std::lround(f.top()));
    const int right = static_cast<int>(std::lround(f.left() + std::max(f.width(), 0.0)));
    const int bottom = static_cast<int>(std::lround(f.top() + std::max(f.height(), 0.0)));
    return QRect(left, top, right - left, bottom - top);
}

void setFrame(QWidget* widget, const QRectF& frame) {
    if (!widget) return;
    widget->setProperty(kFrameProperty, frame);
    widget->setGeometry(pixelRect(frame));
}

void setFrame(QWidget* widget, double x, double y, double width, double height) {
    setFrame(widget, QRectF(x, y, width, height));
}

QRectF frame(const QWidget* widget) {
    if (!widget) return {};
    const QVariant stored = widget->property(kFrameProperty);
    if (stored.isValid()) {
        const QRectF f = stored.toRectF();
        // The stored frame counts only while it still rounds to the current geometry; a widget
        // moved by other means reports its real geometry instead.
        if (pixelRect(f) == widget->geometry()) return f;
    }
    return QRectF(widget->geometry());
}

}  // namespace toolkit
