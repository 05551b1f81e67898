/*
 * Shows one group's assets as a grid, four to a row, above a bottom bar, and turns taps into
 * changes to the picker's shared selection. `setAssetsGroup` must be called before the view loads.
 * `setupAssets` then keeps only the remembered selections that belong to this group, and counts
 * photos and videos for the footer. Cells call `shouldSelectAsset` before a tap selects; it sends
 * videos to a separate video screen and enforces the maximum. `didSelectAsset` and
 * `didDeselectAsset` update the selection and its running sizes. The bar's buttons preview, edit,
 * choose quality or send through the picker's delegate.
 */
#include "media/pickers/assets/ZRImageAssetViewController.h"

#include "media/controls/MediaButton.h"
#include "media/editing/ImageEditViewController.h"
#include "media/imaging/StringTransformTools.h"
#include "media/library/AssetImageLoader.h"
#include "media/pickers/assets/ZRImageAlbumCell.h"
#include "media/pickers/assets/ZRImageAssetCell.h"
#include "media/pickers/assets/ZRImageAssetView.h"
#include "media/pickers/assets/ZRImagePickerController.h"
#include "media/pickers/assets/ZRImagePickerControllerDelegate.h"
#include "media/pickers/assets/ZRImagePreviewController.h"
#include "media/pickers/photos/PhotoPickerBottomBar.h"
#include "media/pickers/tips/ZarvoTipsView.h"
#include "media/video/ZarvoVideoAssetViewController.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationItem.h"

#include <QLabel>
#include <QPointer>

ZRImageAssetViewController::ZRImageAssetViewController(QWidget* parent) : ZarvoViewController(parent) {
    setObjectName("ZRImageAssetViewController");
}

ZRImagePickerController* ZRImageAssetViewController::picker() const {
    return qobject_cast<ZRImagePickerController*>(navigationController());
}

// Only stores the group. `viewDidLoad` reads it, so this must be called before the view loads.
void ZRImageAssetViewController::setAssetsGroup(const QString& name, const PhotoFetchResult& assets) {
    groupName_ = name;
    groupAssets_ = assets;
}

void ZRImageAssetViewController::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    setTitle(ZRImageAlbumCell::displayName(groupName_));
    navigationItem()->setRightBarButtonItem(new toolkit::BarButtonItem(QString::fromUtf8("取消"), [this] { dismiss(); }));
    tableView_ = new toolkit::TableView(view());
    tableView_->setObjectName("assetTable");
    tableView_->setSeparatorsVisible(false);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->registerCell("AssetViewCellIdentifier", [] { return new ZRImageAssetCell("AssetViewCellIdentifier"); });
    bar_ = new PhotoPickerBottomBar(true, view());
    connect(bar_->previewButton(), &QAbstractButton::clicked, this, [this] { onPreviewClick(); });
    connect(bar_->editButton(), &QAbstractButton::clicked, this, [this] { onEditClick(); });
    connect(bar_->photoTypeButton(), &QAbstractButton::clicked, this, [this] { onPhotoTypeClick(); });
    connect(bar_->sendButton(), &QAbstractButton::clicked, this, [this] { onSendClick(); });
    // A starting label only; `setTitleWithSelectedIndexPaths` below replaces it with the picker's
    // `qualityTitle`.
    bar_->photoTypeButton()->setText(QString::fromUtf8("标清"));
    layoutSubviews();
    setupAssets();
    setTitleWithSelectedIndexPaths();
}

void ZRImageAssetViewController::viewWillAppear(bool) {
    if (!tableView_) return;
    // Reloading when the screen appears again makes cells rebind against any selection changes
    // made on pushed screens.
    tableView_->reloadData();
    setTitleWithSelectedIndexPaths();
}

void ZRImageAssetViewController::layoutSubviews() {
    if (!tableView_) return;
    // The table takes the height above the bar, and the bar fills the bottom `kHeight`.
    tableView_->setGeometry(0, 0, width(), int(height() - PhotoPickerBottomBar::kHeight));
    bar_->setGeometry(0, int(height() - PhotoPickerBottomBar::kHeight), width(), int(PhotoPickerBottomBar::kHeight));
}

