/*
 * Checks the toolkit's drawing helpers against real rendering: text measurement and its shared
 * size cache, glyph coverage for Chinese and emoji, the shared picture bundle and its name
 * spellings, image encoding and decoding, fractional frames and colours, stretched and rounded
 * image views, and background colours inside several kinds of container. Most tests draw widgets
 * into QImages, either with drawnAlone over a transparent image or with grab(), and then read
 * single pixels, so each expected pixel depends on the geometry set up just before it.
 * TextSize::shared() and ImageBundle::shared() are process-wide. Tests clear the cache before
 * counting entries, set a large capacity again at the end and take the recorded missing name, so
 * the next test starts from a known state.
 */
#include "qtsupport/ScreenTest.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/CornerRadius.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/drawing/ImageCodec.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/drawing/TextSize.h"
#include "toolkit/input/TextField.h"
#include "toolkit/lists/TableView.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <functional>

using toolkit::Fonts;
using toolkit::ImageBundle;
using toolkit::ImageCodec;
using toolkit::TextSize;

namespace {

// What a view draws, over nothing (grab() would fill in the background).
QImage drawnAlone(QWidget& view) {
    // Filling with transparent first means any pixel still at alpha 0 afterwards was left undrawn
    // by the view, which the bubble and round-corner checks rely on.
    QImage out(view.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves out the window background, and an empty
    // QRegion renders the whole widget at the origin of out.
    view.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

using DrawingTest = qttest::ScreenTest;

// missingGlyphs returns the characters the font cannot draw, joined together, so an empty QString
// means every character of the text is covered.
TEST_F(DrawingTest, ChineseAndEmojiTextsLayOutWithNoMissingGlyph) {
    // Fails on a machine without the fonts the install script brings.
    const QFont font = Fonts::fontWithName("FZLTHJW--GB1-0", 16);
    // The samples mix CJK punctuation, emoji (including a flag pair), currency and typographic
    // symbols with Latin, so fallback fonts are exercised as well as the named one.
    for (const QString text : {QStringLiteral("你好，世界：今天下午三点开会"), QStringLiteral("收到 😀👍🎉"),
                               QStringLiteral("Mixed 中英文 text ✓ 🇨🇳"), QStringLiteral("¥100 — «引号» №")}) {
        // Streaming the text into the failure message names the sample that lost a glyph.
        EXPECT_EQ(TextSize::missingGlyphs(text, font), QString()) << text.toStdString();
    }
    // And the check itself sees a character nothing can draw.
    const QString unassigned = QString::fromUcs4(U"a\U0010FFFD");
    // Only the supplementary code point comes back, so the plain 'a' before it counts as drawable
    // and the result holds just the undrawable character.
    EXPECT_EQ(TextSize::missingGlyphs(unassigned, font), QString::fromUcs4(U"\U0010FFFD"));
}

// A width of 0 lays the text out on one line; 200 wraps it. Each distinct combination of text,
// font and width is one cache entry, and a repeat of the same combination is a hit.
TEST_F(DrawingTest, TextSizesWrapToTheWidthAndComeFromTheCacheTheSecondTime) {
    auto& sizes = TextSize::shared();
    // The cache is shared by the whole process, so it is emptied before the entry counts below are
    // checked.
    sizes.clear();
    const QFont font = Fonts::systemFont(16);
    const QString text = QStringLiteral("这是一条比较长的消息，用来看看换行以后的高度是不是会增加。 And some Latin words too.");
    const QSizeF oneLine = sizes.sizeFor(text, font, 0);
    const QSizeF wrapped = sizes.sizeFor(text, font, 200);
    EXPECT_LE(wrapped.width(), 200);
    // A height above twice the single-line height means the wrapped text takes at least three
    // lines.
    EXPECT_GT(wrapped.height(), oneLine.height() * 2);
    EXPECT_GT(oneLine.width(), 200);
    // One entry for the width-0 layout and one for the width-200 layout.
    EXPECT_EQ(sizes.size(), 2u);

    // The same key returns an equal size and leaves the count at 2.
    EXPECT_EQ(sizes.sizeFor(text, font, 200), wrapped);
    EXPECT_EQ(sizes.size(), 2u);  // a hit, no new entry
    // Another font or width is another entry.
    sizes.sizeFor(text, Fonts::boldSystemFont(16), 200);
    // A width that differs by a single point is still a separate key, so the count reaches 4.
    sizes.sizeFor(text, font, 201);
    EXPECT_EQ(sizes.size(), 4u);
    // measure, called on the class, gives the same size as the cached entry for the same
    // arguments.
    EXPECT_EQ(TextSize::measure(text, font, 200), wrapped);

    // Newlines break lines; an empty text takes no room.
    EXPECT_GT(sizes.sizeFor("a\nb", font, 0).height(), sizes.sizeFor("a b", font, 0).height());
    // An empty text gives a zero size even when a width limit is given.
    EXPECT_EQ(sizes.sizeFor("", font, 100), QSizeF(0, 0));

    // Lowering the capacity below the 8 entries now held trims the cache to 3 at once.
    sizes.setCapacity(3);
    EXPECT_EQ(sizes.size(), 3u);
    // A large capacity is set again so later tests using the shared cache are not held to three
    // entries.
    sizes.setCapacity(50000);
}

// Every name the bundle lists must load to a non-null image with devicePixelRatio 2.0.
TEST_F(DrawingTest, EveryPictureOfTheBundleLoadsAtScreenScale) {
    auto& bundle = ImageBundle::shared();
    const QStringList names = bundle.names();
    // Stops the test on an empty bundle, where the loop below would pass without checking
    // anything.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const QImage img = bundle.image(name);
        ASSERT_FALSE(img.isNull()) << name.toStdString();
        EXPECT_EQ(img.devicePixelRatio(), 2.0) << name.toStdString();
    }
    // The screens' spellings of a name reach the same picture.
    const QImage radio = bundle.image("radio_checked.png");
    // At ratio 2 the 16x16 logical size is 32x32 pixels.
    EXPECT_EQ(radio.deviceIndependentSize(), QSizeF(16, 16));
    // Equal cache keys mean the '@2x.png' spelling and the bare name give the same image data.
    EXPECT_EQ(bundle.image("im_sent_msg_bg@2x.png").cacheKey(), bundle.image("im_sent_msg_bg").cacheKey());
    EXPECT_EQ(ImageBundle::baseName("a/b/barbuttonicon_back@3x.png"), "barbuttonicon_back");
}

// A name the bundle lacks yields a null image and is recorded as missing.
TEST_F(DrawingTest, AMissingPictureIsRecordedNotBlank) {
    auto& bundle = ImageBundle::shared();
    EXPECT_TRUE(bundle.image("no_such_picture.png").isNull());
    // contains is asked with the bare name, without extension.
    EXPECT_FALSE(bundle.contains("no_such_picture"));
    // The fixture fails a test that leaves a missing name behind; this one takes it.
    EXPECT_EQ(bundle.takeMissing(), QStringList{"no_such_picture.png"});
}

// A 40x20 image with a white left half and a green right half goes through each codec; the pixel
// at (30, 10) lies in the green half.
TEST_F(DrawingTest, PicturesRoundTripThroughPngJpegAndGif) {
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(QColor(0x11, 0xCD, 0x6E));
    // The temporary QPainter is destroyed at the end of the statement, so the white fill is
    // finished before any encoding.
    QPainter(&img).fillRect(0, 0, 20, 20, Qt::white);

    const QImage png = ImageCodec::decode(ImageCodec::encodePng(img));
    EXPECT_EQ(png.size(), img.size());
    // PNG is lossless, so the green pixel comes back exactly.
    EXPECT_EQ(png.pixel(30, 10), img.pixel(30, 10));
    // format names the encoding found in the bytes themselves.
    EXPECT_EQ(ImageCodec::format(ImageCodec::encodePng(img)), "png");

    // The second argument is the JPEG quality, 90.
    const QByteArray jpeg = ImageCodec::encodeJpeg(img, 90);
    EXPECT_EQ(ImageCodec::format(jpeg), "jpeg");
    const QImage j = ImageCodec::decode(jpeg);
    EXPECT_EQ(j.size(), img.size());
    // JPEG is lossy, so green may differ from 0xCD by up to 8.
    EXPECT_NEAR(qGreen(j.pixel(30, 10)), 0xCD, 8);

    // A GIF of our own from the artwork folder's neighbour: Qt writes none, so
    // a minimal 1x1 GIF89a is spelled out.
    const QByteArray gif = QByteArray::fromHex(
        "47494638396101000100800000ff000000000021f90400000000002c00000000010001000002024401003b");
    // The spelled-out bytes must be recognised as a GIF by their content.
    EXPECT_EQ(ImageCodec::format(gif), "gif");
    // decodeFrames returns one entry per frame, each holding its image.
    const auto frames = ImageCodec::decodeFrames(gif);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].image.size(), QSize(1, 1));

