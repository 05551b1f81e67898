#pragma once
#include <QImage>

// A grey copy that keeps size, scale and transparency (head images of
// offline users).
class UIImageRotate {
public:
    UIImageRotate() = delete;

    // Every pixel's red, green and blue become (299 R + 587 G + 114 B) / 1000
    // (integer division) of its premultiplied components; alpha stays.
    static QImage grayImage(const QImage& image);
};
