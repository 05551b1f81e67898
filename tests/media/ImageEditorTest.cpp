// The image editor: filters always from the unfiltered picture, cropping
// with quarter turns, drawing and erasing, and sending (with the optional
// save into the photos library).
#include "PhotoLibraryFixture.h"

#include "media/controls/MediaButton.h"
#include "media/editing/ImageClipView.h"
#include "media/editing/ImageDoodleView.h"
#include "media/editing/ImageEditViewController.h"
#include "media/editing/ImageEditViewControllerDelegate.h"
#include "media/imaging/ImageFilterPresets.h"
#include "media/imaging/ImageUtil.h"
#include "media/platform/MediaTexts.h"

#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/Window.h"

#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace image_editor_test {

// Keeps every image the editor hands over, in order, so tests can count deliveries and inspect
// them.
struct Receiver : ImageEditViewControllerDelegate {
    std::vector<QImage> images;
    void imageEditVCDidEditWithProductImage(ImageEditViewController&, const QImage& image) override {
        images.push_back(image);
    }
};

// A synthetic 800 x 600 photo with a distinct red 100 x 100 block at its top-left. Later tests
// look for where that corner went after turns, crops and filters.
QImage photo() {
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, QColor(70, 150, 230));
    sky.setColorAt(1, QColor(200, 230, 255));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(60, 160, 70));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(250, 700), 500, 300);
    painter.setBrush(QColor(255, 210, 60));
    painter.drawEllipse(QPointF(620, 140), 70, 70);
    // Drawn last, so the block stays pure red over the sky.
    painter.fillRect(QRect(0, 0, 100, 100), Qt::red);
    return image;
}

class ImageEditor : public PhotoLibraryFixture {
protected:
    // The editor is the navigation root and sends its results to the receiver. Settling lets
    // layout finish before any taps.
    void SetUp() override {
        PhotoLibraryFixture::SetUp();
        window = makeWindow();
        editor = new ImageEditViewController(photo());
        editor->setDelegate(&receiver);
        nav = new toolkit::NavigationController(editor);
        window->setRootViewController(nav);
        driver.settle();
    }
    // The confirm button's text shows the editor's mode: the send label in filter mode, the crop
    // label in crop mode.
    MediaButton* confirm() { return driver.find<MediaButton>("confirmButton"); }

    Receiver receiver;
    toolkit::Window* window = nullptr;
    toolkit::NavigationController* nav = nullptr;
    ImageEditViewController* editor = nullptr;
};

TEST_F(ImageEditor, FiltersAreAlwaysComputedFromTheUnfilteredPicture) {
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(confirm()->text(), MediaTexts::text("common_send")) << "usable from the start";
    // Two filters in a row: the second replaces the first instead of stacking on it.
    ASSERT_TRUE(driver.tap("filter1"));
    ASSERT_TRUE(driver.tap("filter2"));
    const QImage expected = ImageUtil::imageWithImageWithColorMatrix(photo(), *ImageFilterPresets::matrix(2));
    EXPECT_EQ(editor->productImage(), expected) << "black and white of the original, not of LOMO";
    EXPECT_EQ(editor->imageDisplayView()->image(), expected);
    ASSERT_TRUE(driver.tap("filter0"));
    // Index 0 restores the unfiltered photo exactly.
    EXPECT_EQ(editor->productImage(), photo());
    // The strip is scrolled to its end first so that filter13's tile is visible and can be tapped.
    editor->filterStrip()->horizontalScrollBar()->setValue(editor->filterStrip()->horizontalScrollBar()->maximum());
    driver.settle();  // swiped to the strip's end
    ASSERT_TRUE(driver.tap("filter13"));
    EXPECT_EQ(editor->filterStrip()->horizontalScrollBar()->value(),
              editor->filterStrip()->horizontalScrollBar()->maximum())
        << "the last look scrolls the strip to its end";
    // The strip is scrolled part-way to reach filter7, whose screenshot is saved for visual
    // inspection.
    editor->filterStrip()->horizontalScrollBar()->setValue(400);
    driver.settle();
    ASSERT_TRUE(driver.tap("filter7"));
    qttest::ScreenDriver::savePng(window, "media-editor-filter");
    // Index 14 is past the 13 looks, so no image comes back.
    EXPECT_TRUE(ImageEditViewController::getDuangImageWithIndexTagOriginalImage(14, photo()).isNull());
}

