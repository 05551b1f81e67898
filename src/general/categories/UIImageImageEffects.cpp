/*
 * Makes a blurred, more saturated copy of an image. The image is redrawn into a transparent
 * premultiplied RGBA canvas at the screen's scale. Three passes of a separable box blur then come
 * close to a Gaussian. `saturate` last pushes each colour away from the pixel's luminance.
 * `boxBlur` runs `boxBlurLine` over every row, then every column, and reuses one scratch vector
 * for all of them.
 */
#include "general/categories/UIImageImageEffects.h"

#include "base/Logger.h"
#include "toolkit/core/Screen.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// One pass of a box blur of odd `size` over `count` pixels of four
// channels, `stride` bytes apart; pixels beyond the ends repeat the edge.
void boxBlurLine(uchar* line, int count, int stride, int size, std::vector<int>& copy)
{
    // Sliding window: the sum starts over offsets -half..half with clamped edges, then each step
    // adds the pixel entering and drops the one leaving. For size 5, half is 2 and pixel i
    // averages i-2..i+2.
    const int half = size / 2;
    // The line is copied first because the loop overwrites `line` while later sums still need the
    // original values.
    copy.resize(static_cast<size_t>(count) * 4);
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c) {
            copy[i * 4 + c] = line[i * stride + c];
        }
    }
    auto at = [&](int i, int c) { return copy[std::clamp(i, 0, count - 1) * 4 + c]; };
    for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int k = -half; k <= half; ++k) {
            sum += at(k, c);
        }
        for (int i = 0; i < count; ++i) {
            // Adding size/2 before the division rounds to nearest: a sum of 12 with size 5 gives
            // (12+2)/5 = 2.
            line[i * stride + c] = static_cast<uchar>((sum + size / 2) / size);
            sum += at(i + half + 1, c) - at(i - half, c);
        }
    }
}

void boxBlur(QImage& image, int size)
{
    std::vector<int> copy;
    const int bytesPerLine = static_cast<int>(image.bytesPerLine());
    for (int y = 0; y < image.height(); ++y) {
        boxBlurLine(image.scanLine(y), image.width(), 4, size, copy);
    }
    for (int x = 0; x < image.width(); ++x) {
        // A column starts at pixel x's byte offset and steps a whole scan line, so padding bytes
        // at the line ends are never read.
        boxBlurLine(image.bits() + x * 4, image.height(), bytesPerLine, size, copy);
    }
}

// Moves each colour away from the pixel's luminance by `factor`; on
// premultiplied components, held within 0 and alpha.
void saturate(QImage& image, double factor)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar* pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            const double luminance = 0.2126 * pixel[0] + 0.7152 * pixel[1] + 0.0722 * pixel[2];
            for (int c = 0; c < 3; ++c) {
                const double value = luminance + factor * (pixel[c] - luminance);
                // Capping at alpha keeps the premultiplied pixel valid, since no component may
                // exceed its alpha.
                pixel[c] = static_cast<uchar>(std::clamp(std::lround(value), 0L, static_cast<long>(pixel[3])));
            }
        }
    }
}

}  // namespace

QImage UIImageImageEffects::blurImageWithRadius(const QImage& image, double radius)
{
    if (image.isNull()) {
        BLOG(Error, "*** error: image has no bitmap");
        return QImage();
    }
    const QSizeF points = image.deviceIndependentSize();
    if (points.width() < 1 || points.height() < 1) {
        BLOG(Error, "*** error: invalid size: (" << points.width() << " x " << points.height()
                                                 << "). Both dimensions must be >= 1");
        return QImage();
    }
    const double scale = toolkit::Screen::scale();
    QImage output(static_cast<int>(std::ceil(points.width() * scale)),
                  static_cast<int>(std::ceil(points.height() * scale)), QImage::Format_RGBA8888_Premultiplied);
    // Transparent fill leaves any area the drawing does not cover transparent, not uninitialised.
    output.fill(Qt::transparent);
    {
        QPainter painter(&output);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, output.width(), output.height()), image);
    }
    // Sigma is in pixels, so the blur looks the same in points on any scale.
    const double sigma = radius * scale;
    // A zero or negative radius skips the blur but still saturates.
    if (sigma > FLT_EPSILON) {
        // Three box blurs of this size come close to a Gaussian of sigma.
        int size = static_cast<int>(std::floor(sigma * 3 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5));
        // The box needs a centre pixel, so an even size grows by one: sigma 2 gives floor(3.76 +
        // 0.5) = 4, then 5.
        if (size % 2 != 1) {
            size += 1;
        }
        for (int pass = 0; pass < 3; ++pass) {
            boxBlur(output, size);
        }
    }
    saturate(output, kSaturation);
    // The ratio makes the pixel-sized output report the same point size as the input.
    output.setDevicePixelRatio(scale);
    return output;
}
