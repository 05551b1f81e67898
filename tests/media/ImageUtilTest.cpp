// The editor's pixel operations: every filter's matrix on known pixels, the
// quarter turns, the orientation fix and the composition of a drawing layer.
#include "media/imaging/ImageFilterPresets.h"
#include "media/imaging/ImageUtil.h"
#include "media/imaging/StringTransformTools.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <ostream>
#include <string>

namespace image_util_test {

// Wraps one non-premultiplied ARGB pixel in an image so that a filter's effect on one colour can
// be read back at (0, 0).
QImage onePixel(QRgb argb) {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, argb);
    return image;
}

// The filter's own arithmetic, written out for one channel.
int expectedChannel(const ColorMatrix& m, int row, float r, float g, float b, float a) {
    // The matrix is 4 x 5 and row-major. Each row holds the coefficients for r, g, b and a
    // followed by a constant, so a given row starts at row * 5.
    const float* k = &m[static_cast<size_t>(row) * 5];
    // The terms are summed in float in this fixed order, so the exact equality checks below depend
    // on the filter rounding the same way.
    const float v = k[4] + (((r * k[0] + g * k[1]) + b * k[2]) + a * k[3]);
    // The cast truncates toward zero (120.8 becomes 120, -0.5 becomes 0), and the result is then
    // clamped to 0..255.
    long t = static_cast<long>(v);
    return static_cast<int>(t < 0 ? 0 : t > 255 ? 255 : t);
}

// One look: its index and the title the presets give it.
struct FilterCase {
    int look;
    const char* title;
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.look << " " << c.title; }

class EveryFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(EveryFilter, MapsKnownPixelsAsItsMatrixSays) {
    const FilterCase c = GetParam();
    EXPECT_EQ(ImageFilterPresets::title(c.look), c.title);
    const auto matrix = ImageFilterPresets::matrix(c.look);
    ASSERT_TRUE(matrix);
    // Index 18 is row 3, column 3, the alpha coefficient, and it must be 1 for every look.
    EXPECT_EQ((*matrix)[18], 1.0f) << "the alpha row keeps alpha";
    // White, black, a mid tone and a saturated mix exercise both clamps and the cross terms.
    for (QRgb pixel : {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(100, 150, 200), qRgb(12, 240, 77)}) {
        const QImage out = ImageUtil::imageWithImageWithColorMatrix(onePixel(pixel), *matrix);
        const QColor got = out.pixelColor(0, 0);
        const float r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
        EXPECT_EQ(got.red(), expectedChannel(*matrix, 0, r, g, b, 255));
        EXPECT_EQ(got.green(), expectedChannel(*matrix, 1, r, g, b, 255));
        EXPECT_EQ(got.blue(), expectedChannel(*matrix, 2, r, g, b, 255));
        // Input alpha is always 255 here, so the output must be opaque.
        EXPECT_EQ(got.alpha(), 255);
    }
}

// The cases cover looks 1 through 13. Indexes 0 and 14 have no matrix, as the next test checks.
INSTANTIATE_TEST_SUITE_P(Looks, EveryFilter,
                         ::testing::Values(FilterCase{1, "LOMO"}, FilterCase{2, "黑白"}, FilterCase{3, "怀旧"},
                                           FilterCase{4, "哥特"}, FilterCase{5, "锐化"}, FilterCase{6, "淡雅"},
                                           FilterCase{7, "酒红"}, FilterCase{8, "清宁"}, FilterCase{9, "浪漫"},
                                           FilterCase{10, "光晕"}, FilterCase{11, "蓝调"}, FilterCase{12, "梦幻"},
                                           FilterCase{13, "夜色"}),
                         [](const auto& info) { return "Look" + std::to_string(info.param.look); });

