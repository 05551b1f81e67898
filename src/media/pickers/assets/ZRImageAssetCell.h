/*
 * Declares the grid row cell: four thumbnail views, the assets they show, and the grid controller
 * that handles their taps.
 */
#pragma once
#include "media/library/PhotoAsset.h"

#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

#include <array>
#include <vector>

class ZRImageAssetView;
class ZRImageAssetViewController;

// A row of the older picker's grid: up to four thumbnails, 5 points apart.
class ZRImageAssetCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit ZRImageAssetCell(const QString& reuseIdentifier);
    // The extra 5 points match the top offset at which `setAssets` places the views, so a 70-point
    // item gives a 75-point row.
    static double getCellHeight(double itemWidth) { return itemWidth + 5; }

    void setDelegate(ZRImageAssetViewController* grid) { grid_ = grid; }
    void setAssets(const std::vector<PhotoAssetPtr>& assets, double itemWidth);
    void refreshUI();
    ZRImageAssetView* assetView(int i) const { return views_[size_t(i)]; }

private:
    ZRImageAssetViewController* grid_ = nullptr;
    std::vector<PhotoAssetPtr> assets_;
    std::array<ZRImageAssetView*, 4> views_{};
};