    // An empty array, an HTML page and the first ten bytes of a valid JPEG each count as no image:
    // isImage is false and decodeFrames returns no frames.
    for (const QByteArray& junk : {QByteArray(), QByteArray("<html>not found</html>"), jpeg.left(10)}) {
        EXPECT_FALSE(ImageCodec::isImage(junk));
        EXPECT_TRUE(ImageCodec::decodeFrames(junk).empty());
    }

    // scaledToFit keeps the 2:1 aspect inside the box: 40x20 into 10x10 gives 10x5.
    EXPECT_EQ(ImageCodec::scaledToFit(img, QSize(10, 10)).size(), QSize(10, 5));
    // scaled fills the box exactly, so the aspect ratio is not kept.
    EXPECT_EQ(ImageCodec::scaled(img, QSize(10, 10)).size(), QSize(10, 10));
    // A null image in gives a null image out.
    EXPECT_TRUE(ImageCodec::scaled(QImage(), QSize(10, 10)).isNull());
}

// setFrame keeps the fractional rectangle while the widget's integer geometry is rounded.
TEST_F(DrawingTest, FramesKeepTheirFractionsAndColoursTheirValues) {
    QWidget w;
    toolkit::setFrame(&w, 0, 0, 320.5, 44);
    EXPECT_EQ(toolkit::frame(&w), QRectF(0, 0, 320.5, 44));
    // A width of 320.5 becomes 321 in the integer geometry.
    EXPECT_EQ(w.geometry(), QRect(0, 0, 321, 44));
    // Rounded edges: neighbours at fractional positions never overlap.
    EXPECT_EQ(toolkit::pixelRect(QRectF(10.4, 0, 10.4, 1)), QRect(10, 0, 11, 1));
    EXPECT_EQ(toolkit::pixelRect(QRectF(20.8, 0, 10, 1)).left(), 21);
    // Moved by someone else: the geometry wins.
    w.move(5, 5);
    // After the move the frame is read from the integer geometry, so its width is 321 rather than
    // 320.5.
    EXPECT_EQ(toolkit::frame(&w), QRectF(5, 5, 321, 44));

    // rgba takes a 0xRRGGBB value and an alpha fraction.
    const QColor c = toolkit::rgba(0x11CD6E, 0.45);
    EXPECT_EQ(c.red(), 0x11);
    EXPECT_EQ(c.green(), 0xCD);
    EXPECT_EQ(c.blue(), 0x6E);
    // Alpha is stored in 8 bits, so 0.45 comes back only within 0.01.
    EXPECT_NEAR(c.alphaF(), 0.45, 0.01);
    toolkit::setBackgroundColor(&w, c);
    EXPECT_EQ(toolkit::backgroundColor(&w), c);
    toolkit::setBackgroundColor(&w, Qt::transparent);
    // A transparent colour turns automatic background filling off, so the parent shows through.
    EXPECT_FALSE(w.autoFillBackground());
}

