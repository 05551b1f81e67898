/*
 * Runs one album's photo grid. A CollectionView is fed from assetsFetchResults_, selection rules
 * are checked against the picker, a bottom bar offers preview, edit, quality and send, and
 * thumbnails are preheated around the visible area. Selection state lives in the picker; the
 * grid's own selection and each cell's check mark are brought in line with it whenever a cell is
 * configured. Thumbnails come from a CachingImageManager, and each request carries the cell's tag
 * so late answers for a reused cell are dropped. Library changes replace the fetch result and
 * apply incremental deletes, inserts and reloads, or a full reload.
 */
#include "media/pickers/photos/ZRPHGridViewController.h"

#include "media/controls/MediaButton.h"
#include "media/editing/ImageEditViewController.h"
#include "media/library/CachingImageManager.h"
#include "media/library/PhotoLibrary.h"
#include "media/pickers/photos/PhotoPickerBottomBar.h"
#include "media/pickers/photos/ZRPHGridViewCell.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "media/pickers/photos/ZRPHImagePickerControllerDelegate.h"
#include "media/pickers/photos/ZRPHImagePreviewController.h"
#include "media/pickers/tips/ZarvoTipsView.h"
#include "media/video/ZarvoVideoAssetViewController.h"

#include "general/controls/ProgressHUD.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

#include "media/library/AssetImageLoader.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

ZRPHGridViewController::ZRPHGridViewController(ZRPHImagePickerController* picker) : picker_(picker), library_(picker ? picker->library() : nullptr) {
    setObjectName("ZRPHGridViewController");
    const QSizeF screen = toolkit::Screen::bounds().size();
    // The picker's shorter side becomes the portrait width and its longer side the portrait
    // height, whichever way it is turned now. Before the picker has a size, the screen bounds are
    // used.
    screenWidth_ = picker && picker->width() > 0 ? std::min(picker->width(), picker->height()) : screen.width();
    screenHeight_ = picker && picker->height() > 0 ? std::max(picker->width(), picker->height()) : screen.height();
    const FlowLayout layout = collectionViewFlowLayoutForOrientation(true);
    const double scale = toolkit::Screen::scale();
    // Thumbnails are requested in device pixels: a 78-point item at scale 2 gives 156x156.
    // Computing the portrait layout here also fills its cached slot.
    thumbnailSize_ = QSize(int(layout.itemSize.width() * scale), int(layout.itemSize.height() * scale));
}

ZRPHGridViewController::~ZRPHGridViewController() {
    // Caching is stopped only if viewDidLoad created the manager.
    if (imageManager_) resetCachedAssets();
    if (library_) library_->unregisterChangeObserver(this);
}

FlowLayout ZRPHGridViewController::collectionViewFlowLayoutForOrientation(bool portrait) {
    // Each orientation's layout is computed on first use and reused afterwards.
    std::optional<FlowLayout>& slot = portrait ? portraitLayout_ : landscapeLayout_;
    if (!slot) {
        // Portrait spreads the columns over the short side, landscape over the long one.
        const double side = portrait ? screenWidth_ : screenHeight_;
        const int columns = picker_ ? (portrait ? picker_->colsInPortrait : picker_->colsInLandscape) : 4;
        const double spacing = picker_ ? picker_->minimumInteritemSpacing : 2;
        slot = FlowLayout::forSide(side, columns, spacing);
    }
    return *slot;
}

