/*
 * Keeps one process-wide ScreenMetrics, built with its defaults on first use; every Screen
 * accessor reads it and setMetrics overwrites it, with no lock.
 */
#include "toolkit/core/Screen.h"

namespace toolkit {

namespace {
ScreenMetrics& current() {
    static ScreenMetrics m;
    return m;
}
}  // namespace

const ScreenMetrics& Screen::metrics() {
    return current();
}

void Screen::setMetrics(const ScreenMetrics& metrics) {
    current() = metrics;
}

QRectF Screen::bounds() {
    return QRectF(QPointF(0, 0), current().size);
}

QRectF Screen::applicationFrame() {
    const auto& m = current();
    // With the defaults of 375 x 667 and a 20-point bar, this gives (0, 20, 375, 647).
    return QRectF(0, m.statusBarHeight, m.size.width(), m.size.height() - m.statusBarHeight);
}

double Screen::scale() {
    return current().scale;
}

double Screen::statusBarHeight() {
    return current().statusBarHeight;
}

}  // namespace toolkit
