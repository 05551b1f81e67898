/*
 * Drives the picture editor screen: it builds a bottom navigation bar, a toolbar panel area and an
 * image view, and switches between filter, crop and drawing modes with the three mode buttons. Two
 * pictures carry the edit: originalImage_ is the unfiltered picture with merged drawings and
 * confirmed crops, and productImage_ is what is shown and sent, with each look recomputed from
 * originalImage_. Strokes live in a separate layer until saveDoodleImage composites them into both
 * pictures, which happens on entering filter or crop mode and before sending. The confirm button's
 * title selects its action: the send title sends through an alert to the delegate, the crop title
 * applies the clip and returns to filter mode.
 */
#include "media/editing/ImageEditViewController.h"

#include "media/controls/MediaButton.h"
#include "media/editing/ImageClipView.h"
#include "media/editing/ImageDoodleView.h"
#include "media/editing/ImageEditViewControllerDelegate.h"
#include "media/imaging/ImageFilterPresets.h"
#include "media/imaging/ImageUtil.h"
#include "media/library/PhotoAlbumWriter.h"
#include "media/platform/MediaTexts.h"

#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/screens/NavigationController.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Pen colours in swatch order: swatch i and colorViewTapHandle(i) both index this table, so its
// six entries must stay in step with the six swatches built in buildDoodleBar.
const QColor kPenColors[6] = {QColor::fromRgbF(1, 0, 0), QColor::fromRgbF(1, 0.5, 0), QColor::fromRgbF(1, 1, 0),
                              QColor::fromRgbF(0, 1, 0), QColor::fromRgbF(0, 0, 1), QColor::fromRgbF(0.5, 0, 0.5)};

// Builds a mode or tool button whose pressed image also serves as its selected image, so a
// selected button looks held down.
MediaButton* modeButton(const char* name, const char* image, const char* pressed, QWidget* parent) {
    auto* button = new MediaButton(parent);
    button->setObjectName(name);
    button->setImageNamed(MediaButton::State::Normal, image);
    button->setImageNamed(MediaButton::State::Highlighted, pressed);
    button->setImageNamed(MediaButton::State::Selected, pressed);
    return button;
}

// A horizontal panel strip with both scroll bars hidden and a content widget that keeps its own
// size; it is scrolled only from code, as imageViewHandle does. The area and its viewport get the
// same fill so both match.
QScrollArea* toolStrip(QWidget* parent, const char* name) {
    auto* strip = new QScrollArea(parent);
    strip->setObjectName(name);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(false);
    toolkit::setBackgroundColor(strip, toolkit::rgba(0x2E2E2E));
    toolkit::setBackgroundColor(strip->viewport(), toolkit::rgba(0x2E2E2E));
    return strip;
}

// Rewrites the whole style sheet on each call, so fill, rounded corners and the mark are set
// together; a swatch is marked by a 1px border and unmarked by none.
void setSwatchBorder(QWidget* swatch, const QColor& fill, bool marked) {
    swatch->setStyleSheet(QString("background: %1; border-radius: 5px; border: %2;")
                              .arg(fill.name(), marked ? "1px solid #0000FF" : "none"));
}

}  // namespace

// Both pictures start as the given image; no widgets exist until viewDidLoad, and most handlers
// dereference them, so those handlers must not run before it.
ImageEditViewController::ImageEditViewController(const QImage& image, QWidget* parent)
    : ZarvoViewController(parent), originalImage_(image), productImage_(image) {
    setObjectName("ImageEditViewController");
}

ImageEditViewController::~ImageEditViewController() = default;

// Look 0 returns the picture untouched, looks 1 to 13 go through their colour matrix, and any
// other index has no matrix and yields a null image, which imageViewHandle treats as no change.
QImage ImageEditViewController::getDuangImageWithIndexTagOriginalImage(int index, const QImage& image) {
    if (index == 0) return image;
    const auto matrix = ImageFilterPresets::matrix(index);
    if (!matrix) return {};
    return ImageUtil::imageWithImageWithColorMatrix(image, *matrix);
}

