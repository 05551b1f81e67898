/*
 * Shows photos one at a time in a full-view image view, with a done button and an action button
 * laid over it. Settings made before the view loads (index, fill mode, action button) are stored
 * and applied in viewDidLoad. Closing always goes through finish, which only calls onFinished_.
 * presentHeadImage wires that callback to dismiss its own navigation controller. showActions
 * builds a share sheet from whatever picture is current and keeps it in sheet_.
 */
#include "profile/photo/PhotoBrowser.h"

#include "profile/qrcode/MWCodeActivity.h"
#include "profile/qrcode/SaveImageActivity.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/web/UIActivityViewController.h"
#include "general/categories/NSStringUtility.h"
#include "general/controls/MoskAutoImageView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/Window.h"

#include <QToolButton>

PhotoBrowser::PhotoBrowser(std::vector<Photo> photos, QWidget* parent)
    : ZarvoViewController(parent), photos_(std::move(photos))
{
    setObjectName(QStringLiteral("PhotoBrowser"));
}

PhotoBrowser::~PhotoBrowser() = default;

void PhotoBrowser::presentHeadImage(const std::string& url, bool animated)
{
    VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current();
    // Returns without showing anything when there is no address or no window with a root
    // controller.
    if (url.empty() || !app || !app->window() || !app->window()->rootViewController()) return;
    const QString escaped = QString::fromUtf8(NSStringUtility::percentEscapedURL(url));
    // One photo given only by address; its picture stays null.
    auto* browser = new PhotoBrowser({Photo{escaped, {}}});
    browser->setDisplayActionButton(true);
    browser->setZoomPhotosToFill(true);
    browser->setCurrentPhotoIndex(0);
    auto* nav = new ZarvoNavController(browser);
    nav->setModalTransitionStyle(toolkit::ViewController::TransitionStyle::CrossDissolve);
    // The weak pointer lets the callback do nothing if the navigation controller is already gone.
    QPointer<ZarvoNavController> shown(nav);
    browser->setOnFinished([shown, animated] {
        if (shown) shown->dismissViewControllerAnimated(animated);
    });
    app->window()->rootViewController()->presentViewController(nav, animated);
}

void PhotoBrowser::setDisplayActionButton(bool shown)
{
    actionShown_ = shown;
    // The button exists only after viewDidLoad, which applies actionShown_ then.
    if (actionButton_) actionButton_->setVisible(shown);
}

void PhotoBrowser::setCurrentPhotoIndex(size_t index)
{
    // The index is clamped to the last photo; with 3 photos, index 7 becomes 2, and an empty list
    // gives 0.
    index_ = photos_.empty() ? 0 : std::min(index, photos_.size() - 1);
    // Before the view loads, the stored index is shown later by viewDidLoad.
    if (isViewLoaded()) showCurrent();
}

void PhotoBrowser::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(view(), Qt::black);
    imageView_ = new MoskAutoImageView(QRectF(0, 0, width(), height()), view());
    imageView_->setObjectName(QStringLiteral("photoView"));
    // zoomToFill_ is read only here, so setZoomPhotosToFill must come before the view loads.
    imageView_->setContentMode(zoomToFill_ ? toolkit::ImageView::ContentMode::AspectFill
                                           : toolkit::ImageView::ContentMode::AspectFit);
    new toolkit::TapGestureRecognizer(imageView_, [this](toolkit::TapGestureRecognizer&) { finish(); });

    auto makeButton = [this](const QString& name, const QString& text) {
        auto* button = new QToolButton(view());
        button->setObjectName(name);
        button->setText(text);
        button->setAutoRaise(true);
        button->setFont(toolkit::Fonts::systemFont(16));
        button->setStyleSheet(QStringLiteral("QToolButton { color: white; background: rgba(0,0,0,110); border-radius: 4px; padding: 4px 10px; }"));
        return button;
    };
    doneButton_ = makeButton(QStringLiteral("photoDoneButton"), QString::fromUtf8("完成"));
    connect(doneButton_, &QToolButton::clicked, this, [this] { finish(); });
    actionButton_ = makeButton(QStringLiteral("photoActionButton"), QString::fromUtf8("更多"));
    actionButton_->setVisible(actionShown_);
    connect(actionButton_, &QToolButton::clicked, this, [this] { showActions(); });
    showCurrent();
    // This places the image and the buttons at once; layoutSubviews does nothing until imageView_
    // exists.
    layoutSubviews();
}

void PhotoBrowser::viewWillAppear(bool animated)
{
    ZarvoViewController::viewWillAppear(animated);
    if (toolkit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void PhotoBrowser::layoutSubviews()
{
    if (!imageView_) return;
    toolkit::setFrame(imageView_, 0, 0, width(), height());
    toolkit::setFrame(doneButton_, 10, 30, 64, 32);
    toolkit::setFrame(actionButton_, width() - 74, 30, 64, 32);
    // Raised so that both buttons stay above the full-size image view.
    doneButton_->raise();
    actionButton_->raise();
}

void PhotoBrowser::showCurrent()
{
    if (!imageView_ || photos_.empty()) return;
    const Photo& photo = photos_[index_];
    // An address wins over a picture when both are set.
    if (!photo.url.isEmpty()) imageView_->setImageURL(photo.url);
    else imageView_->setImage(photo.image);
}

QImage PhotoBrowser::currentImage() const
{
    // After loading, this is what the view holds, possibly null mid-download; before loading, it
    // is the stored picture, which is null for address-only photos.
    if (imageView_) return imageView_->image();
    return photos_.empty() ? QImage() : photos_[index_].image;
}

void PhotoBrowser::showActions()
{
    const QImage image = currentImage();
    std::vector<std::unique_ptr<UIActivity>> activities;
    auto code = std::make_unique<MWCodeActivity>();
    // The code activity is offered only when it accepts the image.
    if (code->canPerformWithActivityItems({image})) {
        code->setFromPhotoBrowser(this);
        activities.push_back(std::move(code));
    }
    activities.push_back(std::make_unique<SaveImageActivity>(image, QStringLiteral("photo")));
    // Kept as a member so the sheet lives while shown; each call replaces the previous sheet.
    sheet_ = std::make_unique<UIActivityViewController>(std::move(activities));
    sheet_->present();
}

void PhotoBrowser::finish()
{
    // Without a callback, a tap or the done button does nothing.
    if (onFinished_) onFinished_();
}