TEST(ImageFilters, WorkedExamplesClampTruncateAndMakeOpaque) {
    const auto blackWhite = *ImageFilterPresets::matrix(2);
    // Black and white keeps the extremes: white stays white and black stays black.
    EXPECT_EQ(ImageUtil::imageWithImageWithColorMatrix(onePixel(qRgb(255, 255, 255)), blackWhite).pixel(0, 0),
              qRgb(255, 255, 255));
    EXPECT_EQ(ImageUtil::imageWithImageWithColorMatrix(onePixel(qRgb(0, 0, 0)), blackWhite).pixel(0, 0),
              qRgb(0, 0, 0));
    // 100 grey through "怀旧": 80 + 40.8 = 120.8, stored as 120.
    const auto old = *ImageFilterPresets::matrix(3);
    EXPECT_EQ(ImageUtil::imageWithImageWithColorMatrix(onePixel(qRgb(100, 100, 100)), old).pixel(0, 0),
              qRgb(120, 120, 120));
    // A translucent pixel is filtered on its premultiplied bytes and comes out opaque.
    const auto none = ColorMatrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    // qRgba(200, 100, 50, 128) has a premultiplied red of 200 * 128 / 255 ≈ 100.4. A red near 100
    // therefore shows that the filter reads premultiplied bytes, and alpha still comes out as 255.
    const QColor half = ImageUtil::imageWithImageWithColorMatrix(onePixel(qRgba(200, 100, 50, 128)), none)
                            .pixelColor(0, 0);
    EXPECT_EQ(half.alpha(), 255);
    EXPECT_NEAR(half.red(), 100, 1);
    // Index 0 is the untouched picture and has no matrix; index 14 is past the last look.
    EXPECT_FALSE(ImageFilterPresets::matrix(0));
    EXPECT_FALSE(ImageFilterPresets::matrix(14));
    EXPECT_EQ(ImageFilterPresets::title(0), "原图");
}

// A 3 x 2 picture whose corners differ: top-left red, top-right green,
// bottom-left blue, bottom-right white.
QImage corners() {
    // Filled black first so the middle column has a known colour.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(2, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(2, 1, qRgb(255, 255, 255));
    return image;
}

TEST(ImageRotation, QuarterTurnsMoveTheTopEdge) {
    // Code 2 turns counter-clockwise and code 3 clockwise. Both make the 3 x 2 picture 2 x 3.
    const QImage ccw = ImageUtil::imageRotation(corners(), 2);
    ASSERT_EQ(ccw.size(), QSize(2, 3));
    // Counter-clockwise: the top edge becomes the left edge, top-left goes bottom-left.
    EXPECT_EQ(ccw.pixel(0, 2), qRgb(255, 0, 0));
    EXPECT_EQ(ccw.pixel(0, 0), qRgb(0, 255, 0));
    const QImage cw = ImageUtil::imageRotation(corners(), 3);
    ASSERT_EQ(cw.size(), QSize(2, 3));
    EXPECT_EQ(cw.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(cw.pixel(1, 2), qRgb(0, 255, 0));
    // Code 1 is a half turn: red moves from (0, 0) to the opposite corner (2, 1).
    const QImage half = ImageUtil::imageRotation(corners(), 1);
    EXPECT_EQ(half.pixel(2, 1), qRgb(255, 0, 0));
    // An unlisted code such as 7 returns the picture unchanged.
    EXPECT_EQ(ImageUtil::imageRotation(corners(), 7), corners());

    // Round trips: four counter-clockwise turns, two half turns, and a counter-clockwise turn
    // followed by a clockwise one each return the original.
    QImage turned = corners();
    for (int i = 0; i < 4; ++i) turned = ImageUtil::imageRotation(turned, 2);
    EXPECT_EQ(turned, corners());
    EXPECT_EQ(ImageUtil::imageRotation(ImageUtil::imageRotation(corners(), 1), 1), corners());
    EXPECT_EQ(ImageUtil::imageRotation(ImageUtil::imageRotation(corners(), 2), 3), corners());
}

// One orientation tag, with where the red pixel and the size must end up once the bitmap is drawn
// upright.
struct OrientationCase {
    const char* name;
    ImageOrientation orientation;
    // Where the bitmap's top-left (red) pixel is shown once upright.
    QPoint redAt;
    // Upright size: the Left and Right variants turn 3 x 2 into 2 x 3.
    QSize size;
};
void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.name; }

class OrientationFix : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(OrientationFix, ShowsTheBitmapAsItsTagSays) {
    const OrientationCase c = GetParam();
    // The fixed bitmap must be retagged Up. displayedSize must report the same upright size for
    // the unfixed, tagged image.
    const OrientedImage fixed = ImageUtil::fixOrientation(OrientedImage{corners(), c.orientation});
    EXPECT_EQ(fixed.orientation, ImageOrientation::Up);
    ASSERT_EQ(fixed.bitmap.size(), c.size);
    EXPECT_EQ(fixed.bitmap.pixel(c.redAt), qRgb(255, 0, 0));
    EXPECT_EQ(OrientedImage({corners(), c.orientation}).displayedSize(), c.size);
}