// The picture area between a 20-unit top margin and the toolbar and navigation bar stacked at the
// bottom: on a 320 x 568 screen it is (0, 20, 320, 424).
QRectF ImageEditViewController::displayFrame() const {
    const QSizeF s = toolkit::Screen::bounds().size();
    return QRectF(0, 20, s.width(), s.height() - 44 - 80 - 20);
}

void ImageEditViewController::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(this, Qt::black);
    const double W = toolkit::Screen::bounds().width();
    const double H = toolkit::Screen::bounds().height();

    imageDisplayView_ = new toolkit::ImageView(originalImage_, view());
    imageDisplayView_->setObjectName("imageDisplayView");
    imageDisplayView_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    toolkit::setBackgroundColor(imageDisplayView_, Qt::black);
    toolkit::setFrame(imageDisplayView_, displayFrame());

    // The navigation bar runs along the bottom edge, 44 high, with cancel on the left, the three
    // mode buttons at x 70, 140 and 210, and confirm 70 from the right edge.
    naviBar_ = new QWidget(view());
    naviBar_->setObjectName("naviBar");
    toolkit::setBackgroundColor(naviBar_, toolkit::rgba(0x414141));
    toolkit::setFrame(naviBar_, 0, H - 44, W, 44);
    auto* cancel = new MediaButton(QString::fromUtf8("取消"), naviBar_);
    cancel->setObjectName("cancelButton");
    cancel->setFont(toolkit::Fonts::systemFont(14));
    cancel->setTitleColor(MediaButton::State::Normal, Qt::white);
    toolkit::setFrame(cancel, 12, 12, 50, 20);
    connect(cancel, &QAbstractButton::clicked, this, [this] { cancelBtnHandle(); });
    duangBtn_ = modeButton("duangBtn", "aio_photo_filter.png", "aio_photo_filter_pressed.png", naviBar_);
    clipsBtn_ = modeButton("clipsBtn", "aio_photo_cut.png", "aio_photo_cut_pressed.png", naviBar_);
    doodleBtn_ = modeButton("doodleBtn", "aio_photo_brush.png", "aio_photo_brush_pressed.png", naviBar_);
    toolkit::setFrame(duangBtn_, 70, 5, 34, 34);
    toolkit::setFrame(clipsBtn_, 140, 5, 34, 34);
    toolkit::setFrame(doodleBtn_, 210, 5, 34, 34);
    connect(duangBtn_, &QAbstractButton::clicked, this, [this] { duangBtnHandle(); });
    connect(clipsBtn_, &QAbstractButton::clicked, this, [this] { clipsBtnHandle(); });
    connect(doodleBtn_, &QAbstractButton::clicked, this, [this] { doodleBtnHandle(); });
    // Filter mode is the starting mode, matching mode_'s initial value and the filter strip built
    // below.
    duangBtn_->setSelected(true);
    // The confirm button starts with the send title, so it sends from the start.
    confirmBtn_ = new MediaButton(MediaTexts::text("common_send"), naviBar_);
    confirmBtn_->setObjectName("confirmButton");
    confirmBtn_->setFont(toolkit::Fonts::systemFont(14));
    confirmBtn_->setTitleColor(MediaButton::State::Normal, Qt::white);
    toolkit::setFrame(confirmBtn_, W - 70, 12, 50, 20);
    connect(confirmBtn_, &QAbstractButton::clicked, this, [this] { sendBtnHandle(); });

    // The toolbar sits directly above the navigation bar; each mode's panel is a child filling its
    // 80-high area, and the mode handlers choose the visible one by showing and raising it.
    toolBar_ = new QWidget(view());
    toolBar_->setObjectName("toolBar");
    toolkit::setFrame(toolBar_, 0, H - 44 - 80, W, 80);
    buildFilterStrip();
}

// The navigation controller's own bar is hidden while the editor is shown and restored in
// viewWillDisappear, since the editor lays out its own bar.
void ImageEditViewController::viewWillAppear(bool animated) {
    if (navigationController()) navigationController()->setNavigationBarHidden(true, animated);
}

void ImageEditViewController::viewWillDisappear(bool animated) {
    if (navigationController()) navigationController()->setNavigationBarHidden(false, animated);
}

