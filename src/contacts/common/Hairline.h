#pragma once
#include <QRectF>

// The half-point separator lines of the layouts on whole pixels: a line
// keeps its row of pixels (the one its top falls in) and is at least one
// pixel thick, so a line at 59.5 of a 60-point row still shows.
class Hairline {
public:
    Hairline() = delete;

    static QRectF snap(const QRectF& line);
};
