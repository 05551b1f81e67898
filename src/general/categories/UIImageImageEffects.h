#pragma once
#include <QImage>

// Blurred, more saturated copies for header backgrounds.
class UIImageImageEffects {
public:
    static constexpr double kSaturation = 1.4;

    UIImageImageEffects() = delete;

    // The image redrawn at the screen's scale (same size in points), blurred
    // by a Gaussian of `radius` points (three box blurs), then saturated by
    // 1.4 around its luminance. A null image or one smaller than 1 × 1 point
    // gives a null image and an error line in the log.
    static QImage blurImageWithRadius(const QImage& image, double radius);
};
