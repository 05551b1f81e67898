/*
 * Holds one grid row of four `ZRImageAssetView`s and connects their taps to the grid controller
 * set by `setDelegate`. `setAssets` stores the row's assets and places the views. `refreshUI` must
 * follow it to bind each view, asking the picker which assets its filter rejects and which are
 * already selected.
 */
#include "media/pickers/assets/ZRImageAssetCell.h"

#include "media/pickers/assets/ZRImageAssetView.h"
#include "media/pickers/assets/ZRImageAssetViewController.h"
#include "media/pickers/assets/ZRImagePickerController.h"

#include "toolkit/core/Frame.h"

ZRImageAssetCell::ZRImageAssetCell(const QString& reuseIdentifier) : toolkit::TableViewCell(reuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    for (int i = 0; i < 4; ++i) {
        auto* view = new ZRImageAssetView(contentView());
        view->setObjectName(QString("assetView%1").arg(10001 + i));
        // Without a grid every tap is allowed; otherwise the grid decides and may refuse it.
        view->shouldTap = [this](const PhotoAssetPtr& asset) { return !grid_ || grid_->shouldSelectAsset(asset); };
        // The view reports its new state. It is routed to the grid's select or deselect handler,
        // which updates the picker's selection.
        view->tapSelectHandle = [this](bool selected, const PhotoAssetPtr& asset) {
            if (!grid_) return;
            if (selected) grid_->didSelectAsset(asset);
            else grid_->didDeselectAsset(asset);
        };
        views_[size_t(i)] = view;
    }
}

void ZRImageAssetCell::setAssets(const std::vector<PhotoAssetPtr>& assets, double itemWidth) {
    assets_ = assets;
    // The views sit 5 points apart, starting at y 5. With a 70-point item, x is 0, 75, 150 and
    // 225.
    for (int i = 0; i < 4; ++i) toolkit::setFrame(views_[size_t(i)], i * (itemWidth + 5), 5, itemWidth, itemWidth);
}

void ZRImageAssetCell::refreshUI() {
    auto* picker = grid_ ? qobject_cast<ZRImagePickerController*>(grid_->navigationController()) : nullptr;
    for (size_t i = 0; i < 4; ++i) {
        ZRImageAssetView* view = views_[i];
        // The last row may hold fewer than four assets, so the views left over are hidden.
        if (i >= assets_.size()) {
            view->hide();
            continue;
        }
        const PhotoAssetPtr& asset = assets_[i];
        // Without a picker, no asset is rejected or selected.
        const bool rejected = picker && !picker->selectionFilter()(asset);
        view->bind(asset, rejected, picker && picker->isSelected(asset));
        view->show();
    }
}
