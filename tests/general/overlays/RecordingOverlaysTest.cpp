// The two recording overlays on the offscreen platform, placed as the chat
// screens place them, driven through a recording; and the tiled group head
// image drawn by the Qt pictures of the IM manager. PNGs under
// <build>/screens/.
#include "im/platform/QtImGraphics.h"
#include "general/overlays/VoiceRecordingView.h"
#include "general/overlays/VoiceTimeRemindView.h"
#include "im/model/GroupHeadImageLayout.h"
#include "im/overlays/VoiceOverlayLayout.h"
#include "qtsupport/ScreenTest.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/drawing/ImageCodec.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/ViewController.h"
#include "toolkit/screens/Window.h"

#include <QFile>
#include <QLabel>

namespace recording_overlays_test {

// Centres the overlay square horizontally below the navigation bar. For example, with a side of
// 150 on a screen 375 wide, x is 112.5.
QRectF overlayFrame() {
    const double side = VoiceOverlayLayout::kOverlaySide;
    return QRectF((toolkit::Screen::metrics().size.width() - side) / 2,
                  toolkit::Screen::metrics().navigationBarHeight + VoiceOverlayLayout::kOverlayTopBelowBar, side, side);
}

class RecordingOverlaysTest : public qttest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        window = makeWindow();
        screen = new toolkit::ViewController;
        window->setRootViewController(screen);
        toolkit::setBackgroundColor(screen->view(), Qt::white);
        // Runs pending layout and showing before any test looks at the views.
        driver.settle();
    }
    // The colour at a point of the window, in points.
    QColor colourAt(const QImage& shot, double x, double y) {
        const double scale = shot.devicePixelRatio();
        return shot.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
    }
    QImage shoot(const QString& name) {
        driver.settle();
        const QString path = qttest::ScreenDriver::savePng(window, name);
        QImage shot(path);
        // The ratio is pixels over screen points: a 750-pixel shot of a 375-point screen gives 2.
        shot.setDevicePixelRatio(shot.width() / toolkit::Screen::metrics().size.width());
        return shot;
    }
    // A point of a view in the window's points.
    static QPointF inWindow(QWidget* view, double x, double y) {
        // Adds the view's offset within its top-level window to the local point.
        return QPointF(view->mapTo(view->window(), QPoint(0, 0))) + QPointF(x, y);
    }

    toolkit::Window* window = nullptr;
    toolkit::ViewController* screen = nullptr;
};

TEST_F(RecordingOverlaysTest, TheRecordingOverlayFollowsThePowerAndTheCancelZone) {
    auto* overlay = new VoiceRecordingView(overlayFrame(), screen->view());
    overlay->show();
    overlay->beginDoRecord();
    // Recording starts at level 1.
    EXPECT_EQ(overlay->model().levelImage(), "voiceRecording1.png");
    EXPECT_TRUE(overlay->imageView()->isVisible());
    EXPECT_FALSE(overlay->maybeCancelView()->isVisible());
    EXPECT_EQ(overlay->textLabel()->text(), QString::fromUtf8("手指上滑  取消发送"));
    // The frames are relative to the overlay, with the image centred across its 150 width (45 + 60
    // + 45).
    EXPECT_EQ(toolkit::frame(overlay->imageView()), QRectF(45, 30, 60, 90));
    EXPECT_EQ(toolkit::frame(overlay->textLabel()), QRectF(0, 105, 150, 35));

    // Comparing cacheKey shows that power 146 selects the bundle's own level-7 image object.
    overlay->doImageUpdateWithVoicePower(146);
    EXPECT_EQ(overlay->imageView()->image().cacheKey(),
              toolkit::ImageBundle::shared().image("voiceRecording7.png").cacheKey());
    const QImage loud = shoot("voice_recording_level7");
    // The square is black at 65 % over white; its corner is rounded off.
    const QPointF body = inWindow(overlay, 10, 75);
    const QColor inside = colourAt(loud, body.x(), body.y());
    // Black at 65 % over white leaves 255 x 0.35 ≈ 89 in each channel.
    EXPECT_NEAR(inside.red(), 89, 6) << inside.name().toStdString();
    const QPointF corner = inWindow(overlay, 0.5, 0.5);
    // Half a point in from the corner lies outside the rounding, so the backdrop shows through.
    EXPECT_EQ(colourAt(loud, corner.x(), corner.y()), QColor(Qt::white));

    overlay->voiceMaybeCancelWithState(true);
    EXPECT_FALSE(overlay->imageView()->isVisible());
    EXPECT_TRUE(overlay->maybeCancelView()->isVisible());
    EXPECT_EQ(overlay->textLabel()->text(), QString::fromUtf8("松开手指  取消发送"));
    shoot("voice_recording_cancel");
    // Leaving the cancel zone brings back the last level (7), not the starting level 1.
    overlay->voiceMaybeCancelWithState(false);
    EXPECT_TRUE(overlay->imageView()->isVisible());
    EXPECT_EQ(overlay->imageView()->image().cacheKey(),
              toolkit::ImageBundle::shared().image("voiceRecording7.png").cacheKey());
}