void ZRImageAssetViewController::setupAssets() {
    numberOfPhotos_ = numberOfVideos_ = 0;
    assets_.clear();
    ZRImagePickerController* p = picker();
    std::vector<PhotoAssetPtr> remembered;
    // The picker's selection is emptied here and refilled below with only the remembered assets
    // found in this group, matched by `localIdentifier`. Picks from other groups are therefore
    // dropped, and the kept ones take this group's order and asset objects.
    if (p) remembered.swap(p->indexPathsForSelectedItems());
    for (const auto& asset : groupAssets_.objects()) {
        const bool was = std::any_of(remembered.begin(), remembered.end(),
                                     [&](const PhotoAssetPtr& a) { return a->localIdentifier == asset->localIdentifier; });
        if (was && p) p->indexPathsForSelectedItems().push_back(asset);
        assets_.push_back(asset);
        // Anything that is not a video counts as a photo for the footer.
        if (asset->isVideo()) ++numberOfVideos_;
        else ++numberOfPhotos_;
    }
    // An empty group gets no footer, and returning here also stops the scroll below from targeting
    // row -1.
    if (assets_.empty()) return;
    tableView_->reloadData();
    auto* footer = new QLabel(footerText());
    footer->setObjectName("footerLabel");
    footer->resize(width(), 40);
    footer->setAlignment(Qt::AlignCenter);
    footer->setFont(toolkit::Fonts::systemFont(18));
    footer->setStyleSheet("color: #A1A1A1; background: transparent;");
    tableView_->setTableFooterView(footer);
    // The grid opens at the bottom row, which holds the last assets of the group.
    tableView_->scrollToRowAtIndexPath({0, numberOfRowsInSection(*tableView_, 0) - 1},
                                       toolkit::TableView::ScrollPosition::Bottom, false);
}

QString ZRImageAssetViewController::footerText() const {
    // A mixed group names both counts, a group of only videos names videos, and any other group
    // names photos.
    if (numberOfPhotos_ && numberOfVideos_)
        return QString::fromUtf8("%1 张照片, %2 部视频").arg(numberOfPhotos_).arg(numberOfVideos_);
    if (numberOfVideos_) return QString::fromUtf8("%1 部视频").arg(numberOfVideos_);
    return QString::fromUtf8("%1 张照片").arg(numberOfPhotos_);
}

int ZRImageAssetViewController::numberOfRowsInSection(toolkit::TableView&, int) {
    // Rounds up: 9 assets make 3 rows, and 0 assets make none.
    return static_cast<int>((assets_.size() + 3) / 4);
}

double ZRImageAssetViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) {
    return ZRImageAssetCell::getCellHeight(imageItemWidth(width()));
}

toolkit::TableViewCell* ZRImageAssetViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                         const toolkit::IndexPath& indexPath) {
    auto* cell = static_cast<ZRImageAssetCell*>(tableView.dequeueReusableCellWithIdentifier("AssetViewCellIdentifier"));
    cell->setDelegate(this);
    // Row r holds assets 4r to 4r+3, cut off at the end of the list. With 9 assets, row 2 holds
    // only asset 8.
    const size_t first = size_t(indexPath.row) * 4;
    std::vector<PhotoAssetPtr> row(assets_.begin() + long(first),
                                   assets_.begin() + long(std::min(first + 4, assets_.size())));
    cell->setAssets(row, imageItemWidth(width()));
    cell->refreshUI();
    return cell;
}

ZRImageAssetView* ZRImageAssetViewController::assetView(int index) const {
    // Maps a flat index to row index/4 and column index%4, so 9 becomes row 2, column 1. Returns
    // null when the table gives back no such cell.
    auto* cell = qobject_cast<ZRImageAssetCell*>(tableView_->cellForRowAtIndexPath({0, index / 4}));
    return cell ? cell->assetView(index % 4) : nullptr;
}

bool ZRImageAssetViewController::shouldSelectAsset(const PhotoAssetPtr& asset) {
    ZRImagePickerController* p = picker();
    if (!p) return false;
    auto& selection = p->indexPathsForSelectedItems();
    // A video is never selected in the grid. When `selectedPhoto` is set, a tip refuses it;
    // otherwise the video screen opens, and its pick goes straight to the delegate.
    if (asset->isVideo()) {
        if (p->selectedPhoto) {
            ZarvoTipsView::showTipsInView(QString::fromUtf8("不能同时选择照片和视频"), view());
        } else if (navigationController()) {
            auto* screen = new ZarvoVideoAssetViewController;
            screen->setVideoAsset(asset->path());
            screen->setVideoDuration(static_cast<float>(asset->duration));
            // The guard makes the callback do nothing if the picker is destroyed before a video is
            // picked.
            QPointer<ZRImagePickerController> guard(p);
            screen->onVideoPicked = [guard](const CompressedVideo& video) {
                if (guard && guard->delegate()) guard->delegate()->zrImagePickerControllerDidFinishPickingVideo(*guard, video);
            };
            navigationController()->pushViewController(screen, true);
        }
        return false;
    }
    // At the limit, the tip appears only when `zrImagePickerControllerDidMaximum` returns true.
    // The selection is refused at the limit either way.
    if (long(selection.size()) >= p->maximumNumberOfSelection && p->delegate() &&
        p->delegate()->zrImagePickerControllerDidMaximum(*p)) {
        ZarvoTipsView::showTipsInView(QString::fromUtf8("最多只能选择%1张照片").arg(p->maximumNumberOfSelection), view());
    }
    // The asset is also refused when the picker's filter rejects it. With a maximum of 9 and 9
    // already chosen, the size check fails.
    return p->selectionFilter()(asset) && long(selection.size()) < p->maximumNumberOfSelection;
}