// Cap insets keep the bubble's edges unstretched while its middle stretches to 200x80; a corner
// radius clips a square image into a circle.
TEST_F(DrawingTest, AStretchedBubbleKeepsItsCapsAndARoundImageClipsItsCorners) {
    // The '@2x.png' spelling reaches the same bundle picture as the bare name.
    const QImage bubble = ImageBundle::shared().image("im_sent_msg_bg@2x.png");
    toolkit::ImageView view(bubble);
    // QMargins takes left, top, right, bottom: 20 pixels at the sides, 15 at the top and bottom.
    view.setCapInsets(QMargins(20, 15, 20, 15));
    view.resize(200, 80);
    const QImage drawn = drawnAlone(view);
    // The right edge keeps its tail: a transparent corner and a filled middle.
    EXPECT_EQ(qAlpha(drawn.pixel(drawn.width() - 1, 0)), 0);
    EXPECT_GT(qAlpha(drawn.pixel(drawn.width() / 2, drawn.height() / 2)), 200);

    // ARGB32 keeps an alpha channel, so the clipped corners can become transparent.
    QImage square(50, 50, QImage::Format_ARGB32);
    square.fill(Qt::red);
    toolkit::ImageView round(square);
    // A radius of half the 50-pixel side turns the square into a circle.
    round.setCornerRadius(25);
    round.resize(50, 50);
    const QImage r = drawnAlone(round);
    // (1, 1) is about 34 pixels from the centre (25, 25), well outside the radius of 25;
    // antialiasing may leave some alpha, hence below 40 rather than 0.
    EXPECT_LT(qAlpha(r.pixel(1, 1)), 40);
    // The centre stays fully red.
    EXPECT_EQ(qRed(r.pixel(25, 25)), 255);
}

}  // namespace

