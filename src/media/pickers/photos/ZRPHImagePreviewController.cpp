/*
 * Shows the assets of photoArray_ one per page, as full-width pages laid side by side in a
 * horizontally scrolled area, with a check button and the bottom bar for edit, quality and send.
 * The current page is worked out from the scroll offset. Each scroll change updates the check
 * button to show whether that page's asset is in the picker's selection. Selecting, the quality
 * choice and sending all act on the shared picker, and a toggle also refreshes the grid screen so
 * its marks match. Edit loads the page's image on a background queue, then pushes the image editor
 * on the main queue.
 */
#include "media/pickers/photos/ZRPHImagePreviewController.h"

#include "media/controls/MediaButton.h"
#include "media/editing/ImageEditViewController.h"
#include "media/imaging/ImageUtil.h"
#include "media/library/AssetImageLoader.h"
#include "media/library/CachingImageManager.h"
#include "media/pickers/photos/PhotoPickerBottomBar.h"
#include "media/pickers/photos/PreviewPage.h"
#include "media/pickers/photos/PreviewPager.h"
#include "media/pickers/photos/ZRPHGridViewController.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "media/pickers/photos/ZRPHImagePickerControllerDelegate.h"

#include "general/controls/ProgressHUD.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

ZRPHImagePreviewController::ZRPHImagePreviewController(QWidget* parent) : ZarvoViewController(parent) {
    setObjectName("ZRPHImagePreviewController");
}

ZRPHImagePreviewController::~ZRPHImagePreviewController() = default;

// Order matters here. Pages are built after the first layout, and lastPageNum_ is reset to -1
// after that. The refresh that follows then sees page 0 as a change and sets the check button.
void ZRPHImagePreviewController::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    setTitle(QString::fromUtf8("预览"));
    toolkit::setBackgroundColor(this, toolkit::rgba(0x29B8E7));
    rightButton_ = new MediaButton;
    rightButton_->setObjectName("rightButton");
    rightButton_->resize(40, 40);
    rightButton_->setImageNamed(MediaButton::State::Normal, "photo_browser_header_icon_unchecked@2x.png");
    rightButton_->setImageNamed(MediaButton::State::Selected, "photo_browser_header_icon_checked@2x.png");
    connect(rightButton_, &QAbstractButton::clicked, this, [this] { onRightButtonClick(); });
    navigationItem()->setRightBarButtonItem(new toolkit::BarButtonItem(rightButton_));
    imageManager_ = new CachingImageManager(this);

    pager_ = new QScrollArea(view());
    pager_->setObjectName("pager");
    pager_->setFrameShape(QFrame::NoFrame);
    pager_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pager_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pager_->setWidgetResizable(false);
    toolkit::setBackgroundColor(pager_->viewport(), Qt::white);
    pagesContent_ = new QWidget;
    toolkit::setBackgroundColor(pagesContent_, Qt::white);
    pager_->setWidget(pagesContent_);
    connect(pager_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { refreshRightBtnState(); });
    // Swipe steps are clamped to real pages. With 5 assets, a step of +1 on index 4 gives clamp(5,
    // 0, 4) = 4 and stays put. With no assets, the range collapses to 0.
    new PreviewPager(pager_, [this](int step) {
        showPage(std::clamp(currentPage() + step, 0, std::max(0, int(photoArray_.size()) - 1)));
    });

    // The quality button starts with the picker's current isOriginal choice, so it matches the
    // grid screen.
    bar_ = new PhotoPickerBottomBar(false, view());
    connect(bar_->editButton(), &QAbstractButton::clicked, this, [this] { onEditClick(); });
    connect(bar_->photoTypeButton(), &QAbstractButton::clicked, this, [this] { onPhotoTypeClick(); });
    connect(bar_->sendButton(), &QAbstractButton::clicked, this, [this] { onSendClick(); });
    if (picker_) bar_->photoTypeButton()->setText(picker_->isOriginal() ? QString::fromUtf8(" 原图")
                                                                        : QString::fromUtf8(" 标清"));
    layoutSubviews();
    setUpPhotos();
    lastPageNum_ = -1;
    refreshRightBtnState();
    if (picker_) setTitleWithSelectedIndexPaths(picker_->selectedAssets());
}