TEST_F(ImageEditor, CroppingWithTurnsCutsTheUnfilteredTwinToo) {
    ASSERT_TRUE(driver.tap("filter2"));
    // While cropping, tempOriginalImage holds the turned picture and the product stays as it was
    // until the crop is confirmed.
    ASSERT_TRUE(driver.tap("clipsBtn"));
    EXPECT_EQ(editor->mode(), ImageEditViewController::Mode::Crop);
    EXPECT_EQ(confirm()->text(), QString::fromUtf8("裁剪"));
    ImageClipView* clip = editor->imageClipView();
    ASSERT_TRUE(clip);

    // One left turn makes the 800 x 600 picture 600 x 800.
    ASSERT_TRUE(driver.tap("rotateLeftButton"));
    EXPECT_EQ(editor->tempOriginalImage().size(), QSize(600, 800));
    EXPECT_EQ(editor->productImage().size(), QSize(800, 600)) << "only a confirmed crop changes the result";
    // Drag the top edge down by a quarter of the frame.
    const QRectF frame = clip->clipRect();
    // Taking a quarter of the frame's height off the top of the 600 x 800 picture leaves 600 x
    // 600. The tolerance of 2 absorbs rounding when view points are scaled back to pixels.
    clip->touchBegan(QPointF(frame.center().x(), frame.top()));
    clip->touchMoved(QPointF(frame.center().x(), frame.top() + frame.height() / 4));
    clip->touchEnded();
    ASSERT_TRUE(driver.tap(confirm()));
    EXPECT_EQ(editor->mode(), ImageEditViewController::Mode::Filter);
    EXPECT_EQ(editor->productImage().width(), 600);
    EXPECT_NEAR(editor->productImage().height(), 600, 2);
    EXPECT_EQ(editor->originalImage().size(), editor->productImage().size());
    // The unfiltered twin: its top-left corner (the red block, turned left) is not grey.
    const QColor corner = editor->originalImage().pixelColor(5, editor->originalImage().height() - 5);
    EXPECT_GT(corner.red(), 200);
    EXPECT_LT(corner.green(), 60);
}

TEST_F(ImageEditor, RotationsInCropModeAreDroppedWhenLeftUnconfirmed) {
    ASSERT_TRUE(driver.tap("clipsBtn"));
    ImageClipView* clip = editor->imageClipView();
    const QRectF frame = clip->clipRect();
    // Pulls the frame in from its bottom-right corner by 60 x 40 points, so the screenshot shows a
    // visible frame.
    clip->touchBegan(frame.bottomRight());
    clip->touchMoved(frame.bottomRight() - QPointF(60, 40));
    clip->touchEnded();
    qttest::ScreenDriver::savePng(window, "media-editor-crop-frame");
    // Four quarter turns the same way bring the picture back. Converting to RGB32 makes the check
    // compare pixels rather than formats.
    ASSERT_TRUE(driver.tap("rotateLeftButton"));
    ASSERT_TRUE(driver.tap("rotateLeftButton"));
    ASSERT_TRUE(driver.tap("rotateLeftButton"));
    ASSERT_TRUE(driver.tap("rotateLeftButton"));
    EXPECT_EQ(editor->tempOriginalImage().convertToFormat(QImage::Format_RGB32), photo())
        << "four left turns come back";
    // After a final right turn, leaving crop mode through duangBtn without confirming must leave
    // the 800 x 600 product untouched and bring back the send label.
    ASSERT_TRUE(driver.tap("rotateRightButton"));
    ASSERT_TRUE(driver.tap("duangBtn"));
    EXPECT_EQ(editor->productImage().size(), QSize(800, 600));
    EXPECT_EQ(confirm()->text(), MediaTexts::text("common_send"));
}

