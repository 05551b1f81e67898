#pragma once
// Small images made and read by the image tests.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSizeF>

#include "toolkit/core/Screen.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace generaltest {

// w × h pixels at `scale`, each pixel the colour `paint` gives for it.
inline QImage paintedImage(int w, int h, const std::function<QColor(int x, int y)>& paint, double scale = 1)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.setPixelColor(x, y, paint(x, y));
        }
    }
    image.setDevicePixelRatio(scale);
    return image;
}

inline QImage solidImage(int w, int h, QColor colour, double scale = 1)
{
    return paintedImage(w, h, [&](int, int) { return colour; }, scale);
}

// The largest difference of the two colours in any channel (0 to 255).
inline int colourDistance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
                     std::abs(a.alpha() - b.alpha())});
}

// The pixels whose opacity is at least half, as one rectangle.
inline QRect opaqueBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) >= 128) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// The screen the image operations are made for (a setting; the phone's
// values by default).
inline void setScreenSize(QSizeF size)
{
    toolkit::ScreenMetrics metrics = toolkit::Screen::metrics();
    metrics.size = size;
    toolkit::Screen::setMetrics(metrics);
}

inline void setScreenScale(double scale)
{
    toolkit::ScreenMetrics metrics = toolkit::Screen::metrics();
    metrics.scale = scale;
    toolkit::Screen::setMetrics(metrics);
}

inline void resetScreen()
{
    toolkit::Screen::setMetrics(toolkit::ScreenMetrics());
}

}  // namespace generaltest