// Thumbnails are rendered from a named sample image, not the user's picture, so the strip is built
// once and never refreshed by edits.
void ImageEditViewController::buildFilterStrip() {
    duangView_ = toolStrip(toolBar_, "duangView");
    toolkit::setFrame(duangView_, 0, 0, toolBar_->width(), 80);
    auto* content = new QWidget;
    // One 80-wide cell per look: 14 looks give a 1120-wide content row for the strip to scroll
    // over.
    content->resize(kFilterCount * 80, 80);
    toolkit::setBackgroundColor(content, toolkit::rgba(0x2E2E2E));
    const QImage sample = UIImageBrom::imageWithName("imageEdit.png");
    for (int i = 0; i < kFilterCount; ++i) {
        QImage look = getDuangImageWithIndexTagOriginalImage(i, sample);
        // The matrix filter creates its output from pixel size alone, so the sample's pixel ratio
        // is copied back to keep each filtered thumbnail at the sample's logical size.
        look.setDevicePixelRatio(sample.devicePixelRatio());
        auto* thumb = new toolkit::ImageView(look, content);
        thumb->setObjectName(QString("filter%1").arg(i));
        thumb->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
        toolkit::setFrame(thumb, 80.0 * i, 0, 80, 80);
        auto* label = new QLabel(QString::fromStdString(ImageFilterPresets::title(i)), thumb);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(toolkit::Fonts::systemFont(12));
        label->setStyleSheet("color: rgba(255, 255, 0, 178); background: rgba(0, 0, 0, 178);");
        // The caption lets mouse events pass through, so a tap on it still reaches the thumbnail's
        // recognizer.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        toolkit::setFrame(label, 2, 60, 76, 20);
        // Tags are 10000 plus the look index; imageViewHandle subtracts the same base.
        const int tag = 10000 + i;
        new toolkit::TapGestureRecognizer(thumb, [this, tag](toolkit::TapGestureRecognizer&) { imageViewHandle(tag); });
    }
    duangView_->setWidget(content);
}

// Filters originalImage_ rather than productImage_, so a new look replaces the previous one
// instead of stacking on it, while merged drawings and confirmed crops survive because they live
// in originalImage_.
void ImageEditViewController::imageViewHandle(int tag) {
    const int index = tag - 10000;
    const QImage filtered = getDuangImageWithIndexTagOriginalImage(index, originalImage_);
    if (filtered.isNull()) return;
    productImage_ = filtered;
    imageDisplayView_->setImage(productImage_);
    const float stripW = static_cast<float>(duangView_->width());
    const float contentW = static_cast<float>(kFilterCount * 80);
    // Scrolls the chosen cell toward the middle of the strip, clamped to the scroll range: with a
    // 320-wide strip over 1120 of content, look 5 gives 400 - 120 = 280, look 0 gives -120 clamped
    // to 0, and look 13 gives 920 clamped to 800.
    float offset = 80.0f * index - (stripW - 80.0f) / 2.0f;
    offset = std::max(offset, 0.0f);
    offset = std::min(offset, contentW - stripW);
    duangView_->horizontalScrollBar()->setValue(static_cast<int>(std::lround(offset)));
}

// Exactly one of the three mode buttons ends up selected.
void ImageEditViewController::selectModeButton(MediaButton* button) {
    for (MediaButton* b : {duangBtn_, clipsBtn_, doodleBtn_}) b->setSelected(b == button);
}

QString ImageEditViewController::confirmTitle() const { return confirmBtn_ ? confirmBtn_->text() : QString(); }

// Returns to filter mode with productImage_ at the full display frame, which also discards any
// turn or clip shown in crop mode but not confirmed.
void ImageEditViewController::duangBtnHandle() {
    mode_ = Mode::Filter;
    duangView_->show();
    imageDisplayView_->setImage(productImage_);
    imageDisplayView_->raise();
    toolkit::setFrame(imageDisplayView_, displayFrame());
    confirmBtn_->setText(MediaTexts::text("common_send"));
    duangView_->raise();
    selectModeButton(duangBtn_);
    // Merging last puts strokes drawn in doodle mode into both pictures and refreshes the view
    // with the result.
    saveDoodleImage();
}