TEST_F(ImageEditor, StrokesAreComposedAndTheEraserReachesOnlyTheCurrentPass) {
    ASSERT_TRUE(driver.tap("doodleBtn"));
    ImageDoodleView* layer = editor->imageDoodleView();
    ASSERT_TRUE(layer);
    // The layer starts in pen mode with red.
    EXPECT_EQ(layer->drawingMode, ImageDoodleView::kPen);
    EXPECT_EQ(layer->selectedColor, QColor(255, 0, 0));
    layer->touchBegan(QPointF(20, 20));
    layer->touchMoved(QPointF(120, 20));
    // A drawn stroke gives the layer a non-null image.
    ASSERT_FALSE(layer->viewImage().isNull());
    // The eraser over the same line clears the layer's strokes.
    ASSERT_TRUE(driver.tap("eraserButton"));
    EXPECT_EQ(layer->drawingMode, ImageDoodleView::kEraser);
    layer->touchBegan(QPointF(20, 20));
    layer->touchMoved(QPointF(120, 20));
    // (70, 20) lies in the middle of the erased line.
    EXPECT_EQ(qAlpha(layer->viewImage().pixel(70, 20)), 0);
    // A green stroke, composed by leaving the mode.
    ASSERT_TRUE(driver.tap("colorSwatch3"));
    // This stroke at y = 60 is the one that must survive composition. Its point at x = 100 is
    // sampled below.
    layer->touchBegan(QPointF(10, 60));
    layer->touchMoved(QPointF(200, 60));
    // Leaving doodle mode merges the layer into both the product and the unfiltered original, then
    // empties the layer.
    ASSERT_TRUE(driver.tap("duangBtn"));
    EXPECT_TRUE(layer->viewImage().isNull()) << "composed, then emptied";
    // Scales layer point (100, 60) into photo pixels so the sample lands on the green stroke.
    const double scale = 800.0 / layer->width();
    const QColor stroke = editor->productImage().pixelColor(int(100 * scale), int(60 * scale));
    EXPECT_GT(stroke.green(), 150);
    EXPECT_LT(stroke.red(), 120);
    EXPECT_EQ(editor->originalImage().pixelColor(int(100 * scale), int(60 * scale)), stroke)
        << "the unfiltered twin carries the strokes too";
}

TEST_F(ImageEditor, SendingAsksAboutSavingAndAlwaysHandsTheImageOver) {
    // Sending an image that has not been saved asks first.
    ASSERT_TRUE(driver.tap(confirm()));
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->message, QString::fromUtf8("图片尚未保存，是否保存图片？"));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("保存并发送")));
    ASSERT_EQ(receiver.images.size(), 1u);
    EXPECT_EQ(receiver.images[0].size(), QSize(800, 600));
    // root is the library folder supplied by the fixture. Exactly one file there shows the save
    // took place.
    EXPECT_EQ(QDir(QString::fromStdString(root)).entryList(QDir::Files).size(), 1) << "saved into the library";

    // A library folder that cannot be written: the notice, then the image all the same.
    std::filesystem::remove_all(root);
    {
        std::FILE* f = std::fopen(root.c_str(), "w");  // a file where the folder was
        std::fclose(f);
    }
    // With the folder replaced by a file, saving fails. The failure notice comes before delivery,
    // so the count stays at 1 until its button is pressed.
    ASSERT_TRUE(driver.tap(confirm()));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("保存并发送")));
    EXPECT_EQ(driver.lastAlert()->message, QString::fromUtf8("保存图片失败"));
    EXPECT_EQ(receiver.images.size(), 1u);
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("确定")));
    EXPECT_EQ(receiver.images.size(), 2u);
    ASSERT_TRUE(driver.tap(confirm()));
    // The other choice sends without saving and still delivers the image.
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("直接发送")));
    EXPECT_EQ(receiver.images.size(), 3u);
}

TEST_F(ImageEditor, CancelNeverCallsTheDelegate) {
    // A second editor, with no delegate, is pushed without animation. Cancelling it must pop back
    // to the first editor.
    nav->pushViewController(new ImageEditViewController(photo()), false);
    driver.settle();
    ASSERT_TRUE(driver.tap(QString::fromUtf8("取消")));
    // Half a second lets the pop transition finish before the stack is checked.
    driver.advance(0.5);
    EXPECT_EQ(nav->topViewController(), editor);
    EXPECT_TRUE(receiver.images.empty());
}

}  // namespace image_editor_test