void ZRPHGridViewController::viewDidLoad() {
    toolkit::setBackgroundColor(this, Qt::white);
    imageManager_ = new CachingImageManager(this);
    grid_ = new CollectionView(view());
    grid_->setObjectName("collectionView");
    toolkit::setBackgroundColor(grid_, Qt::white);
    grid_->setAllowsMultipleSelection(picker_ && picker_->allowsMultipleSelection);
    grid_->setCollectionViewLayout(collectionViewFlowLayoutForOrientation(true));
    grid_->setDelegate(this);
    bar_ = new PhotoPickerBottomBar(true, view());
    // With this as the context object, the connections end when this controller is destroyed.
    connect(bar_->previewButton(), &QAbstractButton::clicked, this, [this] { onPreviewClick(); });
    connect(bar_->editButton(), &QAbstractButton::clicked, this, [this] { onEditClick(); });
    connect(bar_->photoTypeButton(), &QAbstractButton::clicked, this, [this] { onPhotoTypeClick(); });
    connect(bar_->sendButton(), &QAbstractButton::clicked, this, [this] { onSendClick(); });
    if (picker_) bar_->photoTypeButton()->setText(picker_->isOriginal() ? QString::fromUtf8(" 原图")
                                                                        : QString::fromUtf8(" 标清"));
    // Clears the preheat state so the first updateCachedAssets treats the whole preheat rect as
    // new.
    resetCachedAssets();
    if (picker_) library_->registerChangeObserver(this);
    layoutSubviews();
    grid_->reloadData();
    // Sets the bar's buttons and count from the picker's current selection.
    if (picker_) setTitleWithSelectedIndexPaths(picker_->selectedAssets());
}

void ZRPHGridViewController::viewWillAppear(bool) {
    ZRPHImagePickerController* picker = picker_;
    // A new cancel item is installed on every appearance; it calls the picker's dismiss.
    auto* cancel = new toolkit::BarButtonItem(QString::fromUtf8("取消"), [picker] {
        if (picker) picker->dismiss();
    });
    cancel->setObjectName("gridCancelItem");
    navigationItem()->setRightBarButtonItem(cancel);
    // Reloads so changes made while another screen was on top show up here.
    refresh();
}

void ZRPHGridViewController::viewDidAppear(bool) {
    // Only the first appearance scrolls to the bottom; returning to the screen keeps the user's
    // position.
    if (!scrolledToEnd_ && grid_) {
        scrolledToEnd_ = true;
        const double h = grid_->contentSize().height();
        // A 1-point strip at the content's bottom edge is enough to bring the last row into view.
        grid_->scrollRectToVisible(QRectF(0, h - 1, grid_->width(), 1));
    }
    // Runs on every appearance so caching starts before any scroll.
    updateCachedAssets();
}

void ZRPHGridViewController::layoutSubviews() {
    if (!grid_) return;
    const double V = height();
    // A picker configured without the selection info (a single pick) has no
    // bottom bar: the grid takes the whole height.
    const bool showBar = !picker_ || picker_->displaySelectionInfoToolbar;
    bar_->setVisible(showBar);
    const double barHeight = showBar ? PhotoPickerBottomBar::kHeight : 0;
    // The bar is always placed at the bottom; when it is hidden the grid just extends over its
    // area.
    grid_->setGeometry(0, 0, width(), int(V - barHeight));
    bar_->setGeometry(0, int(V - PhotoPickerBottomBar::kHeight), width(), int(PhotoPickerBottomBar::kHeight));
}

void ZRPHGridViewController::refresh() {
    if (!grid_ || !picker_) return;
    grid_->reloadData();
    setTitleWithSelectedIndexPaths(picker_->selectedAssets());
}

void ZRPHGridViewController::setTitleWithSelectedIndexPaths(const std::vector<PhotoAssetPtr>& selected) {
    // The count is shown against kMaximumSelection, not against the album's size.
    if (bar_) bar_->setSelectionCount(static_cast<long>(selected.size()), kMaximumSelection);
}

int ZRPHGridViewController::numberOfItems(CollectionView&) { return static_cast<int>(assetsFetchResults_.count()); }

