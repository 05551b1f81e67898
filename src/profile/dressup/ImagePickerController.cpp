/*
 * Shows one image full screen, with navigation-bar buttons to accept it or dismiss it. The image
 * is kept from construction and appears only once viewDidLoad builds the view.
 */
#include "profile/dressup/ImagePickerController.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationItem.h"

ImagePickerController::ImagePickerController(const QImage& image, QWidget* parent)
    : ZarvoViewController(parent), image_(image)
{
    setObjectName(QStringLiteral("ImagePickerController"));
}

void ImagePickerController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(view(), Qt::black);
    display_ = new toolkit::ImageView(image_, view());
    display_->setObjectName(QStringLiteral("displayImageView"));
    display_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    auto* useItem = new toolkit::BarButtonItem(QString::fromUtf8("使用"), [this] { use(); });
    useItem->setObjectName(QStringLiteral("useButton"));
    navigationItem()->setRightBarButtonItem(useItem);
    // Declining the photo closes the picker, as the system picker's cancel.
    auto* cancelItem = new toolkit::BarButtonItem(QString::fromUtf8("取消"), [this] { dismissViewControllerAnimated(true); });
    cancelItem->setObjectName(QStringLiteral("cancelButton"));
    navigationItem()->setLeftBarButtonItem(cancelItem);
    layoutSubviews();
}

void ImagePickerController::layoutSubviews()
{
    // Layout can run before viewDidLoad, when there is no display view yet.
    if (display_) toolkit::setFrame(display_, 0, 0, width(), height());
}

void ImagePickerController::use()
{
    // onUse gets the image before the picker is dismissed. With no handler set, use only dismisses
    // the picker.
    if (onUse_) onUse_(image_);
    dismissViewControllerAnimated(true);
}
