#pragma once
#include <QRectF>
#include <QSizeF>

namespace toolkit {

// The screen the layouts are written for. A desktop has no status bar or
// fixed phone screen, so these are settings with a phone's values: a window
// of 375 x 667 points (one point is one logical pixel), a 20-point status bar
// strip at its top, and images drawn at scale 2.
struct ScreenMetrics {
    QSizeF size{375, 667};
    double statusBarHeight = 20;
    double scale = 2;
    double navigationBarHeight = 44;
    double tabBarHeight = 49;
};

class Screen {
public:
    static const ScreenMetrics& metrics();
    static void setMetrics(const ScreenMetrics& metrics);

    // (0, 0, width, height).
    static QRectF bounds();
    // The screen below the status bar: (0, statusBarHeight, width, height - statusBarHeight).
    static QRectF applicationFrame();
    static double scale();
    static double statusBarHeight();
};

}  // namespace toolkit