QWidget* ZRPHGridViewController::cellForItem(CollectionView&, int item, QWidget* reusable) {
    // When the reusable widget is missing or is not a grid cell, a fresh cell is made on the
    // viewport.
    auto* cell = qobject_cast<ZRPHGridViewCell*>(reusable);
    if (!cell) cell = new ZRPHGridViewCell(grid_->viewport());
    const int tag = ++cell->tag;
    const PhotoAssetPtr asset = assetsFetchResults_.objectAtIndex(size_t(item));
    // Cleared before the request so a reused cell never shows the previous asset; if the manager
    // answers at once, the real image replaces the blank straight away.
    cell->imageView()->setImage(QImage());
    QPointer<ZRPHGridViewCell> guard(cell);
    imageManager_->requestImageForAsset(asset, thumbnailSize_, ImageContentMode::AspectFill,
                                        [guard, tag](const QImage& image) {
                                            if (guard && guard->tag == tag) guard->imageView()->setImage(image);
                                        });
    cell->bind(asset);
    // The check mark and cover appear only with multiple selection.
    cell->shouldShowSelection = picker_ && picker_->allowsMultipleSelection;
    bool enabled = true;
    // Without a delegate every asset is enabled.
    if (picker_ && picker_->delegate())
        enabled = picker_->delegate()->assetsPickerControllerShouldEnableAsset(*picker_, asset);
    cell->setEnabled(enabled);
    const bool selected = picker_ && picker_->isSelected(asset);
    // The picker's selection rules here: the grid's selection is moved to match it, for example
    // after another screen changed the picker's selection.
    if (selected && !grid_->isItemSelected(item)) grid_->selectItem(item);
    if (!selected && grid_->isItemSelected(item)) grid_->deselectItem(item);
    cell->setSelected(selected);
    return cell;
}

void ZRPHGridViewController::setCellSelected(QWidget* cell, bool selected) {
    if (auto* c = qobject_cast<ZRPHGridViewCell*>(cell)) c->setSelected(selected);
}

void ZRPHGridViewController::showTip(const QString& text) { ZarvoTipsView::showTipsInView(text, view()); }

// Checks run in order. Mixing media types is refused with a tip. A video is never selected in the
// grid and opens the video screen instead. A photo needs the count below kMaximumSelection, an
// enabled visible cell and the delegate's consent; once the count reaches the maximum, a tip is
// shown instead.
bool ZRPHGridViewController::shouldSelectItem(CollectionView& view, int item) {
    if (!picker_) return false;
    const PhotoAssetPtr asset = assetsFetchResults_.objectAtIndex(size_t(item));
    auto& selected = picker_->selectedAssets();
    // Only the first selected asset is compared; while this rule holds, every selected asset
    // shares its type.
    if (!selected.empty() && selected.front()->mediaType != asset->mediaType) {
        showTip(QString::fromUtf8("不能同时选择照片和视频"));
        return false;
    }
    if (asset->isVideo()) {
        // The video is appended to the picker's selected list directly, not through selectAsset,
        // and the grid item stays unselected.
        selected.push_back(asset);
        openVideo(asset);
        return false;
    }
    if (selected.size() < size_t(kMaximumSelection)) {
        auto* cell = qobject_cast<ZRPHGridViewCell*>(view.cellForItem(item));
        // A cell that is not on screen gives null here and counts as not selectable.
        if (!cell || !cell->isEnabled()) return false;
        return !picker_->delegate() || picker_->delegate()->assetsPickerControllerShouldSelectAsset(*picker_, asset);
    }
    showTip(QString::fromUtf8("最多只能选择%1张照片").arg(kMaximumSelection));
    return false;
}

void ZRPHGridViewController::openVideo(const PhotoAssetPtr& asset) {
    QPointer<ZRPHGridViewController> self(this);
    // The push happens on a later main-queue turn, outside the grid's selection callback; the
    // QPointer drops it if this controller is gone by then.
    base::MainQueue::shared()->async([self, asset] {
        if (!self || !self->picker_ || !self->navigationController()) return;
        auto* screen = new ZarvoVideoAssetViewController;
        screen->setVideoAsset(asset->path());
        screen->setPicker(self->picker_);
        screen->setVideoDuration(static_cast<float>(asset->duration));
        self->navigationController()->pushViewController(screen, true);
    });
}

