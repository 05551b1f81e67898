#pragma once
// Picture files for the cell tests, made in memory: a coloured picture in a
// format of Qt's image writers, and a small animated GIF of two frames.
#include <QColor>
#include <QSize>

#include <string>

namespace celltest {

// A picture of that size, filled with `color` and a white diagonal, encoded
// as "JPEG", "PNG" or "WEBP".
std::string picture(const char* format, QSize size, QColor color);
// A GIF of two 4 x 4 frames (red, then blue), 0.2 s each, looping.
std::string animatedGif();

}  // namespace celltest
