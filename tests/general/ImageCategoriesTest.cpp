/*
 * Tests the image category helpers: a one-point colour image, reduction to standard quality for
 * the screen, aspect-fit scaling onto a transparent canvas, two greyscale conversions, and blur
 * with raised saturation. Several helpers read the screen size or scale from toolkit::Screen, so
 * cases set those first. The fixture's TearDown restores the defaults for the next test. Each test
 * builds its pictures in memory and reads back sizes, ratios and pixels.
 */
#include "general/categories/UIImageGrayImage.h"
#include "general/categories/UIImageImageEffects.h"
#include "general/categories/UIImageRotate.h"
#include "general/categories/UIImageUtility.h"

#include "base/LogCapture.h"
#include "general/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using generaltest::opaqueBounds;
using generaltest::paintedImage;
using generaltest::solidImage;

class ImageCategories : public ::testing::Test {
protected:
    void TearDown() override { generaltest::resetScreen(); }
};

TEST_F(ImageCategories, OnePointOfAColour)
{
    for (QColor colour : {QColor(255, 0, 0), QColor(0, 128, 255, 128), QColor(Qt::transparent)}) {
        QImage image = UIImageUtility::imageFromColor(colour);
        EXPECT_EQ(image.size(), QSize(1, 1));
        EXPECT_EQ(image.devicePixelRatio(), 1);
        QColor pixel = image.pixelColor(0, 0);
        EXPECT_EQ(pixel.alpha(), colour.alpha());
        // Channels are compared only for the opaque colour; for the translucent ones only alpha is
        // held to be exact.
        if (colour.alpha() == 255) {
            EXPECT_EQ(pixel, colour);
        }
    }
}