void ZRPHGridViewController::didSelectItem(CollectionView&, int item) {
    if (!picker_) return;
    const PhotoAssetPtr asset = assetsFetchResults_.objectAtIndex(size_t(item));
    // The picker records the selection first, then the bar is updated, then the delegate is told.
    picker_->selectAsset(asset);
    setTitleWithSelectedIndexPaths(picker_->selectedAssets());
    if (picker_ && picker_->delegate()) picker_->delegate()->assetsPickerControllerDidSelectAsset(*picker_, asset);
}

bool ZRPHGridViewController::shouldDeselectItem(CollectionView&, int item) {
    if (!picker_) return false;
    const PhotoAssetPtr asset = assetsFetchResults_.objectAtIndex(size_t(item));
    // Deselection needs only the delegate's consent, and with no delegate it is always allowed.
    return !picker_->delegate() || picker_->delegate()->assetsPickerControllerShouldDeselectAsset(*picker_, asset);
}

void ZRPHGridViewController::didDeselectItem(CollectionView&, int item) {
    if (!picker_) return;
    const PhotoAssetPtr asset = assetsFetchResults_.objectAtIndex(size_t(item));
    picker_->deselectAsset(asset);
    setTitleWithSelectedIndexPaths(picker_->selectedAssets());
    if (picker_->delegate()) picker_->delegate()->assetsPickerControllerDidDeselectAsset(*picker_, asset);
}

void ZRPHGridViewController::onPreviewClick() {
    if (!picker_ || !navigationController()) return;
    auto* preview = new ZRPHImagePreviewController;
    // The preview gets the selected assets plus pointers back to the picker and this grid.
    preview->setPhotoArray(picker_->selectedAssets());
    preview->setPicker(picker_);
    preview->setGridVC(this);
    navigationController()->pushViewController(preview, true);
}

ProgressHUD* ZRPHGridViewController::tipHUDWithText(const QString& text) {
    // One HUD is made on first use and reused; it is not removed on hide, so later calls can show
    // it again.
    if (!hud_) {
        hud_ = new ProgressHUD(view());
        hud_->setObjectName("tipHUD");
        hud_->setMinSize(QSizeF(120, 120));
        // Once shown it stays for at least one second.
        hud_->setMinShowTime(1.0);
        hud_->setRemoveFromSuperViewOnHide(false);
        hud_->setLabelText(QString());
    }
    hud_->setDetailsLabelText(text);
    return hud_;
}

void ZRPHGridViewController::closeHUD() {
    if (hud_) hud_->hide(true);
}

void ZRPHGridViewController::onEditClick() {
    if (!picker_ || picker_->selectedAssets().empty()) return;
    const PhotoAssetPtr asset = picker_->selectedAssets().front();
    // Original quality asks for the full image through an empty size; standard asks for the screen
    // size in device pixels, so 375x667 at scale 2 gives 750x1334.
    const QSize target = picker_->isOriginal()
                             ? QSize()
                             : (toolkit::Screen::bounds().size() * toolkit::Screen::scale()).toSize();
    tipHUDWithText(QString::fromUtf8("正在获取图片..."))->show(true);
    QPointer<ZRPHGridViewController> self(this);
    // Only the path and the size go to the background load, not the asset or this.
    const std::string path = asset->path();
    // Loading runs on the global queue and the result comes back on the main queue, where widgets
    // can be touched.
    base::GlobalQueue::shared()->async([self, path, target] {
        const QImage image = AssetImageLoader::loadImage(path, target, ImageContentMode::AspectFit);
        base::MainQueue::shared()->async([self, image] {
            if (!self) return;
            // A picture that cannot be read closes the overlay too, so the
            // screen stays usable.
            self->closeHUD();
            if (image.isNull()) return;
            auto* editor = new ImageEditViewController(image);
            // The editor reports its result through imageEditVCDidEditWithProductImage.
            editor->setDelegate(self);
            if (self->navigationController()) self->navigationController()->pushViewController(editor, true);
        });
    });
}