// The page is the view minus the bottom bar's height, never negative.
QSize ZRPHImagePreviewController::pageSize() const {
    return QSize(width(), std::max(0, height() - int(PhotoPickerBottomBar::kHeight)));
}

void ZRPHImagePreviewController::layoutSubviews() {
    if (!pager_) return;
    const QSize page = pageSize();
    pager_->setGeometry(0, 0, page.width(), page.height());
    // The content is as wide as all the pages together, and at least one page wide when there are
    // none. For example, 3 photos on a 375-wide view give 1125, and page 2 sits at x = 750.
    pagesContent_->resize(page.width() * std::max<int>(1, int(photoArray_.size())), page.height());
    for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->setGeometry(int(i) * page.width(), 0, page.width(), page.height());
    bar_->setGeometry(0, page.height(), width(), int(PhotoPickerBottomBar::kHeight));
}

// One PreviewPage per asset, each given an aspect-fit request at page size. The QPointer drops a
// result that arrives after its page is gone, and null images are skipped. Each image is turned
// upright before it is shown.
void ZRPHImagePreviewController::setUpPhotos() {
    const QSize page = pageSize();
    for (size_t i = 0; i < photoArray_.size(); ++i) {
        auto* p = new PreviewPage(pagesContent_);
        p->setObjectName(QString("page%1").arg(i));
        p->setGeometry(int(i) * page.width(), 0, page.width(), page.height());
        // Remembers the last page that was zoomed, so moving to another page can reset its zoom.
        connect(p, &PreviewPage::didEndZooming, this, [this, p] { lastScrollView_ = p; });
        p->show();
        pages_.push_back(p);
        QPointer<PreviewPage> guard(p);
        imageManager_->requestImageForAsset(photoArray_[i], page, ImageContentMode::AspectFit,
                                            [guard](const QImage& image) {
                                                if (!guard || image.isNull()) return;
                                                guard->setImage(ImageUtil::fixOrientation({image, ImageOrientation::Up}).bitmap);
                                            });
    }
}

// Returns nullptr for any index outside the built pages.
PreviewPage* ZRPHImagePreviewController::page(int index) const {
    return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)] : nullptr;
}

// The explicit refresh covers a move to the same offset, where no value change fires. A duplicate
// call is cheap because refreshRightBtnState skips a page it has already handled.
void ZRPHImagePreviewController::showPage(int index) {
    pager_->horizontalScrollBar()->setValue(index * pageSize().width());
    refreshRightBtnState();
}

// Integer division picks the page whose left edge has been scrolled past. For example, an offset
// of 800 with a width of 375 is page 2. The width is floored at 1 to avoid dividing by zero before
// layout.
int ZRPHImagePreviewController::currentPage() const {
    const int w = std::max(1, pageSize().width());
    return pager_->horizontalScrollBar()->value() / w;
}

// Acts only when the page index changes. It shows the new asset's selection state and resets the
// last zoomed page to a scale of 1.
void ZRPHImagePreviewController::refreshRightBtnState() {
    if (!pager_ || !picker_) return;
    const int pageIndex = currentPage();
    if (pageIndex == lastPageNum_) return;
    lastPageNum_ = pageIndex;
    if (pageIndex >= 0 && size_t(pageIndex) < photoArray_.size())
        rightButton_->setSelected(picker_->isSelected(photoArray_[size_t(pageIndex)]));
    if (lastScrollView_) lastScrollView_->setZoomScale(1);
}

void ZRPHImagePreviewController::setTitleWithSelectedIndexPaths(const std::vector<PhotoAssetPtr>& selected) {
    // Shows the count against the grid's limit of kMaximumSelection (9).
    if (bar_) bar_->setSelectionCount(static_cast<long>(selected.size()), ZRPHGridViewController::kMaximumSelection);
}

