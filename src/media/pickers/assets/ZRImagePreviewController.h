/*
 * Declares the preview screen that pages through a copy of assets and changes the shared selection
 * of the ZRImagePickerController it sits on. It also answers the size action sheet and the image
 * editor as their delegate.
 */
#pragma once
#include "media/editing/ImageEditViewControllerDelegate.h"
#include "media/library/PhotoAsset.h"

#include "app/navigation/ZarvoViewController.h"
#include "toolkit/alerts/ActionSheet.h"

#include <vector>

class MediaButton;
class PhotoPickerBottomBar;
class PreviewPage;
class QScrollArea;
class ZRImagePickerController;

// The older picker's preview of the selected photos, opened on the last one
// ("3/3"): take photos out and put them back (with the byte totals), choose
// the size, edit the single selected photo, confirm.
class ZRImagePreviewController : public ZarvoViewController,
                                 public toolkit::ActionSheetDelegate,
                                 public ImageEditViewControllerDelegate {
    Q_OBJECT
public:
    explicit ZRImagePreviewController(QWidget* parent = nullptr);

    // Copied; it must be set before the view loads, since the pages are built once in viewDidLoad.
    void setPhotoArray(const std::vector<PhotoAssetPtr>& photos) { photoArray_ = photos; }
    void showPhoto(int index);
    // The index of the page on screen, as last set by showPhoto.
    int currentIndex() const { return current_; }
    void onRightButtonClick();
    void onPhotoTypeClick();
    void onEditClick();
    void onSendClick();
    void setTitleWithSelectedIndexPaths();
    MediaButton* rightButton() const { return rightButton_; }
    PhotoPickerBottomBar* bottomBar() const { return bar_; }

    void actionSheetClickedButtonAtIndex(toolkit::ActionSheet& sheet, int buttonIndex) override;
    void imageEditVCDidEditWithProductImage(ImageEditViewController& editor, const QImage& image) override;

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    ZRImagePickerController* picker() const;

    // The assets paged through; taking one out of the selection does not remove it from here.
    std::vector<PhotoAssetPtr> photoArray_;
    QScrollArea* pager_ = nullptr;
    QWidget* content_ = nullptr;
    // One per photoArray_ entry, children of content_, laid left to right one view width apart.
    std::vector<PreviewPage*> pages_;
    PhotoPickerBottomBar* bar_ = nullptr;
    MediaButton* rightButton_ = nullptr;
    // Index into photoArray_ of the shown page; stays 0 when the array is empty.
    int current_ = 0;
};