// Enters crop mode on the picture as currently composed; strokes are merged before the clip view
// takes the shown image, so the crop includes them.
void ImageEditViewController::clipsBtnHandle() {
    mode_ = Mode::Crop;
    duangView_->hide();
    if (imageDoodleView_) imageDoodleView_->hide();
    saveDoodleImage();
    const QSizeF s = toolkit::Screen::bounds().size();
    // The crop area keeps a 20-unit margin on every side of the space above the toolbar: on a 320
    // x 568 screen it is (20, 20, 280, 404).
    const QRectF inset(20, 20, s.width() - 40, s.height() - 44 - 80 - 40);
    // The clip view is created once and then reset to the shown picture on each later visit, so
    // every visit starts with a fresh clip rectangle.
    if (!imageClipView_) {
        imageClipView_ = new ImageClipView(inset, imageDisplayView_->image(), view());
        imageClipView_->show();
    } else {
        imageClipView_->resetClipRectWithImage(imageDisplayView_->image());
        imageClipView_->show();
        imageClipView_->raise();
    }
    // The image view moves to the same rectangle the clip view was given, so the clip rectangle
    // lines up with the picture beneath it.
    toolkit::setFrame(imageDisplayView_, inset);
    imageClipView_->raise();
    confirmBtn_->setText(QString::fromUtf8("裁剪"));
    if (!orientationView_) buildOrientationView();
    orientationView_->show();
    orientationView_->raise();
    selectModeButton(clipsBtn_);
    // A copy of the unfiltered picture takes the same quarter turns as the shown one, so
    // confirming can cut the matching region out of it for originalImage_.
    tempOriginalImage_ = originalImage_;
}

// The rectangle, in view coordinates, that an aspect-fit picture fills inside the image view; with
// no image the whole frame is returned.
QRectF ImageEditViewController::fittedImageRect() const {
    const QRectF display = toolkit::frame(imageDisplayView_);
    const QImage image = imageDisplayView_->image();
    if (image.isNull()) return display;
    const float iw = image.width(), ih = image.height();
    const float vw = display.width(), vh = display.height();
    // Fits whichever side is relatively longer: a 1000 x 500 picture in (0, 20, 320, 424) has
    // ratio 2 > 0.75, so scale 0.32 gives 320 x 160 placed at (0, 152).
    const float scale = (iw / ih > vw / vh) ? vw / iw : vh / ih;
    const double w = iw * scale, h = ih * scale;
    return QRectF(display.x() + (vw - w) / 2, display.y() + (vh - h) / 2, w, h);
}

// Enters drawing mode over productImage_, with the stroke layer placed exactly over the visible
// part of the picture.
void ImageEditViewController::doodleBtnHandle() {
    mode_ = Mode::Doodle;
    imageDisplayView_->setImage(productImage_);
    imageDisplayView_->raise();
    if (!imageDoodleView_) {
        imageDoodleView_ = new ImageDoodleView(view());
        imageDoodleView_->drawingMode = ImageDoodleView::kPen;
    } else {
        // Later visits start with an empty layer; strokes not yet merged by saveDoodleImage are
        // dropped here.
        imageDoodleView_->clean();
    }
    imageDoodleView_->raise();
    toolkit::setFrame(imageDisplayView_, displayFrame());
    // The image view's frame is reset before fittedImageRect reads it, since crop mode may have
    // moved it to the inset rectangle.
    toolkit::setFrame(imageDoodleView_, fittedImageRect());
    imageDoodleView_->show();
    if (!doodleSelectBar_) buildDoodleBar();
    doodleSelectBar_->show();
    doodleSelectBar_->raise();
    if (imageClipView_) imageClipView_->hide();
    selectModeButton(doodleBtn_);
    confirmBtn_->setText(MediaTexts::text("common_send"));
}

