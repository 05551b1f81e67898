/*
 * Pages horizontally through a fixed copy of assets, one full-width PreviewPage per asset inside a
 * scroll area, and toggles each one in and out of the picker's shared selection. Every toggle
 * moves the picker's two byte totals by the asset's file size and its cached standard size, then
 * refreshes the bottom bar. Edit opens the image editor on the last selected asset; its result,
 * like send, goes to the picker's delegate. The picker is found as the navigation controller, so
 * with no picker above it the actions return early.
 */
#include "media/pickers/assets/ZRImagePreviewController.h"

#include "media/controls/MediaButton.h"
#include "media/editing/ImageEditViewController.h"
#include "media/imaging/StringTransformTools.h"
#include "media/library/AssetImageLoader.h"
#include "media/pickers/assets/ZRImagePickerController.h"
#include "media/pickers/assets/ZRImagePickerControllerDelegate.h"
#include "media/pickers/photos/PhotoPickerBottomBar.h"
#include "media/pickers/photos/PreviewPage.h"
#include "media/pickers/photos/PreviewPager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Screen.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationItem.h"

#include <QScrollArea>
#include <QScrollBar>

ZRImagePreviewController::ZRImagePreviewController(QWidget* parent) : ZarvoViewController(parent) {
    setObjectName("ZRImagePreviewController");
}

// qobject_cast yields null when this screen sits on another kind of navigation stack; every caller
// checks for that.
ZRImagePickerController* ZRImagePreviewController::picker() const {
    return qobject_cast<ZRImagePickerController*>(navigationController());
}

void ZRImagePreviewController::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    setTitle(QString::fromUtf8("预览"));
    rightButton_ = new MediaButton;
    rightButton_->setObjectName("rightButton");
    rightButton_->resize(40, 40);
    rightButton_->setImageNamed(MediaButton::State::Normal, "photo_browser_header_icon_unchecked@2x.png");
    rightButton_->setImageNamed(MediaButton::State::Selected, "photo_browser_header_icon_checked@2x.png");
    connect(rightButton_, &QAbstractButton::clicked, this, [this] { onRightButtonClick(); });
    navigationItem()->setRightBarButtonItem(new toolkit::BarButtonItem(rightButton_));
    pager_ = new QScrollArea(view());
    pager_->setFrameShape(QFrame::NoFrame);
    pager_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pager_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    toolkit::setBackgroundColor(content_, Qt::black);
    pager_->setWidget(content_);
    // The scroll value divided by the page width gives the page index, with width clamped to 1
    // before layout; example: width 375 and value 750 give page 2. Comparing with current_ stops
    // the value that showPhoto sets itself from calling showPhoto again.
    connect(pager_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const int w = std::max(1, width());
        if (value / w != current_) showPhoto(value / w);
    });
    // The pager steps by a relative count; showPhoto ignores steps past either end.
    new PreviewPager(pager_, [this](int step) { showPhoto(current_ + step); });
    bar_ = new PhotoPickerBottomBar(false, view());
    connect(bar_->editButton(), &QAbstractButton::clicked, this, [this] { onEditClick(); });
    connect(bar_->photoTypeButton(), &QAbstractButton::clicked, this, [this] { onPhotoTypeClick(); });
    connect(bar_->sendButton(), &QAbstractButton::clicked, this, [this] { onSendClick(); });
    // Pages are built only here, so setPhotoArray must come before the view loads.
    for (size_t i = 0; i < photoArray_.size(); ++i) {
        auto* page = new PreviewPage(content_);
        toolkit::setBackgroundColor(page, Qt::black);
        page->setObjectName(QString("page%1").arg(i));
        pages_.push_back(page);
    }
    // Layout runs before the images load so that each page has its real size; images are then
    // requested at that size times the screen scale, in pixels.
    layoutSubviews();
    for (size_t i = 0; i < photoArray_.size(); ++i) {
        const QSize size = (QSizeF(pages_[i]->size()) * toolkit::Screen::scale()).toSize();
        pages_[i]->setImage(AssetImageLoader::loadImage(photoArray_[i]->path(), size, ImageContentMode::AspectFit));
    }
    setTitleWithSelectedIndexPaths();
    // Opens on the last asset; an empty array gives -1, which showPhoto rejects, leaving current_
    // at 0.
    showPhoto(static_cast<int>(photoArray_.size()) - 1);
}

void ZRImagePreviewController::layoutSubviews() {
    if (!pager_) return;
    // The pager takes all the height above the bar; the content is one view width per page, at
    // least one wide.
    const int W = width(), H = height() - int(PhotoPickerBottomBar::kHeight);
    pager_->setGeometry(0, 0, W, H);
    content_->resize(W * std::max<int>(1, int(pages_.size())), H);
    for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->setGeometry(int(i) * W, 0, W, H);
    bar_->setGeometry(0, H, W, int(PhotoPickerBottomBar::kHeight));
}