// Left matches a counter-clockwise turn (red at (0, 2)), Right a clockwise one (red at (1, 0)) and
// Down a half turn. The mirrored tags also flip the picture, so UpMirrored puts red at the
// top-right (2, 0).
INSTANTIATE_TEST_SUITE_P(
    Tags, OrientationFix,
    ::testing::Values(OrientationCase{"Down", ImageOrientation::Down, {2, 1}, {3, 2}},
                      OrientationCase{"Left", ImageOrientation::Left, {0, 2}, {2, 3}},
                      OrientationCase{"Right", ImageOrientation::Right, {1, 0}, {2, 3}},
                      OrientationCase{"UpMirrored", ImageOrientation::UpMirrored, {2, 0}, {3, 2}},
                      OrientationCase{"DownMirrored", ImageOrientation::DownMirrored, {0, 1}, {3, 2}},
                      OrientationCase{"LeftMirrored", ImageOrientation::LeftMirrored, {0, 0}, {2, 3}},
                      OrientationCase{"RightMirrored", ImageOrientation::RightMirrored, {1, 2}, {2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OrientationFix, AnUprightImageComesBackUncopied) {
    const QImage image = corners();
    const OrientedImage fixed = ImageUtil::fixOrientation(OrientedImage{image, ImageOrientation::Up});
    // Equal cache keys show that the same pixel data comes back rather than a copy. The same holds
    // for fixOrientationRotation on an Up image with code 3.
    EXPECT_EQ(fixed.bitmap.cacheKey(), image.cacheKey());
    EXPECT_EQ(ImageUtil::fixOrientationRotation(OrientedImage{image, ImageOrientation::Up}, 3).bitmap.cacheKey(),
              image.cacheKey());
}

TEST(ImageComposition, TheLayerIsScaledOverTheWholePhoto) {
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    QImage layer(200, 150, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    // A 10 x 10 red patch in the layer's bottom-right corner, covering pixels 190 to 199 by 140 to
    // 149.
    QPainter(&layer).fillRect(QRect(190, 140, 10, 10), Qt::red);
    // The layer-to-photo scale is 2. The target rect is therefore 400 x 300, and the patch covers
    // 380..399 by 280..299, which contains (390, 290).
    const float s = 400.0f / 200.0f;
    const QImage out = ImageUtil::addImageToImageSubRect(layer, photo, QRectF(0, 0, s * 200, s * 150));
    ASSERT_EQ(out.size(), photo.size());
    EXPECT_EQ(QColor(out.pixel(390, 290)), QColor(Qt::red));
    // Transparent layer pixels leave the photo's blue showing.
    EXPECT_EQ(QColor(out.pixel(10, 10)), QColor(Qt::blue));
}

// The size in bytes, a length passed to the formatter (0 in most cases), and the expected text.
struct SizeCase {
    int64_t size;
    uint64_t length;
    const char* text;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.size << " " << c.text; }

class SizeTexts : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTexts, ScaleByPowersOf1024) {
    const SizeCase c = GetParam();
    EXPECT_EQ(StringTransformTools::CapacityTransformStrWithSizeWithStrLenght(c.size, c.length), c.text);
}

// 2^40 bytes, the unit shown as TB.
constexpr int64_t kTiB = 1024LL * 1024 * 1024 * 1024;
// Units step by 1024, but a value only moves up a unit once it exceeds 1000: 1000 stays 1000.00B,
// 1001 becomes 1001 / 1024 = 0.98KB, and 1024000 is 1000.00KB. Gigabytes print as G without a B.
// TB is the largest unit, so 2000 TiB stays 2000.00TB, and -1 prints in bytes. For 1536, a length
// of 5 gives 1.5KB and 4 gives 1KB, while 2 and 0 keep two decimals.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeTexts,
    ::testing::Values(SizeCase{0, 0, "0.00B"}, SizeCase{1000, 0, "1000.00B"}, SizeCase{1001, 0, "0.98KB"},
                      SizeCase{1536, 0, "1.50KB"}, SizeCase{1024000, 0, "1000.00KB"},
                      SizeCase{1048576, 0, "1.00MB"}, SizeCase{3LL << 30, 0, "3.00G"},
                      SizeCase{5 * kTiB, 0, "5.00TB"}, SizeCase{2000 * kTiB, 0, "2000.00TB"},
                      SizeCase{-1, 0, "-1.00B"}, SizeCase{1536, 5, "1.5KB"}, SizeCase{1536, 4, "1KB"},
                      SizeCase{1536, 2, "1.50KB"}),
    [](const auto& info) {
        // Test names must be identifiers, so '.' becomes '_' and '-' becomes 'm'. The length
        // suffix keeps the two 1.50KB cases apart.
        std::string name = info.param.text;
        for (char& ch : name)
            if (ch == '.') ch = '_';
            else if (ch == '-') ch = 'm';
        return name + "_len" + std::to_string(info.param.length);
    });

}  // namespace image_util_test