namespace {

// setCornerRadius clips the view and its children to a rounded rectangle, the clip follows the
// view's size, and a radius of 0 removes it.
TEST_F(DrawingTest, RoundedCornersClipAViewAndItsChildrenAsItResizes) {
    QWidget parent;
    parent.resize(100, 100);
    toolkit::setBackgroundColor(&parent, Qt::red);
    auto* view = new QWidget(&parent);
    toolkit::setBackgroundColor(view, Qt::white);
    auto* child = new QWidget(view);
    toolkit::setBackgroundColor(child, Qt::blue);
    // The child sits at the view's top-left, partly outside the curve of the corner.
    child->setGeometry(0, 0, 10, 10);  // in the rounded corner
    view->setGeometry(20, 20, 40, 30);
    toolkit::setCornerRadius(view, 6);
    EXPECT_EQ(toolkit::cornerRadius(view), 6);

    // The parent is grabbed again for each check, so each sees the current geometry; coordinates
    // are in the parent.
    auto at = [&](int x, int y) { return parent.grab().toImage().pixelColor(x, y); };
    // (20, 20) is the view's own top-left pixel, outside a radius-6 curve, so the parent's red
    // shows there.
    EXPECT_EQ(at(20, 20), QColor(Qt::red));   // the corner is cut away, child and all
    // (26, 26) is (6, 6) in the view: inside the curve and inside the 10x10 child.
    EXPECT_EQ(at(26, 26), QColor(Qt::blue));  // the child shows inside the curve
    EXPECT_EQ(at(40, 35), QColor(Qt::white));
    view->resize(60, 50);
    // After the resize the view covers 20..79 by 20..69, so (79, 69) is its bottom-right corner
    // pixel and is cut away to red.
    EXPECT_EQ(at(79, 69), QColor(Qt::red));
    EXPECT_EQ(at(70, 60), QColor(Qt::white));
    toolkit::setCornerRadius(view, 0);
    // With the radius at 0 the same corner pixel shows the view's white.
    EXPECT_EQ(at(79, 69), QColor(Qt::white));
}

// Each case builds root, container, a green surface and a red bold label, grabs the root, and
// checks both the fill and the text colour.
TEST_F(DrawingTest, ABackgroundColourFillsTheViewAndColoursItsLabelsWhereverTheViewStands) {
    // Inside a list's viewport a view inherits the base role and inside a
    // button the button role: the colour must still fill it, and a label on
    // it must still draw with its window text colour.
    const QColor green(0, 160, 0);
    const QColor red(255, 0, 0);
    // where labels the trace; container builds the widget the surface goes into, under the given
    // root.
    struct Case {
        const char* where;
        std::function<QWidget*(QWidget* root)> container;
    };
    const Case cases[] = {
        {"in a plain view", [](QWidget* root) { return new QWidget(root); }},
        {"in a list", [](QWidget* root) { return (new toolkit::TableView(root))->viewport(); }},
        {"in a button", [](QWidget* root) { return new QPushButton(root); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        QWidget root;
        root.resize(200, 100);
        toolkit::setBackgroundColor(&root, Qt::white);
        QWidget* container = c.container(&root);
        // When the container is not a direct child of the root (the viewport), its parent is the
        // widget that has to be sized.
        QWidget* outer = container->parentWidget() == &root ? container : container->parentWidget();
        outer->setGeometry(0, 0, 200, 100);
        container->setGeometry(0, 0, 200, 100);
        auto* surface = new QWidget(container);
        surface->setGeometry(10, 10, 180, 60);
        toolkit::setBackgroundColor(surface, green);
        auto* label = new QLabel("MMMM", surface);
        QFont font = Fonts::boldSystemFont(30);
        label->setFont(font);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, red);
        label->setPalette(p);
        label->setGeometry(40, 0, 140, 60);

        const QImage drawn = root.grab().toImage();
        // (15, 40) lies inside the surface (at 5, 30 in it) and left of the label, which starts 40
        // into the surface, at x 50 in the root.
        EXPECT_EQ(drawn.pixelColor(15, 40).name(), green.name());
        int redPixels = 0;
        int darkPixels = 0;
        // The scan covers the surface's rows (10..69) and the label's columns (50..189) in root
        // coordinates.
        for (int y = 10; y < 70; ++y) {
            for (int x = 50; x < 190; ++x) {
                const QColor px = drawn.pixelColor(x, y);
                // Strong red counts as text drawn in the label's WindowText colour.
                if (px.red() > 200 && px.green() < 60 && px.blue() < 60) ++redPixels;
                // A sum under 120 counts as dark, the sign of text drawn in a black taken from
                // another palette role.
                if (px.red() + px.green() + px.blue() < 120) ++darkPixels;
            }
        }
        // Four bold 30-point letters leave far more than 50 red pixels.
        EXPECT_GT(redPixels, 50);
        EXPECT_EQ(darkPixels, 0);
    }
}

// A TextField and a TableView take their fill from setBackgroundColor as plain widgets do.
TEST_F(DrawingTest, ATextFieldAndAListFillWithTheirBackgroundColour) {
    const QColor green(0, 160, 0);
    QWidget root;
    root.resize(200, 200);
    toolkit::setBackgroundColor(&root, Qt::white);
    auto* field = new toolkit::TextField(&root);
    field->setGeometry(10, 10, 180, 40);
    toolkit::setBackgroundColor(field, green);
    auto* list = new toolkit::TableView(&root);
    list->setGeometry(10, 100, 180, 90);
    const QImage before = root.grab().toImage();
    // (100, 150) is inside the list, at (90, 50) in it.
    EXPECT_EQ(before.pixelColor(100, 150).name(), QColor(Qt::white).name());  // a list is white unless told otherwise
    toolkit::setBackgroundColor(list, green);

    const QImage drawn = root.grab().toImage();
    // (20, 30) is inside the field, at (10, 20) in it.
    EXPECT_EQ(drawn.pixelColor(20, 30).name(), green.name());
    EXPECT_EQ(drawn.pixelColor(100, 150).name(), green.name());
}

}  // namespace
