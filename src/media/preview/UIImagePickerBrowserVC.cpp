/*
 * Shows one picked picture in a zoomable page with a bottom bar for editing, choosing standard or
 * full size and confirming, plus a save button in the navigation bar. The size choice is held in
 * isSD_, which starts as standard and is switched only by the action sheet's answer. Confirming,
 * whether tapped or reached through the editor, goes to the delegate, which reads sourceImage_;
 * without a delegate the screen only pops itself. The picture must be set before the view loads,
 * since viewDidLoad hands it to the page.
 */
#include "media/preview/UIImagePickerBrowserVC.h"

#include "media/controls/MediaButton.h"
#include "media/editing/ImageEditViewController.h"
#include "media/imaging/StringTransformTools.h"
#include "media/library/PhotoAlbumWriter.h"
#include "media/pickers/photos/PreviewPage.h"
#include "media/platform/MediaTexts.h"
#include "media/preview/UIImagePickerBrowserVCDelegate.h"

#include "general/categories/UIImageUtility.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include <QBuffer>

namespace {

// Bytes the picture takes as a JPEG at quality 100, encoded into memory and never written to disk.
// If encoding fails the buffer stays empty and the length is 0.
int64_t jpegLength(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return bytes.size();
}

}  // namespace

UIImagePickerBrowserVC::UIImagePickerBrowserVC(QWidget* parent) : ZarvoViewController(parent) {
    setObjectName("UIImagePickerBrowserVC");
}

// Builds every control and then lays them out; layoutSubviews returns early until page_ exists, so
// layout done before this point has no effect.
void UIImagePickerBrowserVC::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(this, Qt::white);
    auto* save = new toolkit::BarButtonItem(MediaTexts::text("common_save"), [this] { saveBtnHandle(); });
    save->setObjectName("saveItem");
    navigationItem()->setRightBarButtonItem(save);
    page_ = new PreviewPage(view());
    page_->setObjectName("scrollView");
    bottomBar_ = new QWidget(view());
    bottomBar_->setObjectName("bottomBar");
    toolkit::setBackgroundColor(bottomBar_, Qt::white);
    editButton_ = new MediaButton(QString::fromUtf8("编辑"), bottomBar_);
    editButton_->setObjectName("editButton");
    sdButton_ = new MediaButton(QString::fromUtf8("标清"), bottomBar_);
    sdButton_->setObjectName("sdButton");
    sdButton_->setImageNamed(MediaButton::State::Normal, "photo_browser_button_arrow_normal.png");
    sdButton_->setImageNamed(MediaButton::State::Highlighted, "photo_browser_button_arrow_pressed.png");
    sdButton_->setImageLeftInset(-10);
    for (MediaButton* b : {editButton_, sdButton_}) b->setFont(toolkit::Fonts::systemFont(14));
    doneButton_ = new MediaButton(QString::fromUtf8("确定"), bottomBar_);
    doneButton_->setObjectName("doneButton");
    doneButton_->setFont(toolkit::Fonts::systemFont(14));
    doneButton_->setTitleColor(MediaButton::State::Normal, Qt::white);
    doneButton_->setBackgroundColor(toolkit::rgba(0x29B8E7));
    doneButton_->setCornerRadius(5);
    // Each button calls the same handler a test or another caller can invoke directly.
    connect(editButton_, &QAbstractButton::clicked, this, [this] { onImageEditClick(); });
    connect(sdButton_, &QAbstractButton::clicked, this, [this] { onPictureQualityClick(); });
    connect(doneButton_, &QAbstractButton::clicked, this, [this] { onDoneClick(); });
    isSD_ = true;
    layoutSubviews();
    // The page shows whatever sourceImage_ held at load time; later changes to it are not pushed
    // to the page.
    QImage shown = sourceImage_;
    page_->setImage(shown);
}

void UIImagePickerBrowserVC::viewWillAppear(bool) {
    if (navigationController()) navigationController()->setNavigationBarHidden(false, false);
}

