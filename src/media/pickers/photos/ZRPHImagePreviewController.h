#pragma once
#include "media/editing/ImageEditViewControllerDelegate.h"
#include "media/library/PhotoAsset.h"

#include "app/navigation/ZarvoViewController.h"
#include "toolkit/alerts/ActionSheet.h"

#include <QPointer>

#include <vector>

class CachingImageManager;
class MediaButton;
class PhotoPickerBottomBar;
class PreviewPage;
class ProgressHUD;
class QScrollArea;
class ZRPHGridViewController;
class ZRPHImagePickerController;

// The photos picker's preview of the selected photos, one per page: each can
// be taken out of the selection and put back, edited, and the whole choice
// sent at standard or full size. Every change lands in the picker; the grid
// behind is refreshed after each.
class ZRPHImagePreviewController : public ZarvoViewController,
                                   public toolkit::ActionSheetDelegate,
                                   public ImageEditViewControllerDelegate {
    Q_OBJECT
public:
    explicit ZRPHImagePreviewController(QWidget* parent = nullptr);
    ~ZRPHImagePreviewController() override;

    void setPhotoArray(const std::vector<PhotoAssetPtr>& photos) { photoArray_ = photos; }
    const std::vector<PhotoAssetPtr>& photoArray() const { return photoArray_; }
    void setPicker(ZRPHImagePickerController* picker) { picker_ = picker; }
    void setGridVC(ZRPHGridViewController* grid) { gridVC_ = grid; }

    void setTitleWithSelectedIndexPaths(const std::vector<PhotoAssetPtr>& selected);
    void onRightButtonClick();
    void onEditClick();
    void onPhotoTypeClick();
    void onSendClick();
    void refreshRightBtnState();
    ProgressHUD* tipHUDWithText(const QString& text);
    void closeHUD();
    // Shows page `index` as a swipe would.
    void showPage(int index);
    int currentPage() const;
    PreviewPage* page(int index) const;

    MediaButton* rightButton() const { return rightButton_; }
    PhotoPickerBottomBar* bottomBar() const { return bar_; }

    void actionSheetClickedButtonAtIndex(toolkit::ActionSheet& sheet, int buttonIndex) override;
    void imageEditVCDidEditWithProductImage(ImageEditViewController& editor, const QImage& image) override;

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    void setUpPhotos();
    QSize pageSize() const;

    std::vector<PhotoAssetPtr> photoArray_;
    QPointer<ZRPHImagePickerController> picker_;
    QPointer<ZRPHGridViewController> gridVC_;
    QScrollArea* pager_ = nullptr;
    QWidget* pagesContent_ = nullptr;
    std::vector<PreviewPage*> pages_;
    PhotoPickerBottomBar* bar_ = nullptr;
    MediaButton* rightButton_ = nullptr;
    CachingImageManager* imageManager_ = nullptr;
    int lastPageNum_ = -1;
    QPointer<PreviewPage> lastScrollView_;
    QPointer<ProgressHUD> tipHUD_;
};
