#pragma once
#include <QSizeF>

// The screen the layouts are made for. A desktop window has no fixed screen,
// so its size in points and its scale (pixels per point) are settings, set
// to the phone's values: 375 × 667 points at scale 2.
class MainScreen {
public:
    static constexpr double kDefaultWidth = 375;
    static constexpr double kDefaultHeight = 667;
    static constexpr double kDefaultScale = 2;

    static QSizeF bounds();
    static double scale();
    static double longerSide();

    static void setBounds(QSizeF bounds);
    static void setScale(double scale);
    // Back to the phone's values.
    static void reset();
};
