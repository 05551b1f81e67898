#pragma once
#include "media/editing/ImageEditViewControllerDelegate.h"

#include "app/navigation/ZarvoViewController.h"
#include "toolkit/alerts/ActionSheet.h"

#include <QImage>

class MediaButton;
class PreviewPage;
class UIImagePickerBrowserVCDelegate;

// One picture just taken or chosen, before it is sent: zoomable, with the
// choice of standard or full size (and the size of each), editing, saving
// into the photos library and confirming. Standard size halves nothing
// smaller than twice the screen's longer side.
class UIImagePickerBrowserVC : public ZarvoViewController,
                               public toolkit::ActionSheetDelegate,
                               public ImageEditViewControllerDelegate {
    Q_OBJECT
public:
    explicit UIImagePickerBrowserVC(QWidget* parent = nullptr);

    // The picture, upright; replaced by the edited one and, when confirmed
    // with standard size, by its standard copy.
    const QImage& sourceImage() const { return sourceImage_; }
    void setSourceImage(const QImage& image) { sourceImage_ = image; }
    void setDelegate(UIImagePickerBrowserVCDelegate* delegate) { delegate_ = delegate; }
    bool isSD() const { return isSD_; }

    void onPictureQualityClick();
    void onImageEditClick();
    void onDoneClick();
    void onCancelClick();
    void saveBtnHandle();
    // The two size texts of the sheet: standard, full.
    std::pair<std::string, std::string> sizeTexts() const;

    void actionSheetClickedButtonAtIndex(toolkit::ActionSheet& sheet, int buttonIndex) override;
    void imageEditVCDidEditWithProductImage(ImageEditViewController& editor, const QImage& image) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutSubviews() override;

private:
    QImage sourceImage_;
    UIImagePickerBrowserVCDelegate* delegate_ = nullptr;
    bool isSD_ = true;
    PreviewPage* page_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    MediaButton* editButton_ = nullptr;
    MediaButton* sdButton_ = nullptr;
    MediaButton* doneButton_ = nullptr;
};