void ZRPHGridViewController::imageEditVCDidEditWithProductImage(ImageEditViewController&, const QImage& image) {
    // A null image or a missing picker finishes nothing.
    if (!image.isNull() && picker_) picker_->finishEditWithImage(image);
}

// With this as its delegate, the sheet reports index 0 for standard and 1 for original to
// actionSheetClickedButtonAtIndex.
void ZRPHGridViewController::onPhotoTypeClick() {
    (new toolkit::ActionSheet(QString::fromUtf8("选择图片尺寸"), this, QString::fromUtf8("取消"), QString(),
                              {QString::fromUtf8("标清"), QString::fromUtf8("原图")}))
        ->show();
}

void ZRPHGridViewController::actionSheetClickedButtonAtIndex(toolkit::ActionSheet&, int index) {
    if (!picker_) return;
    // Any other index changes nothing.
    if (index == 0) {
        bar_->photoTypeButton()->setText(QString::fromUtf8(" 标清"));
        picker_->setIsOriginal(false);
    } else if (index == 1) {
        bar_->photoTypeButton()->setText(QString::fromUtf8(" 原图"));
        picker_->setIsOriginal(true);
    }
}

void ZRPHGridViewController::onSendClick() {
    if (picker_) picker_->finishPickingAssets();
}

// ---- caching around the visible region -------------------------------------

void ZRPHGridViewController::resetCachedAssets() {
    // Stops all caching and nulls the previous rect, whose centre is then (0,0); the next update
    // therefore sees a large move and adds the whole preheat area.
    if (imageManager_) imageManager_->stopCachingImagesForAllAssets();
    previousPreheatRect_ = QRectF();
}

void ZRPHGridViewController::computeDifferenceBetweenRectAndRect(
    const QRectF& oldRect, const QRectF& newRect, const std::function<void(const QRectF&)>& removedHandler,
    const std::function<void(const QRectF&)>& addedHandler) {
    // Overlapping rects differ only in vertical bands, and every band takes the new rect's x and
    // width. Old 0..1000 and new 300..1300 add 1000..1300 and remove 0..300.
    if (newRect.intersects(oldRect)) {
        const double oldMaxY = oldRect.bottom(), oldMinY = oldRect.top();
        const double newMaxY = newRect.bottom(), newMinY = newRect.top();
        if (newMaxY > oldMaxY) addedHandler(QRectF(newRect.x(), oldMaxY, newRect.width(), newMaxY - oldMaxY));
        if (oldMinY > newMinY) addedHandler(QRectF(newRect.x(), newMinY, newRect.width(), oldMinY - newMinY));
        if (newMaxY < oldMaxY) removedHandler(QRectF(newRect.x(), newMaxY, newRect.width(), oldMaxY - newMaxY));
        if (oldMinY < newMinY) removedHandler(QRectF(newRect.x(), oldMinY, newRect.width(), newMinY - oldMinY));
    } else {
        // For disjoint rects the whole new rect is added and the whole old one removed.
        addedHandler(newRect);
        removedHandler(oldRect);
    }
}

std::vector<PhotoAssetPtr> ZRPHGridViewController::assetsAtIndexPaths(const std::vector<int>& items) const {
    std::vector<PhotoAssetPtr> assets;
    for (int item : items) {
        // Lookups that give a null asset are skipped.
        if (auto asset = assetsFetchResults_.objectAtIndex(size_t(item))) assets.push_back(asset);
    }
    return assets;
}