// Toggles the current page's asset in the picker. The index is clamped in case the offset lies
// past the last page.
void ZRPHImagePreviewController::onRightButtonClick() {
    if (!picker_ || photoArray_.empty()) return;
    const PhotoAssetPtr asset = photoArray_[size_t(std::clamp(currentPage(), 0, int(photoArray_.size()) - 1))];
    if (picker_->isSelected(asset)) {
        rightButton_->setSelected(false);
        picker_->deselectAsset(asset);
        if (picker_->delegate()) picker_->delegate()->assetsPickerControllerDidDeselectAsset(*picker_, asset);
    } else {
        rightButton_->setSelected(true);
        picker_->selectAsset(asset);
        setTitleWithSelectedIndexPaths(picker_->selectedAssets());
        if (picker_->delegate()) picker_->delegate()->assetsPickerControllerDidSelectAsset(*picker_, asset);
    }
    // Checked again because selecting can call into the host through finishPickingAssets.
    if (!picker_) return;
    setTitleWithSelectedIndexPaths(picker_->selectedAssets());
    if (gridVC_) gridVC_->refresh();
}

// The overlay is built once and kept after hiding, so later calls only change its details text.
ProgressHUD* ZRPHImagePreviewController::tipHUDWithText(const QString& text) {
    if (!tipHUD_) {
        tipHUD_ = new ProgressHUD(view());
        tipHUD_->setObjectName("tipHUD");
        tipHUD_->setMinSize(QSizeF(120, 120));
        tipHUD_->setMinShowTime(1.0);
        tipHUD_->setRemoveFromSuperViewOnHide(false);
        tipHUD_->setLabelText(QString());
    }
    tipHUD_->setDetailsLabelText(text);
    return tipHUD_;
}

void ZRPHImagePreviewController::closeHUD() {
    if (tipHUD_) tipHUD_->hide(true);
}

void ZRPHImagePreviewController::onEditClick() {
    if (!picker_ || photoArray_.empty()) return;
    const PhotoAssetPtr asset = photoArray_[size_t(std::clamp(currentPage(), 0, int(photoArray_.size()) - 1))];
    // With isOriginal, the target is an empty size. Otherwise it is the page size in device
    // pixels; for example, 375x603 at scale 2 gives 750x1206.
    const QSize target = picker_->isOriginal() ? QSize() : pageSize() * toolkit::Screen::scale();
    tipHUDWithText(QString::fromUtf8("正在获取图片..."))->show(true);
    QPointer<ZRPHImagePreviewController> self(this);
    // Only the path and the size go to the background task, so it never touches the asset or this
    // screen.
    const std::string path = asset->path();
    base::GlobalQueue::shared()->async([self, path, target] {
        const QImage image = AssetImageLoader::loadImage(path, target, ImageContentMode::AspectFit);
        base::MainQueue::shared()->async([self, image] {
            if (!self) return;
            // A failed request closes the overlay as well: the page stays usable.
            self->closeHUD();
            if (image.isNull()) return;
            auto* editor = new ImageEditViewController(image);
            editor->setDelegate(self);
            if (self->navigationController()) self->navigationController()->pushViewController(editor, true);
        });
    });
}

// A null edited image is ignored. A valid one goes straight to the picker's delegate as the edit
// result.
void ZRPHImagePreviewController::imageEditVCDidEditWithProductImage(ImageEditViewController&, const QImage& image) {
    if (!image.isNull() && picker_) picker_->finishEditWithImage(image);
}

void ZRPHImagePreviewController::onPhotoTypeClick() {
    (new toolkit::ActionSheet(QString::fromUtf8("选择图片尺寸"), this, QString::fromUtf8("取消"), QString(),
                              {QString::fromUtf8("标清"), QString::fromUtf8("原图")}))
        ->show();
}

// Index 0 is the standard size and index 1 is the original. Cancel or any other index leaves the
// choice as it was.
void ZRPHImagePreviewController::actionSheetClickedButtonAtIndex(toolkit::ActionSheet&, int index) {
    if (!picker_) return;
    if (index == 1) {
        picker_->setIsOriginal(true);
        bar_->photoTypeButton()->setText(QString::fromUtf8(" 原图"));
    } else if (index == 0) {
        picker_->setIsOriginal(false);
        bar_->photoTypeButton()->setText(QString::fromUtf8(" 标清"));
    }
}

// Sends the whole selection, not just the page on screen.
void ZRPHImagePreviewController::onSendClick() {
    if (picker_) picker_->finishPickingAssets();
}
