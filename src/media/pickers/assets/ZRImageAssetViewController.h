#pragma once
#include "media/editing/ImageEditViewControllerDelegate.h"
#include "media/library/PhotoFetchResult.h"

#include "app/navigation/ZarvoViewController.h"
#include "toolkit/alerts/ActionSheet.h"
#include "toolkit/lists/TableViewDataSource.h"

#include <QString>

#include <vector>

class PhotoPickerBottomBar;
class ZRImageAssetView;
class ZRImagePickerController;
namespace toolkit {
class TableView;
}

// One group of the older picker in rows of four thumbnails, with a footer
// counting its photos and videos and the bar of preview, edit, the sizes of
// both qualities and send. The limits come from the picker; a video opens
// the video screen, whose confirmed result goes to the picker's delegate.
class ZRImageAssetViewController : public ZarvoViewController,
                                   public toolkit::TableViewDataSource,
                                   public toolkit::TableViewDelegate,
                                   public toolkit::ActionSheetDelegate,
                                   public ImageEditViewControllerDelegate {
    Q_OBJECT
public:
    explicit ZRImageAssetViewController(QWidget* parent = nullptr);

    void setAssetsGroup(const QString& name, const PhotoFetchResult& assets);
    static double imageItemWidth(double viewWidth) { return (viewWidth - 15) / 4; }

    bool shouldSelectAsset(const PhotoAssetPtr& asset);
    void didSelectAsset(const PhotoAssetPtr& asset);
    void didDeselectAsset(const PhotoAssetPtr& asset);
    void setTitleWithSelectedIndexPaths();
    void onPreviewClick();
    void onEditClick();
    void onPhotoTypeClick();
    void onSendClick();
    void dismiss();
    QString footerText() const;
    ZRImageAssetView* assetView(int index) const;
    PhotoPickerBottomBar* bottomBar() const { return bar_; }
    toolkit::TableView* tableView() const { return tableView_; }

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void actionSheetClickedButtonAtIndex(toolkit::ActionSheet& sheet, int buttonIndex) override;
    void imageEditVCDidEditWithProductImage(ImageEditViewController& editor, const QImage& image) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutSubviews() override;

private:
    ZRImagePickerController* picker() const;
    void setupAssets();

    QString groupName_;
    PhotoFetchResult groupAssets_;
    std::vector<PhotoAssetPtr> assets_;
    long numberOfPhotos_ = 0, numberOfVideos_ = 0;
    toolkit::TableView* tableView_ = nullptr;
    PhotoPickerBottomBar* bar_ = nullptr;
};