TEST_F(RecordingOverlaysTest, AZeroFrameLaysItsPartsOutFromNothing) {
    auto* overlay = new VoiceRecordingView(QRectF(), screen->view());
    toolkit::setFrame(overlay, overlayFrame());
    // The parts are laid out only at construction: with a zero size, the image sits at x -30 (half
    // of 60 to the left of 0), and setting the frame later leaves it there.
    EXPECT_EQ(toolkit::frame(overlay->imageView()), QRectF(-30, 30, 60, 90));
    EXPECT_EQ(toolkit::frame(overlay->maybeCancelView()), QRectF(-17, -22, 34, 34));
}

TEST_F(RecordingOverlaysTest, TheTooShortNoticeShowsForHalfASecond) {
    auto* notice = new VoiceTimeRemindView(overlayFrame(), screen->view());
    notice->hide();
    notice->showBriefly();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->textLabel()->text(), QString::fromUtf8("录音时间短，录音取消"));
    EXPECT_EQ(toolkit::frame(notice->imageView()), QRectF(45, 20, 60, 60));
    shoot("voice_too_short");
    // Still shown at 0.49 s and hidden by 0.51 s, so the notice hides at half a second.
    qttest::ScreenDriver::advance(0.49);
    EXPECT_TRUE(notice->isVisible());
    qttest::ScreenDriver::advance(0.02);
    EXPECT_FALSE(notice->isVisible());
}

// --- the group head image

QImage solid(int side, QColor colour) {
    // RGB32 is opaque, so sampled tile centres compare equal to the fill colour.
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(GroupHeadImageDrawingTest, TilesAtTheScreenScaleWithWhiteGaps) {
    QtImGraphics graphics;
    const double scale = toolkit::Screen::scale();
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan,
                                   Qt::magenta, Qt::darkRed, Qt::darkGreen, Qt::darkBlue};
    for (int members : {3, 9}) {
        SCOPED_TRACE(members);
        // The layout gives the tile count and rectangles for 3 and for 9 members at this scale.
        const GroupHeadImageLayout layout(members, scale);
        std::vector<ImGraphics::Tile> tiles;
        for (int i = 0; i < layout.tiles(); ++i) {
            const auto r = layout.tile(i);
            // A member without a picture leaves its tile to the default one;
            // here, one tile stays empty (white).
            ImImagePtr picture = i == 1 ? nullptr : std::make_shared<QtImGraphics::Picture>(solid(80, colours[i]));
            tiles.push_back({{r.x, r.y, r.width, r.height}, picture});
        }
        // The canvas side is in points, and the picture is drawn at the graphics' screen scale.
        ImImagePtr composed = graphics.compose(layout.canvasSide(), graphics.screenScale(), tiles);
        const QImage image = QtImGraphics::imageOf(composed);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(composed->width(), layout.canvasSide());
        // The pixel width is points times scale. For example, a 100-point canvas at scale 2 is 200
        // pixels.
        EXPECT_EQ(image.width(), static_cast<int>(layout.canvasSide() * scale));
        const auto at = [&](double x, double y) {
            return image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
        };
        for (int i = 0; i < layout.tiles(); ++i) {
            const auto r = layout.tile(i);
            EXPECT_EQ(at(r.x + r.width / 2, r.y + r.height / 2), i == 1 ? QColor(Qt::white) : colours[i]) << i;
        }
        // The gap after the first tile is white.
        EXPECT_EQ(at(layout.tileSide() + 0.5, layout.tileSide() / 2), QColor(Qt::white));

        const auto jpeg = graphics.jpegData(composed, 1.0);
        ASSERT_TRUE(jpeg);
        const QString path = QString(ZARVO_BINARY_DIR) + "/screens/group_head_image_" + QString::number(members) + ".jpg";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg->data(), static_cast<qint64>(jpeg->size()));
        file.close();
        // Decoding the written JPEG must give back the composed picture's pixel width.
        ImImagePtr read = graphics.decode(*jpeg);
        ASSERT_TRUE(read);
        EXPECT_EQ(QtImGraphics::imageOf(read).width(), image.width());
        QtImGraphics::imageOf(composed).save(QString(ZARVO_BINARY_DIR) + "/screens/group_head_image_" +
                                             QString::number(members) + ".png");
    }
}

TEST(GroupHeadImageDrawingTest, MemberHeadImagesWiderThan120AreFitted) {
    QtImGraphics graphics;
    // Squashes a 240 x 240 blue square to 240 x 120, then encodes it as PNG.
    const QByteArray png = toolkit::ImageCodec::encodePng(solid(240, Qt::blue).scaled(240, 120));
    ImImagePtr wide = graphics.decode(std::string(png.constData(), static_cast<size_t>(png.size())));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width(), 240);
    // Scaling is to the exact size asked for, so the 2:1 picture becomes square.
    ImImagePtr fitted = graphics.scaleToSize(wide, 120, 120);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->width(), 120);
    EXPECT_EQ(fitted->height(), 120);
    // Bytes in no known picture format decode to null.
    EXPECT_FALSE(graphics.decode("no picture"));
}

}  // namespace recording_overlays_test