// The page fills everything above a 40-point bottom bar. The done button sits 10 points from the
// right edge, so with W = 375 it starts at x = 265.
void UIImagePickerBrowserVC::layoutSubviews() {
    if (!page_) return;
    const double W = width(), H = height();
    page_->setGeometry(0, 0, int(W), int(H - 40));
    toolkit::setFrame(bottomBar_, 0, H - 40, W, 40);
    toolkit::setFrame(editButton_, 10, 10, 60, 20);
    toolkit::setFrame(sdButton_, 80, 10, 60, 20);
    toolkit::setFrame(doneButton_, W - 110, 6, 100, 28);
}

// Both texts are sizes of JPEG encodings made on each call, not of the stored file: the standard
// copy is built and encoded, then the full picture is encoded, so a large picture costs two
// encodings per tap.
std::pair<std::string, std::string> UIImagePickerBrowserVC::sizeTexts() const {
    return {StringTransformTools::CapacityTransformStrWithSize(jpegLength(UIImageUtility::sdImage(sourceImage_))),
            StringTransformTools::CapacityTransformStrWithSize(jpegLength(sourceImage_))};
}

// The sheet lists standard first and full second; actionSheetClickedButtonAtIndex relies on that
// order.
void UIImagePickerBrowserVC::onPictureQualityClick() {
    const auto [standard, full] = sizeTexts();
    (new toolkit::ActionSheet(QString::fromUtf8("选择图片尺寸"), this, QString::fromUtf8("取消"), QString(),
                              {QString::fromUtf8("标清 (%1)").arg(QString::fromStdString(standard)),
                               QString::fromUtf8("原图 (%1)").arg(QString::fromStdString(full))}))
        ->show();
}

// Index 0 is the standard entry and 1 the full one; any other index, such as the cancel button's,
// leaves the choice and the button's title unchanged.
void UIImagePickerBrowserVC::actionSheetClickedButtonAtIndex(toolkit::ActionSheet&, int index) {
    if (index == 1) {
        isSD_ = false;
        sdButton_->setText(QString::fromUtf8("原图"));
    } else if (index == 0) {
        isSD_ = true;
        sdButton_->setText(QString::fromUtf8("标清"));
    }
}

// The standard copy replaces sourceImage_ only just before the delegate is told, so the delegate
// always reads the picture in the chosen size.
void UIImagePickerBrowserVC::onDoneClick() {
    if (delegate_) {
        if (isSD_) sourceImage_ = UIImageUtility::sdImage(sourceImage_);
        delegate_->imagePickerBrowserDidFinish(*this);
        return;
    }
    if (navigationController()) navigationController()->popViewControllerAnimated(true);
}

void UIImagePickerBrowserVC::onCancelClick() {
    if (delegate_) delegate_->imagePickerBrowserDidCancel(*this);
}

// The editor starts from the current picture, edited or not, and reports back through
// imageEditVCDidEditWithProductImage.
void UIImagePickerBrowserVC::onImageEditClick() {
    auto* editor = new ImageEditViewController(sourceImage_);
    editor->setDelegate(this);
    if (navigationController()) navigationController()->pushViewController(editor, true);
}

// A null result from the editor is ignored; any other result replaces the picture and confirms at
// once, with the current size choice applied.
void UIImagePickerBrowserVC::imageEditVCDidEditWithProductImage(ImageEditViewController&, const QImage& image) {
    if (image.isNull()) return;
    sourceImage_ = image;
    onDoneClick();
}

// Saves the picture as it stands now, including any edit, and reports success or failure in an
// alert that has no delegate.
void UIImagePickerBrowserVC::saveBtnHandle() {
    const bool ok = PhotoAlbumWriter::saveImage(sourceImage_);
    (new toolkit::AlertView(QString::fromUtf8("提示"), ok ? QString::fromUtf8("保存图片成功") : QString::fromUtf8("保存图片失败"),
                            nullptr, QString::fromUtf8("确定")))
        ->show();
}