void ZRPHGridViewController::updateCachedAssets() {
    if (!isViewLoaded() || !isOnScreen() || !grid_) return;
    const QRectF bounds = grid_->bounds();
    // The preheat rect is the visible bounds grown by half a height above and below: bounds 0..600
    // give -300..900.
    const QRectF preheat = bounds.adjusted(0, -0.5 * bounds.height(), 0, 0.5 * bounds.height());
    const double delta = std::fabs(preheat.center().y() - previousPreheatRect_.center().y());
    // Work is redone only after the centre moves more than a third of the visible height, 200
    // points for a 600-point grid.
    if (!(delta > bounds.height() / 3.0)) return;
    std::vector<int> added, removed;
    computeDifferenceBetweenRectAndRect(
        previousPreheatRect_, preheat,
        [&](const QRectF& r) {
            for (int i : grid_->indexPathsForElementsInRect(r)) removed.push_back(i);
        },
        [&](const QRectF& r) {
            for (int i : grid_->indexPathsForElementsInRect(r)) added.push_back(i);
        });
    // Both calls use thumbnailSize_ and AspectFill, the same as cellForItem, so cached images
    // match the cells' requests.
    if (!added.empty())
        imageManager_->startCachingImagesForAssets(assetsAtIndexPaths(added), thumbnailSize_, ImageContentMode::AspectFill);
    if (!removed.empty())
        imageManager_->stopCachingImagesForAssets(assetsAtIndexPaths(removed), thumbnailSize_, ImageContentMode::AspectFill);
    previousPreheatRect_ = preheat;
}

// Each scroll checks again whether the preheat area has moved far enough.
void ZRPHGridViewController::didScroll(CollectionView&) { updateCachedAssets(); }

void ZRPHGridViewController::photoLibraryDidChange(const PhotoChange& change) {
    // Changes that do not touch this album's fetch result end here.
    const auto details = change.changeDetailsForFetchResult(assetsFetchResults_);
    if (!details) return;
    // The new result is stored before any grid update, because the grid's callbacks read
    // assetsFetchResults_ for counts and items.
    assetsFetchResults_ = details->fetchResultAfterChanges;
    if (!grid_) return;
    // Moves, or changes that are not incremental, fall back to a full reload.
    if (!details->hasIncrementalChanges || details->hasMoves) {
        grid_->reloadData();
    } else {
        // Deletes go first, then inserts, then reloads of changed items.
        if (!details->removedIndexes.empty()) grid_->deleteItems(details->removedIndexes);
        if (!details->insertedIndexes.empty()) {
            grid_->insertItems(details->insertedIndexes);
            // With a camera button and auto-selection on, each inserted item is selected in the
            // grid and recorded in the picker as if tapped, without shouldSelectItem's checks.
            if (picker_ && picker_->showCameraButton && picker_->autoSelectCameraImages) {
                for (int item : details->insertedIndexes) {
                    grid_->selectItem(item);
                    didSelectItem(*grid_, item);
                }
            }
        }
        if (!details->changedIndexes.empty()) grid_->reloadItems(details->changedIndexes);
    }
    // Item positions may have shifted, so preheating starts over.
    resetCachedAssets();
}

void ZRPHGridViewController::willRotateToInterfaceOrientation(bool portrait) {
    const FlowLayout layout = collectionViewFlowLayoutForOrientation(portrait);
    const double scale = toolkit::Screen::scale();
    // The thumbnail size follows the new orientation's item size, in device pixels.
    thumbnailSize_ = QSize(int(layout.itemSize.width() * scale), int(layout.itemSize.height() * scale));
    resetCachedAssets();
    if (!grid_) return;
    // Visible cells request images again at the new size with their current tag, so a cell
    // reconfigured in the meantime drops the answer.
    for (int item : grid_->indexPathsForVisibleItems()) {
        auto* cell = qobject_cast<ZRPHGridViewCell*>(grid_->cellForItem(item));
        if (!cell) continue;
        const int tag = cell->tag;
        QPointer<ZRPHGridViewCell> guard(cell);
        imageManager_->requestImageForAsset(cell->asset(), thumbnailSize_, ImageContentMode::AspectFill,
                                            [guard, tag](const QImage& image) {
                                                if (guard && guard->tag == tag) guard->imageView()->setImage(image);
                                            });
    }
    // The layout is switched only after the new requests have started.
    grid_->setCollectionViewLayout(layout);
}
