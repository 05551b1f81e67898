/*
 * Tests the named-picture bundle and the image helpers built on it: picking the scale variant of a
 * file, reporting missing names, caching, stretching by cap insets, and fitting or squaring a
 * picture. The ImageBundle fixture points the shared bundle at a fresh temporary folder and writes
 * pictures whose colour shows which file was read. On teardown it clears the folder and the screen
 * settings, so later tests start from the defaults. The fit and square tests build their pictures
 * in memory and need no folder.
 */
#include "general/categories/UIImageBrom.h"
#include "general/categories/UtilityImages.h"

#include "base/LogCapture.h"
#include "general/ImageTestSupport.h"
#include "toolkit/drawing/ImageBundle.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using generaltest::paintedImage;
using generaltest::solidImage;

// A bundle folder of our own with a few pictures in it.
class ImageBundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        toolkit::ImageBundle::shared().setFolder(folder_.path());
        // Each variant of pic has its own colour, so the pixel at (0, 0) shows whether the 1x file
        // (red) or the 2x file (blue) was read.
        write("pic.png", solidImage(10, 10, Qt::red));
        write("pic@2x.png", solidImage(20, 20, Qt::blue));
        write("plain.png", solidImage(6, 4, Qt::green));
        // large has only a 3x file and plain only an unsuffixed one, so a screen scale of 2 must
        // fall back upward for one and downward for the other.
        write("large@3x.png", solidImage(30, 30, Qt::yellow));
        write("photo.jpg", solidImage(8, 8, Qt::white));
        // 30 × 30 points: red corners of 10, green edges, a blue middle.
        write("frame.png", frame(1));
        // Asked for as frame2x.png, so only the @2x file exists: 60 × 60 pixels that must still
        // act as 30 × 30 points with insets of 10 points.
        write("frame2x@2x.png", frame(2));
    }
    void TearDown() override
    {
        // The bundle is shared by every test, and the temporary folder is deleted with the
        // fixture, so the folder must not stay set.
        toolkit::ImageBundle::shared().setFolder(QString());
        generaltest::resetScreen();
    }

    void write(const char* name, const QImage& image)
    {
        ASSERT_TRUE(image.save(folder_.filePath(name)));
    }

    // frame(2) is 60 × 60 pixels with caps of 20: a pixel within the cap on both axes is a corner,
    // and one within it on one axis is an edge.
    static QImage frame(int scale)
    {
        const int cap = 10 * scale;
        const int side = 30 * scale;
        return paintedImage(side, side, [&](int x, int y) {
            const bool edgeX = x < cap || x >= side - cap;
            const bool edgeY = y < cap || y >= side - cap;
            if (edgeX && edgeY) return QColor(Qt::red);
            if (edgeX || edgeY) return QColor(Qt::green);
            return QColor(Qt::blue);
        });
    }

    QTemporaryDir folder_;
};

TEST_F(ImageBundle, NamedPictureChoosesTheScaleVariant)
{
    struct Case {
        const char* name;
        double screenScale;
        QSize pixels;
        double scale;
        QColor colour;
    };
    // A name without an extension, or with an @2x suffix, still finds the file. An @2x or @3x file
    // keeps its own ratio at any screen scale, and a name with no file for the screen's scale uses
    // the file there is.
    const Case cases[] = {
        {"pic.png", 2, {20, 20}, 2, Qt::blue},
        {"pic", 2, {20, 20}, 2, Qt::blue},
        {"pic@2x.png", 2, {20, 20}, 2, Qt::blue},
        {"pic.png", 1, {10, 10}, 1, Qt::red},
        {"pic@2x.png", 1, {20, 20}, 2, Qt::blue},
        {"plain.png", 2, {6, 4}, 1, Qt::green},
        {"large.png", 2, {30, 30}, 3, Qt::yellow},
        {"large@3x.png", 1, {30, 30}, 3, Qt::yellow},
        {"photo.jpg", 2, {8, 8}, 1, Qt::white},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at screen scale " + std::to_string(c.screenScale));
        generaltest::setScreenScale(c.screenScale);
        // Needed because pic.png is asked for at scale 2 and then at 1: a kept copy would be the
        // blue 2x picture where red is expected.
        toolkit::ImageBundle::shared().setFolder(folder_.path());  // empties the cache
        QImage image = UIImageBrom::imageWithName(c.name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.pixels);
        EXPECT_EQ(image.devicePixelRatio(), c.scale);
        EXPECT_EQ(image.pixelColor(0, 0), c.colour);
    }
}