// Needs imageDoodleView_ to exist because it sets the layer's colour at the end; doodleBtnHandle
// creates the layer before calling this.
void ImageEditViewController::buildDoodleBar() {
    doodleSelectBar_ = toolStrip(toolBar_, "doodleSelectBar");
    toolkit::setFrame(doodleSelectBar_, 0, 0, toolBar_->width(), 80);
    auto* content = new QWidget;
    // The eraser at x 10 plus six 34-wide swatches spaced 44 apart from x 54 call for 54 + 44 * 6
    // = 318 units; the content is never narrower than the toolbar.
    content->resize(std::max(toolBar_->width(), 54 + 44 * 6), 80);
    toolkit::setBackgroundColor(content, toolkit::rgba(0x2E2E2E));
    eraserButton_ = modeButton("eraserButton", "pe_doodle_eraser_normal.png", "pe_doodle_eraser_pressed.png", content);
    toolkit::setFrame(eraserButton_, 10, 23, 34, 34);
    connect(eraserButton_, &QAbstractButton::clicked, this, [this] { cleanBtnHandle(); });
    for (int i = 0; i < 6; ++i) {
        auto* swatch = new QFrame(content);
        swatch->setObjectName(QString("colorSwatch%1").arg(i));
        setSwatchBorder(swatch, kPenColors[i], false);
        toolkit::setFrame(swatch, 54 + 44.0 * i, 23, 34, 34);
        new toolkit::TapGestureRecognizer(swatch, [this, i](toolkit::TapGestureRecognizer&) { colorViewTapHandle(i); });
        swatches_.push_back(swatch);
    }
    doodleSelectBar_->setWidget(content);
    // The first colour starts marked and active, matching the pen mode set when the layer was
    // created.
    setSwatchBorder(swatches_[0], kPenColors[0], true);
    imageDoodleView_->selectedColor = kPenColors[0];
}

// Unmarks the eraser and every swatch; callers then mark the one tool they select.
void ImageEditViewController::cleanColorSelection() {
    if (eraserButton_) eraserButton_->setSelected(false);
    for (size_t i = 0; i < swatches_.size(); ++i) setSwatchBorder(swatches_[i], kPenColors[i], false);
}

// Ignored before the layer exists or for an index outside the six swatches; picking a colour also
// leaves eraser mode.
void ImageEditViewController::colorViewTapHandle(int index) {
    if (!imageDoodleView_ || index < 0 || index >= 6) return;
    imageDoodleView_->drawingMode = ImageDoodleView::kPen;
    cleanColorSelection();
    imageDoodleView_->selectedColor = kPenColors[index];
    setSwatchBorder(swatches_[size_t(index)], kPenColors[index], true);
}

// Switches the layer to erasing; no swatch stays marked while the eraser is selected.
void ImageEditViewController::cleanBtnHandle() {
    if (!imageDoodleView_) return;
    cleanColorSelection();
    imageDoodleView_->drawingMode = ImageDoodleView::kEraser;
    eraserButton_->setSelected(true);
}

// Two rotate buttons placed around the toolbar's centre; the tags they pass are mapped to turn
// codes in orientationBtnHandle.
void ImageEditViewController::buildOrientationView() {
    orientationView_ = new QWidget(toolBar_);
    orientationView_->setObjectName("orientationView");
    toolkit::setBackgroundColor(orientationView_, toolkit::rgba(0x2E2E2E));
    toolkit::setFrame(orientationView_, 0, 0, toolBar_->width(), 80);
    const double W = toolBar_->width();
    auto* left = modeButton("rotateLeftButton", "pe_crop_left_ccw_normal.png", "pe_crop_left_ccw_pressed.png",
                            orientationView_);
    auto* right = modeButton("rotateRightButton", "pe_crop_right_ccw_normal.png", "pe_crop_right_ccw_pressed.png",
                             orientationView_);
    toolkit::setFrame(left, W / 2 - 70, 10, 34, 34);
    toolkit::setFrame(right, W / 2 + 20, 10, 34, 34);
    connect(left, &QAbstractButton::clicked, this, [this] { orientationBtnHandle(1101); });
    connect(right, &QAbstractButton::clicked, this, [this] { orientationBtnHandle(1102); });
}

