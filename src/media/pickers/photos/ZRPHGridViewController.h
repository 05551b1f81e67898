#pragma once
#include "media/editing/ImageEditViewControllerDelegate.h"
#include "media/library/PhotoChange.h"
#include "media/library/PhotoFetchResult.h"
#include "media/pickers/grid/CollectionView.h"

#include "toolkit/alerts/ActionSheet.h"
#include "toolkit/screens/ViewController.h"

#include <QPointer>
#include <QRectF>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

class CachingImageManager;
class PhotoLibrary;
class PhotoPickerBottomBar;
class ProgressHUD;
class ZRPHImagePickerController;

// One album of the photos picker as a grid of square thumbnails, opened at
// its end (the newest items), with the bar for preview, edit, quality and
// send. At most 9 photos; photos and videos never together; a video opens
// the video screen instead of being selected. Thumbnails around the visible
// region are cached ahead; library changes update the grid in place.
class ZRPHGridViewController : public toolkit::ViewController,
                               public CollectionView::Delegate,
                               public toolkit::ActionSheetDelegate,
                               public ImageEditViewControllerDelegate,
                               public PhotoLibraryChangeObserver {
    Q_OBJECT
public:
    static constexpr int kMaximumSelection = 9;

    explicit ZRPHGridViewController(ZRPHImagePickerController* picker);
    ~ZRPHGridViewController() override;

    void setAssetsFetchResults(const PhotoFetchResult& result) { assetsFetchResults_ = result; }
    const PhotoFetchResult& assetsFetchResults() const { return assetsFetchResults_; }
    ZRPHImagePickerController* picker() const { return picker_; }
    CollectionView* collectionView() const { return grid_; }
    PhotoPickerBottomBar* bottomBar() const { return bar_; }
    QSize assetGridThumbnailSize() const { return thumbnailSize_; }
    CachingImageManager* imageManager() const { return imageManager_; }
    QRectF previousPreheatRect() const { return previousPreheatRect_; }

    // The flow layout of an orientation (true: portrait), built once each.
    FlowLayout collectionViewFlowLayoutForOrientation(bool portrait);

    void refresh();
    void setTitleWithSelectedIndexPaths(const std::vector<PhotoAssetPtr>& selected);
    void onPreviewClick();
    void onEditClick();
    void onPhotoTypeClick();
    void onSendClick();
    ProgressHUD* tipHUDWithText(const QString& text);
    void closeHUD();

    // Thumbnail caching.
    void resetCachedAssets();
    void updateCachedAssets();
    static void computeDifferenceBetweenRectAndRect(const QRectF& oldRect, const QRectF& newRect,
                                                    const std::function<void(const QRectF&)>& removedHandler,
                                                    const std::function<void(const QRectF&)>& addedHandler);
    std::vector<PhotoAssetPtr> assetsAtIndexPaths(const std::vector<int>& items) const;
    // The grid will rotate to an orientation (true: portrait).
    void willRotateToInterfaceOrientation(bool portrait);

    // CollectionView::Delegate
    int numberOfItems(CollectionView& view) override;
    QWidget* cellForItem(CollectionView& view, int item, QWidget* reusable) override;
    bool shouldSelectItem(CollectionView& view, int item) override;
    void didSelectItem(CollectionView& view, int item) override;
    bool shouldDeselectItem(CollectionView& view, int item) override;
    void didDeselectItem(CollectionView& view, int item) override;
    void didScroll(CollectionView& view) override;
    void setCellSelected(QWidget* cell, bool selected) override;

    void actionSheetClickedButtonAtIndex(toolkit::ActionSheet& sheet, int buttonIndex) override;
    void imageEditVCDidEditWithProductImage(ImageEditViewController& editor, const QImage& image) override;
    void photoLibraryDidChange(const PhotoChange& change) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void layoutSubviews() override;

private:
    void showTip(const QString& text);
    void openVideo(const PhotoAssetPtr& asset);

    QPointer<ZRPHImagePickerController> picker_;
    std::shared_ptr<PhotoLibrary> library_;
    PhotoFetchResult assetsFetchResults_;
    CachingImageManager* imageManager_ = nullptr;
    CollectionView* grid_ = nullptr;
    PhotoPickerBottomBar* bar_ = nullptr;
    QPointer<ProgressHUD> hud_;
    QSize thumbnailSize_;
    QRectF previousPreheatRect_;
    std::optional<FlowLayout> portraitLayout_, landscapeLayout_;
    double screenWidth_ = 0, screenHeight_ = 0;
    bool scrolledToEnd_ = false;
};