TEST_F(ImageCategories, StandardQualityReducesToTwiceTheScreensLongerSide)
{
    struct Case {
        const char* name;
        QSize screen;
        QSize image;
        QSize reduced;  // empty: the same image comes back
    };
    // The limit is twice the screen's longer side, 2 × 667 = 1334 pixels. 4000 × 3000 scales by
    // 1334 / 4000 to 1334 × 1000.5, given as 1001. On a 320 × 480 screen the limit is 960, so 2000
    // × 1000 becomes 960 × 480. At exactly 1334 the image is still drawn again; only below the
    // limit does the same image return.
    const Case cases[] = {
        {"photo, 4000 × 3000 → 1334 × 1000.5", {375, 667}, {4000, 3000}, {1334, 1001}},
        {"portrait photo", {375, 667}, {1500, 2000}, {1001, 1334}},
        {"exactly the limit: drawn again", {375, 667}, {1334, 100}, {1334, 100}},
        {"smaller than the limit", {375, 667}, {1333, 1000}, {}},
        {"another screen", {320, 480}, {2000, 1000}, {960, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        generaltest::setScreenSize(c.screen);
        QImage image = solidImage(c.image.width(), c.image.height(), Qt::red, 2);
        QImage reduced = UIImageUtility::sdImage(image);
        if (c.reduced.isEmpty()) {
            EXPECT_EQ(reduced.cacheKey(), image.cacheKey());
            continue;
        }
        EXPECT_EQ(reduced.size(), c.reduced);
        EXPECT_EQ(reduced.devicePixelRatio(), 1);
        EXPECT_EQ(reduced.pixelColor(reduced.width() / 2, reduced.height() / 2), QColor(Qt::red));
    }
}

TEST_F(ImageCategories, ScaleToSizeCentresAnAspectFitCopy)
{
    struct Case {
        const char* name;
        QSize image;
        QSizeF target;
        double screenScale;
        QRect drawnPixels;
    };
    // The picture is fitted into the target in points, centred, then laid out at the screen's
    // scale. 100 × 50 into 80 × 80 becomes 80 × 40 at y 20, which is (0, 40, 160, 80) in pixels at
    // scale 2. 3 × 2 into 10 × 10 becomes 10 × 6.67 with its y offset cut to 1 point: 2 pixels
    // down and 13 opaque rows.
    const Case cases[] = {
        // 100 × 50 into 80 × 80: 80 × 40 at (0, 20) points.
        {"wide into square", {100, 50}, {80, 80}, 2, {0, 40, 160, 80}},
        {"tall into square", {50, 100}, {80, 80}, 2, {40, 0, 80, 160}},
        {"at scale 3", {100, 50}, {80, 80}, 3, {0, 60, 240, 120}},
        // 3 × 2 into 10 × 10: the offset 1.67 is cut to 1, not rounded.
        {"offset cut toward zero", {3, 2}, {10, 10}, 2, {0, 2, 20, 13}},
        {"enlarged", {10, 10}, {40, 20}, 1, {10, 0, 20, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        generaltest::setScreenScale(c.screenScale);
        QImage scaled = UIImageUtility::scaleToSize(solidImage(c.image.width(), c.image.height(), Qt::blue), c.target);
        EXPECT_EQ(scaled.devicePixelRatio(), c.screenScale);
        // The canvas is the whole target at the screen's scale, not just the fitted picture.
        EXPECT_EQ(scaled.size(), (c.target * c.screenScale).toSize());
        EXPECT_EQ(opaqueBounds(scaled), c.drawnPixels);
    }
    EXPECT_TRUE(UIImageUtility::scaleToSize(QImage(), {10, 10}).isNull());
}

TEST_F(ImageCategories, GreyCopyKeepsSizeScaleAndAlpha)
{
    struct Case {
        const char* name;
        QColor colour;
        int grey;
        int alpha;
    };
    // Premultiplied components: half-transparent red is (128, 0, 0, 128).
    const Case cases[] = {
        {"red", QColor(255, 0, 0), 76, 255},      {"green", QColor(0, 255, 0), 149, 255},
        {"blue", QColor(0, 0, 255), 29, 255},     {"white", QColor(255, 255, 255), 255, 255},
        {"black", QColor(0, 0, 0), 0, 255},       {"half-transparent red", QColor(255, 0, 0, 128), 38, 128},
        {"transparent", QColor(0, 0, 0, 0), 0, 0},
    };
    const int count = static_cast<int>(std::size(cases));
    // The seven colours sit side by side in one picture at scale 2. Row 1 is read as raw
    // premultiplied bytes, so half-transparent red gives 38, about half of red's 76.
    QImage image = paintedImage(count, 3, [&](int x, int) { return cases[x].colour; }, 2);
    QImage grey = UIImageRotate::grayImage(image);
    ASSERT_EQ(grey.size(), image.size());
    EXPECT_EQ(grey.devicePixelRatio(), 2);
    EXPECT_TRUE(grey.hasAlphaChannel());
    QImage raw = grey.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    for (int x = 0; x < count; ++x) {
        SCOPED_TRACE(cases[x].name);
        const uchar* pixel = raw.constScanLine(1) + x * 4;
        EXPECT_EQ(pixel[0], cases[x].grey);
        EXPECT_EQ(pixel[1], cases[x].grey);
        EXPECT_EQ(pixel[2], cases[x].grey);
        EXPECT_EQ(pixel[3], cases[x].alpha);
    }
    EXPECT_TRUE(UIImageRotate::grayImage(QImage()).isNull());
}

TEST_F(ImageCategories, GreyscaleIsOpaqueOnePixelPerPoint)
{
    struct Case {
        const char* name;
        QImage image;
        QSize size;
        int grey;
    };
    // One pixel per point: 8 × 4 at scale 2 becomes 4 × 2, and 3 × 3 at scale 3 becomes 1 × 1.
    // With no alpha, a transparent picture reads as black.
    const Case cases[] = {
        {"scale 2 is halved", solidImage(8, 4, Qt::red, 2), {4, 2}, 76},
        {"scale 1 kept", solidImage(5, 3, Qt::blue), {5, 3}, 29},
        {"transparent turns black", solidImage(4, 4, Qt::transparent, 2), {2, 2}, 0},
        {"white", solidImage(3, 3, Qt::white, 3), {1, 1}, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage grey = UIImageGrayImage::grayscaleImage(c.image);
        EXPECT_EQ(grey.size(), c.size);
        EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
        EXPECT_FALSE(grey.hasAlphaChannel());
        EXPECT_EQ(grey.devicePixelRatio(), 1);
        EXPECT_EQ(grey.constScanLine(0)[0], c.grey);
    }
}

TEST_F(ImageCategories, BlurSmoothsEdgesAndRaisesSaturation)
{
    // A flat colour is not changed by the blur; saturation 1.4 moves it away
    // from its luminance: (200, 100, 100) → (231, 91, 91).
    QImage flat = UIImageImageEffects::blurImageWithRadius(solidImage(10, 6, QColor(200, 100, 100)), 3);
    // 10 × 6 at scale 1 comes back 20 × 12 at ratio 2, because the blur draws at the screen's
    // scale, which is 2 after resetScreen.
    ASSERT_EQ(flat.size(), QSize(20, 12));
    EXPECT_EQ(flat.devicePixelRatio(), 2);
    for (QPoint at : {QPoint(0, 0), QPoint(10, 6), QPoint(19, 11)}) {
        QColor pixel = flat.pixelColor(at);
        EXPECT_NEAR(pixel.red(), 231, 2);
        EXPECT_NEAR(pixel.green(), 91, 2);
        EXPECT_NEAR(pixel.blue(), 91, 2);
    }
    QColor grey = UIImageImageEffects::blurImageWithRadius(solidImage(4, 4, QColor(90, 90, 90)), 1).pixelColor(3, 3);
    EXPECT_EQ(grey, QColor(90, 90, 90));

    // Black left half, white right half: the blur widens the edge with the radius.
    QImage edge = paintedImage(40, 4, [](int x, int) { return x < 20 ? QColor(Qt::black) : QColor(Qt::white); });
    // Counts the columns of row 2 that are neither near black nor near white, and checks that
    // brightness never falls to the right and that both ends keep their colour.
    auto blendedPixels = [&](double radius) {
        QImage blurred = UIImageImageEffects::blurImageWithRadius(edge, radius);
        int blended = 0;
        int previous = -1;
        for (int x = 0; x < blurred.width(); ++x) {
            int value = blurred.pixelColor(x, 2).red();
            EXPECT_GE(value, previous) << "x " << x;  // never darker to the right
            previous = value;
            blended += value > 5 && value < 250;
        }
        EXPECT_EQ(blurred.pixelColor(0, 2).red(), 0);
        EXPECT_EQ(blurred.pixelColor(blurred.width() - 1, 2).red(), 255);
        return blended;
    };
    // Without blur only the redraw at the screen's scale blends the edge.
    const int sharp = blendedPixels(0);
    EXPECT_LE(sharp, 2);
    const int narrow = blendedPixels(1);
    const int wide = blendedPixels(4);
    EXPECT_GT(narrow, sharp + 2);
    EXPECT_GT(wide, narrow);

    // Transparency stays.
    QImage clear = UIImageImageEffects::blurImageWithRadius(solidImage(6, 6, Qt::transparent), 2);
    EXPECT_EQ(clear.pixelColor(5, 5).alpha(), 0);
}

TEST_F(ImageCategories, BlurRefusesImagesWithoutPixelsOrBelowOnePoint)
{
    // Each one is refused with one logged error: the null image, 1 × 1 at scale 2 (half a point)
    // and 4 × 1 at scale 2 (half a point high). 2 × 2 at scale 2 is a whole point and is blurred.
    for (const QImage& image : {QImage(), solidImage(1, 1, Qt::red, 2), solidImage(4, 1, Qt::red, 2)}) {
        basetest::LogCapture log;
        EXPECT_TRUE(UIImageImageEffects::blurImageWithRadius(image, 1).isNull());
        EXPECT_EQ(log.texts(base::LogLevel::Error).size(), 1u);
    }
    EXPECT_FALSE(UIImageImageEffects::blurImageWithRadius(solidImage(2, 2, Qt::red, 2), 1).isNull());
}

}  // namespace