void ImageEditViewController::orientationBtnHandle(int tag) {
    // Tag 1101, the left button, gives turn code 2, a quarter turn counter-clockwise; any other
    // tag gives 3, clockwise.
    const int turn = tag == 1101 ? 2 : 3;
    // The shown picture and tempOriginalImage_ turn together so their pixels stay aligned for the
    // crop, and the clip rectangle is reset because the picture's shape changed.
    imageDisplayView_->setImage(ImageUtil::imageRotation(imageDisplayView_->image(), turn));
    tempOriginalImage_ = ImageUtil::imageRotation(tempOriginalImage_, turn);
    if (imageClipView_) imageClipView_->resetClipRectWithImage(imageDisplayView_->image());
}

// Composites the stroke layer into productImage_ and originalImage_, shows the result and clears
// the layer; with no layer the overlay is null and both pictures are only redrawn unchanged.
void ImageEditViewController::saveDoodleImage() {
    const QImage layer = imageDoodleView_ ? imageDoodleView_->getDoodleImage() : QImage();
    // The layer is scaled to the picture's width, keeps its own proportions and is anchored at the
    // top left: a 300 x 200 layer over a 1200-wide picture gives s = 4 and rect (0, 0, 1200, 800).
    const float s = layer.isNull() ? 1.0f : static_cast<float>(productImage_.width()) / layer.width();
    const QRectF rect(0, 0, s * layer.width(), s * layer.height());
    productImage_ = ImageUtil::addImageToImageSubRect(layer, productImage_, rect);
    imageDisplayView_->setImage(productImage_);
    // The same strokes go into the unfiltered picture so they survive a later change of look.
    originalImage_ = ImageUtil::addImageToImageSubRect(layer, originalImage_, rect);
    if (imageDoodleView_) imageDoodleView_->clean();
}

// Dispatches on the button's current title, which the mode handlers set.
void ImageEditViewController::sendBtnHandle() {
    const QString title = confirmBtn_->text();
    if (title == MediaTexts::text("common_send")) {
        // Strokes are merged before the alert, so whichever button is chosen, the picture sent
        // includes them.
        saveDoodleImage();
        auto* alert = new toolkit::AlertView(QString::fromUtf8("提示"), QString::fromUtf8("图片尚未保存，是否保存图片？"),
                                             this, QString::fromUtf8("直接发送"), {QString::fromUtf8("保存并发送")});
        alert->setObjectName("saveBeforeSendAlert");
        alert->show();
    } else if (title == QString::fromUtf8("裁剪") && imageClipView_) {
        productImage_ = imageClipView_->getClipImage();
        originalImage_ = imageClipView_->getClipImageForOriginalImage(tempOriginalImage_);
        imageClipView_->hide();
        if (orientationView_) orientationView_->hide();
        duangBtnHandle();
    }
}

// Both alerts this class shows report here; awaitingSaveNotice_ tells the save-failure notice
// apart from the first alert.
void ImageEditViewController::alertViewClickedButtonAtIndex(toolkit::AlertView& alert, int index) {
    // Any button on the failure notice sends the picture unsaved.
    if (awaitingSaveNotice_) {
        awaitingSaveNotice_ = false;
        sendImage();
        return;
    }
    // Button index 1 saves into the photo library and sends on success; a failed save shows a
    // notice first and sends once that notice is dismissed. Any other index sends without saving.
    if (index == 1) {
        if (PhotoAlbumWriter::saveImage(productImage_)) {
            sendImage();
        } else {
            awaitingSaveNotice_ = true;
            (new toolkit::AlertView(QString::fromUtf8("提示"), QString::fromUtf8("保存图片失败"), this,
                                    QString::fromUtf8("确定")))
                ->show();
        }
        return;
    }
    sendImage();
}

// Nothing is sent when no delegate is set.
void ImageEditViewController::sendImage() {
    if (delegate_) delegate_->imageEditVCDidEditWithProductImage(*this, productImage_);
}

// Cancel pops the editor without calling the delegate, so the edits are discarded.
void ImageEditViewController::cancelBtnHandle() {
    if (navigationController()) navigationController()->popViewControllerAnimated(true);
}