void ZRImageAssetViewController::didSelectAsset(const PhotoAssetPtr& asset) {
    ZRImagePickerController* p = picker();
    if (!p) return;
    // These running totals feed the quality sheet: the original total adds the file size, and the
    // standard total adds the value of `standardSize`.
    p->originalDataLength += asset->fileSize;
    p->compressDataLength += p->standardSize(asset);
    p->indexPathsForSelectedItems().push_back(asset);
    if (p->delegate()) p->delegate()->zrImagePickerControllerDidSelectAsset(*p, asset);
    setTitleWithSelectedIndexPaths();
}

void ZRImageAssetViewController::didDeselectAsset(const PhotoAssetPtr& asset) {
    ZRImagePickerController* p = picker();
    if (!p) return;
    p->originalDataLength -= asset->fileSize;
    // Subtracts the same amounts `didSelectAsset` added, so the totals stay matched to the
    // selection.
    p->compressDataLength -= p->standardSize(asset);
    p->removeFromSelection(asset);
    if (p->delegate()) p->delegate()->zrImagePickerControllerDidDeselectAsset(*p, asset);
    setTitleWithSelectedIndexPaths();
}

void ZRImageAssetViewController::setTitleWithSelectedIndexPaths() {
    ZRImagePickerController* p = picker();
    if (!p || !bar_) return;
    p->updateSelectedPhoto();
    // Called after every selection change, so the bar's count, its maximum and the quality label
    // follow the picker.
    const long n = static_cast<long>(p->indexPathsForSelectedItems().size());
    bar_->setSelectionCount(n, p->maximumNumberOfSelection);
    bar_->photoTypeButton()->setText(p->qualityTitle());
}

void ZRImageAssetViewController::onPhotoTypeClick() {
    ZRImagePickerController* p = picker();
    if (!p) return;
    (new toolkit::ActionSheet(
         QString::fromUtf8("选择图片尺寸"), this, QString::fromUtf8("取消"), QString(),
         {QString::fromUtf8("标清 (%1)").arg(QString::fromStdString(StringTransformTools::CapacityTransformStrWithSize(p->compressDataLength))),
          QString::fromUtf8("原图 (%1)").arg(QString::fromStdString(StringTransformTools::CapacityTransformStrWithSize(p->originalDataLength)))}))
        ->show();
}

void ZRImageAssetViewController::actionSheetClickedButtonAtIndex(toolkit::ActionSheet&, int index) {
    ZRImagePickerController* p = picker();
    // Only indices 0 and 1 count; any other index leaves the quality unchanged.
    if (!p || (index != 0 && index != 1)) return;
    p->isOriginalImage = index == 1;
    bar_->photoTypeButton()->setText(p->qualityTitle());
}

void ZRImageAssetViewController::onPreviewClick() {
    ZRImagePickerController* p = picker();
    if (!p || !navigationController()) return;
    auto* preview = new ZRImagePreviewController;
    // The preview receives the whole selection, in selection order.
    preview->setPhotoArray(p->indexPathsForSelectedItems());
    navigationController()->pushViewController(preview, true);
}

void ZRImageAssetViewController::onEditClick() {
    ZRImagePickerController* p = picker();
    if (!p || p->indexPathsForSelectedItems().empty()) return;
    // Edits only the most recently selected asset, loaded at full size. A failed load does
    // nothing.
    const QImage image = AssetImageLoader::loadFullImage(p->indexPathsForSelectedItems().back()->path());
    if (image.isNull()) return;
    auto* editor = new ImageEditViewController(image);
    editor->setDelegate(this);
    navigationController()->pushViewController(editor, true);
}

void ZRImageAssetViewController::imageEditVCDidEditWithProductImage(ImageEditViewController&, const QImage& image) {
    ZRImagePickerController* p = picker();
    if (!p) return;
    // An edited image ends picking: the delegate receives it and the whole picker closes.
    if (p->delegate()) p->delegate()->zrImagePickerControllerDidFinishPickingImage(*p, image);
    p->dismissViewControllerAnimated(true);
}

void ZRImageAssetViewController::onSendClick() {
    ZRImagePickerController* p = picker();
    if (!p || !p->delegate()) return;
    // Below `minimumNumberOfSelection`, the delegate is told before the selection goes out
    // together with the `isOriginalImage` flag set from the quality sheet.
    if (long(p->indexPathsForSelectedItems().size()) < p->minimumNumberOfSelection)
        p->delegate()->zrImagePickerControllerDidMinimum(*p);
    p->delegate()->zrImagePickerControllerDidFinishPickingAssetsToOriginal(*p, p->indexPathsForSelectedItems(),
                                                                         p->isOriginalImage);
}

void ZRImageAssetViewController::dismiss() {
    ZRImagePickerController* p = picker();
    if (!p) return;
    // Cancelling tells the delegate before the picker closes itself.
    if (p->delegate()) p->delegate()->zrImagePickerControllerDidCancel(*p);
    p->dismissViewControllerAnimated(true);
}