void ZRImagePreviewController::showPhoto(int index) {
    if (index < 0 || index >= int(photoArray_.size())) return;
    current_ = index;
    // Only moves the scroll bar when it differs, which, with the check in the valueChanged
    // handler, keeps the two from feeding each other.
    if (pager_->horizontalScrollBar()->value() != index * width()) pager_->horizontalScrollBar()->setValue(index * width());
    setTitle(QString("%1/%2").arg(index + 1).arg(photoArray_.size()));
    ZRImagePickerController* p = picker();
    // The check mark reflects the shared selection, so a page toggled earlier shows its state when
    // shown again.
    rightButton_->setSelected(p && p->isSelected(photoArray_[size_t(index)]));
}

void ZRImagePreviewController::setTitleWithSelectedIndexPaths() {
    ZRImagePickerController* p = picker();
    if (!p) return;
    p->updateSelectedPhoto();
    // Refreshes selectedPhoto before the bar reads the count, the maximum and the size label.
    bar_->setSelectionCount(static_cast<long>(p->indexPathsForSelectedItems().size()), p->maximumNumberOfSelection);
    bar_->photoTypeButton()->setText(p->qualityTitle());
}

// Example: a 2,000,000-byte file whose standard size is 600,000 raises the totals by those amounts
// when added and lowers them by the same amounts when removed, because standardSize returns the
// cached figure the second time.
void ZRImagePreviewController::onRightButtonClick() {
    ZRImagePickerController* p = picker();
    if (!p || photoArray_.empty()) return;
    const PhotoAssetPtr asset = photoArray_[size_t(current_)];
    if (p->isSelected(asset)) {
        p->removeFromSelection(asset);
        rightButton_->setSelected(false);
        p->originalDataLength -= asset->fileSize;
        p->compressDataLength -= p->standardSize(asset);
    } else {
        // Appending keeps the selection in the order of taps; photoArray_ itself is not changed,
        // so a removed photo stays on its page and can be put back.
        p->indexPathsForSelectedItems().push_back(asset);
        rightButton_->setSelected(true);
        p->originalDataLength += asset->fileSize;
        p->compressDataLength += p->standardSize(asset);
    }
    setTitleWithSelectedIndexPaths();
}

void ZRImagePreviewController::onPhotoTypeClick() {
    ZRImagePickerController* p = picker();
    if (!p) return;
    (new toolkit::ActionSheet(
         QString::fromUtf8("选择图片尺寸"), this, QString::fromUtf8("取消"), QString(),
         {QString::fromUtf8("标清 (%1)").arg(QString::fromStdString(StringTransformTools::CapacityTransformStrWithSize(p->compressDataLength))),
          QString::fromUtf8("原图 (%1)").arg(QString::fromStdString(StringTransformTools::CapacityTransformStrWithSize(p->originalDataLength)))}))
        ->show();
}

void ZRImagePreviewController::actionSheetClickedButtonAtIndex(toolkit::ActionSheet&, int index) {
    ZRImagePickerController* p = picker();
    // Only the two size buttons change the choice; cancel and any other index leave it as it was.
    if (!p || (index != 0 && index != 1)) return;
    p->isOriginalImage = index == 1;
    bar_->photoTypeButton()->setText(p->qualityTitle());
}

void ZRImagePreviewController::onEditClick() {
    ZRImagePickerController* p = picker();
    if (!p || p->indexPathsForSelectedItems().empty()) return;
    // Edits the last selected asset, not the page on screen; an image that fails to load opens
    // nothing.
    const QImage image = AssetImageLoader::loadFullImage(p->indexPathsForSelectedItems().back()->path());
    if (image.isNull()) return;
    auto* editor = new ImageEditViewController(image);
    editor->setDelegate(this);
    navigationController()->pushViewController(editor, true);
}

void ZRImagePreviewController::imageEditVCDidEditWithProductImage(ImageEditViewController&, const QImage& image) {
    ZRImagePickerController* p = picker();
    if (!p) return;
    // The edited image is reported as a single picked image and the whole picker is dismissed.
    if (p->delegate()) p->delegate()->zrImagePickerControllerDidFinishPickingImage(*p, image);
    p->dismissViewControllerAnimated(true);
}

void ZRImagePreviewController::onSendClick() {
    ZRImagePickerController* p = picker();
    if (!p || !p->delegate()) return;
    // Reports the selection in tap order with the size choice; the minimum notice comes first when
    // the selection is shorter than minimumNumberOfSelection.
    if (long(p->indexPathsForSelectedItems().size()) < p->minimumNumberOfSelection)
        p->delegate()->zrImagePickerControllerDidMinimum(*p);
    p->delegate()->zrImagePickerControllerDidFinishPickingAssetsToOriginal(*p, p->indexPathsForSelectedItems(),
                                                                         p->isOriginalImage);
}