TEST_F(ImageBundle, MissingPictureIsNullAndLogged)
{
    basetest::LogCapture log;
    EXPECT_TRUE(UIImageBrom::imageWithName("radio_missing.png").isNull());
    // The empty name also gives a null image, but no warning and no record, so exactly one warning
    // names the missing file.
    EXPECT_TRUE(UIImageBrom::imageWithName("").isNull());
    ASSERT_EQ(log.texts(base::LogLevel::Warn).size(), 1u);
    EXPECT_NE(log.texts(base::LogLevel::Warn)[0].find("radio_missing.png"), std::string::npos);
    // Recorded too: a screen asking for it would fail its test.
    EXPECT_EQ(toolkit::ImageBundle::shared().takeMissing(), QStringList{"radio_missing.png"});
}

TEST_F(ImageBundle, LoadedOnceThenCached)
{
    QImage first = UIImageBrom::imageWithName("plain.png");
    // With the file gone, the second load can only come from the cache; the equal cacheKey shows
    // the same image data came back.
    std::filesystem::remove(folder_.filePath("plain.png").toStdString());
    QImage again = UIImageBrom::imageWithName("plain.png");
    EXPECT_EQ(again.cacheKey(), first.cacheKey());
}

TEST_F(ImageBundle, StretchableFrameKeepsItsCorners)
{
    // An empty or missing name gives a null stretchable image; only the missing name is recorded.
    EXPECT_TRUE(UtilityImages::adjustImageFillSize("", {10, 10, 10, 10}).isNull());
    EXPECT_TRUE(UtilityImages::adjustImageFillSize("no_such_bar.png", {10, 10, 10, 10}).isNull());
    EXPECT_EQ(toolkit::ImageBundle::shared().takeMissing(), QStringList{"no_such_bar.png"});

    for (const char* name : {"frame.png", "frame2x.png"}) {
        SCOPED_TRACE(name);
        ResizableImage stretchable = UtilityImages::adjustImageFillSize(name, {10, 10, 10, 10});
        ASSERT_FALSE(stretchable.isNull());
        EXPECT_EQ(stretchable.size(), QSizeF(30, 30));
        EXPECT_EQ(stretchable.capInsets(), (EdgeInsets{10, 10, 10, 10}));

        // With 10-point caps in a 100 × 60 drawing, columns 0–9 and 90–99 and rows 0–9 and 50–59
        // keep the picture's edges. So (94, 5) falls in a red corner, (50, 5) on the stretched
        // green top edge and (50, 30) in the blue middle.
        QImage target(100, 60, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        {
            QPainter painter(&target);
            stretchable.drawInRect(painter, QRectF(0, 0, 100, 60));
        }
        struct Probe {
            QPoint at;
            QColor colour;
        };
        const Probe probes[] = {
            {{5, 5}, Qt::red},    {{94, 5}, Qt::red},    {{5, 54}, Qt::red},   {{94, 54}, Qt::red},
            {{50, 5}, Qt::green}, {{50, 54}, Qt::green}, {{5, 30}, Qt::green}, {{94, 30}, Qt::green},
            {{12, 12}, Qt::blue}, {{50, 30}, Qt::blue},  {{87, 47}, Qt::blue},
        };
        for (const Probe& probe : probes) {
            EXPECT_EQ(target.pixelColor(probe.at), probe.colour) << probe.at.x() << "," << probe.at.y();
        }
    }
}

// Unequal insets: top 4, left 6, bottom 2, right 8 keep their own widths.
TEST_F(ImageBundle, StretchableFrameUsesEachInset)
{
    // Rows 0–3 are red and rows 8–9 green; of the rows between, columns 0–5 are yellow, columns
    // 12–19 cyan and the rest blue.
    write("bar.png", paintedImage(20, 10, [](int x, int y) {
              if (y < 4) return QColor(Qt::red);
              if (y >= 8) return QColor(Qt::green);
              if (x < 6) return QColor(Qt::yellow);
              if (x >= 12) return QColor(Qt::cyan);
              return QColor(Qt::blue);
          }));
    ResizableImage bar = UtilityImages::adjustImageFillSize("bar.png", {4, 6, 2, 8});
    QImage target(60, 30, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    {
        QPainter painter(&target);
        bar.drawInRect(painter, QRectF(0, 0, 60, 30));
    }
    // In the 60 × 30 drawing each inset keeps its own width: red ends at row 3, green starts at
    // row 28 (30 − 2), yellow ends at column 5 and cyan starts at column 52 (60 − 8).
    EXPECT_EQ(target.pixelColor(30, 3), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(30, 4), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(30, 27), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(30, 28), QColor(Qt::green));
    EXPECT_EQ(target.pixelColor(5, 15), QColor(Qt::yellow));
    EXPECT_EQ(target.pixelColor(6, 15), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(51, 15), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(52, 15), QColor(Qt::cyan));
}

TEST(UtilityImageFit, FitsTheLongerSide)
{
    struct Case {
        const char* name;
        QImage image;
        QSizeF bound;
        QSize fitted;
    };
    // The longer side, in points, is matched to the bound: 400 × 100 halves to 200 × 50. 400 × 200
    // at scale 2 is 200 × 100 points and becomes 100 × 50 pixels at ratio 1. 300 × 290 scales by
    // 2/3 to 200 × 193.3, given as 194, which passes the height bound of 100.
    const Case cases[] = {
        {"wide", solidImage(400, 100, Qt::red), {200, 200}, {200, 50}},
        {"tall", solidImage(100, 400, Qt::red), {200, 200}, {50, 200}},
        {"fits already", solidImage(150, 150, Qt::red), {200, 200}, {150, 150}},
        {"points, not pixels", solidImage(400, 200, Qt::red, 2), {100, 100}, {100, 50}},
        {"other side may exceed", solidImage(300, 290, Qt::red), {200, 100}, {200, 194}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage fitted = UtilityImages::image(c.image, c.bound);
        EXPECT_EQ(fitted.size(), c.fitted);
        EXPECT_EQ(fitted.devicePixelRatio(), 1);
        EXPECT_EQ(generaltest::opaqueBounds(fitted), QRect(QPoint(0, 0), c.fitted));
    }
    EXPECT_TRUE(UtilityImages::image(QImage(), {10, 10}).isNull());
}

TEST(UtilityImageSquare, ShorterSideFillsTheSquare)
{
    // Left half red, right half blue (wide), or top red, bottom blue (tall).
    const QImage wide = paintedImage(200, 100, [](int x, int) { return x < 100 ? QColor(Qt::red) : QColor(Qt::blue); });
    const QImage tall = paintedImage(100, 200, [](int, int y) { return y < 100 ? QColor(Qt::red) : QColor(Qt::blue); });
    struct Probe {
        QPoint at;
        QColor colour;
    };
    struct Case {
        const char* name;
        QImage image;
        double side;
        QRect drawn;  // the drawn pixels, cut to the square
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        // Drawn 100 × 50 at (-25, 0): the middle of the picture.
        {"wide", wide, 50, {0, 0, 50, 50}, {{{24, 25}, Qt::red}, {{25, 25}, Qt::blue}}},
        {"tall", tall, 50, {0, 0, 50, 50}, {{{25, 24}, Qt::red}, {{25, 25}, Qt::blue}}},
        {"square larger than the picture: unscaled, centred", solidImage(40, 30, Qt::red), 60, {10, 15, 40, 30}, {}},
        // Larger than the shorter side only: unscaled at (-15, 10).
        {"between the sides", solidImage(150, 100, Qt::red), 120, {0, 10, 120, 100}, {}},
        // ceil(101 × 20 / 40) = 51 wide at floor(-15.5) = -16, so the colour
        // change falls between pixels 8 and 9 (at -15 it would fall after 9).
        {"odd overflow", paintedImage(101, 40, [](int x, int) { return x < 50 ? QColor(Qt::red) : QColor(Qt::blue); }),
         20, {0, 0, 20, 20}, {{{8, 10}, Qt::red}, {{9, 10}, Qt::blue}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The shorter side is scaled to the square's side and the overflow is centred and cut off.
        // For wide, 200 × 100 at side 50 halves, so the colour change at x 100 lands at 50 − 25 =
        // 25.
        QImage square = UtilityImages::squareImage(c.image, c.side);
        EXPECT_EQ(square.size(), QSize(static_cast<int>(c.side), static_cast<int>(c.side)));
        EXPECT_EQ(square.devicePixelRatio(), 1);
        // Where the picture is smaller than the square, the rest stays transparent, so the opaque
        // bounds give the drawn rectangle.
        EXPECT_EQ(generaltest::opaqueBounds(square), c.drawn);
        for (const Probe& probe : c.probes) {
            // Scaled smoothly: within a step of the colour.
            EXPECT_LE(generaltest::colourDistance(square.pixelColor(probe.at), probe.colour), 2)
                << probe.at.x() << "," << probe.at.y();
        }
    }
    EXPECT_TRUE(UtilityImages::squareImage(QImage(), 50).isNull());
}

}  // namespace
