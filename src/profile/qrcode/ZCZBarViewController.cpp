/*
 * Runs the live scan screen: a camera preview under a scan window, an animated scan line, and
 * bottom buttons for a picked photo and the torch. Codes come from the camera's codeFound, or from
 * a photo read for every kind. The first result, or a cancel, goes through finishWith, which
 * dismisses the screen and then calls the result callback. resultSent_ blocks any later result.
 * Scanning pauses while the photo library is open and resumes when the photo holds no code.
 */
#include "profile/qrcode/ZCZBarViewController.h"

#include "profile/common/PicturePicking.h"
#include "profile/common/ProfileStyle.h"
#include "profile/qrcode/CodeCamera.h"

#include "general/categories/UIImageBrom.h"
#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Animator.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace {

// Builds a borderless button with a 50-point icon that shows the pressed picture in the Active/On
// state.
QToolButton* scanButton(QWidget* parent, const char* name, const char* normal, const char* down)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(UIImageBrom::imageWithName(normal)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(UIImageBrom::imageWithName(down)), QIcon::Active, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(QSize(50, 50));
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

}  // namespace

ZCZBarViewController::ZCZBarViewController(ScanResult result, QWidget* parent)
    : ZarvoViewController(parent), result_(std::move(result))
{
    setObjectName(QStringLiteral("ZCZBarViewController"));
}

ZCZBarViewController::~ZCZBarViewController()
{
    // Cancels the repeating line timer so it cannot call into a destroyed controller.
    if (lineTimer_) toolkit::DelayedCalls::cancel(lineTimer_);
}

const char* ZCZBarViewController::titleKey(int type)
{
    // Any type other than bar code or both counts as QR only, here and in liveKinds.
    switch (type) {
    case kBarCode:
        return "bar_code_title";
    case kBoth:
        return "explore_tab_qrcode";
    default:
        return "qrcode_title";
    }
}

QRCodeReader::Kinds ZCZBarViewController::liveKinds(int type)
{
    switch (type) {
    case kBarCode:
        return QRCodeReader::Kinds::ProductCodes;
    case kBoth:
        return QRCodeReader::Kinds::QrAndProduct;
    default:
        return QRCodeReader::Kinds::QrOnly;
    }
}

QRectF ZCZBarViewController::rectOfInterest(double w, double h)
{
    // Maps the scan window (y 60 to 260, x 50 to w − 50) into fractions of a 1920 × 1080 frame
    // that fills the view by aspect fill; the first and third values are vertical fractions, the
    // second and fourth horizontal ones. Example: w 375 and h 600 are under 16:9, so f is 666.7,
    // giving (93.3 / 666.7 ≈ 0.14, 0.133, 0.3, 275 / 375 ≈ 0.733).
    const double s = w - 100;
    if (h / w < 16.0 / 9.0) {
        const double f = w * 1920 / 1080;
        return {((f - h) / 2 + 60) / f, 50 / w, 200 / f, s / w};
    }
    // In a view taller than 16:9, the frame's short side is scaled to the height, and the part
    // wider than the view is cropped equally left and right.
    const double f = h * 1080 / 1920;
    return {60 / h, ((f - w) / 2 + 50) / f, 200 / h, s / f};
}

void ZCZBarViewController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    // The preview is created first, so the overlay widgets created later sit above it.
    preview_ = new toolkit::ImageView(view());
    preview_->setObjectName(QStringLiteral("cameraPreview"));
    preview_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    setUpCapture();
    buildOverlay();
    toolkit::setBackgroundColor(view(), Qt::white);
    layoutSubviews();
}

void ZCZBarViewController::setUpCapture()
{
    // The camera reads only the kinds that belong to this screen's code type.
    camera_ = CodeCamera::makeDefault(liveKinds(codeType_));
    // No camera at all is said as a camera that fails: the screen stays,
    // without live scanning, for the photo button.
    if (!camera_) {
        showCameraFailed();
        return;
    }
    // Each frame replaces the preview picture.
    connect(camera_.get(), &CodeCamera::frameShown, this, [this](const QImage& frame) { preview_->setImage(frame); });
    connect(camera_.get(), &CodeCamera::codeFound, this, &ZCZBarViewController::liveCodeFound);
    connect(camera_.get(), &CodeCamera::failed, this, [](const QString&) { showCameraFailed(); });
    camera_->start();
}

void ZCZBarViewController::showCameraFailed()
{
    (new toolkit::AlertView(ProfileStyle::text("common_error"), ProfileStyle::text("common_camera_faild"), nullptr,
                            ProfileStyle::text("common_got_it")))
        ->show();
}

void ZCZBarViewController::buildOverlay()
{
    // windowBg_ holds the window picture, the tip and the line, while the bars and the cancel
    // button are direct children of the view.
    windowBg_ = new QWidget(view());
    windowBg_->setObjectName(QStringLiteral("scanWindow"));
    windowImage_ = new toolkit::ImageView(windowBg_);
    tipLabel_ = new QLabel(windowBg_);
    tipLabel_->setObjectName(QStringLiteral("scanTipLabel"));
    tipLabel_->setText(ProfileStyle::text("qrcode_tips"));
    tipLabel_->setAlignment(Qt::AlignCenter);
    tipLabel_->setWordWrap(true);
    tipLabel_->setFont(toolkit::Fonts::systemFont(12));
    ProfileStyle::setTextColor(tipLabel_, Qt::white);
    scanLine_ = new toolkit::ImageView(UIImageBrom::imageWithName("qrcode_scan_light_green.png"), windowBg_);
    scanLine_->setObjectName(QStringLiteral("scanLine"));

    bottomBar_ = new toolkit::ImageView(UIImageBrom::imageWithName("qrcode_scan_bar.png"), view());
    bottomBar_->setObjectName(QStringLiteral("scanBottomBar"));
    photoButton_ = scanButton(bottomBar_, "photoButton", "qrcode_scan_btn_photo_nor.png", "qrcode_scan_btn_photo_down.png");
    connect(photoButton_, &QToolButton::clicked, this, &ZCZBarViewController::onPhotoClick);
    flashButton_ = scanButton(bottomBar_, "flashButton", "qrcode_scan_btn_flash_nor.png", "qrcode_scan_btn_flash_down.png");
    connect(flashButton_, &QToolButton::clicked, this, &ZCZBarViewController::onFlashClick);
    myQRButton_ = scanButton(bottomBar_, "myQRCodeButton", "qrcode_scan_btn_myqrcode_nor.png",
                             "qrcode_scan_btn_myqrcode_down.png");
    // The my-code button is built and placed but kept hidden, leaving its third of the bar empty.
    myQRButton_->hide();

    topBar_ = new toolkit::ImageView(UIImageBrom::imageWithName("qrcode_scan_bar.png"), view());
    topBar_->setObjectName(QStringLiteral("scanTopBar"));
    titleLabel_ = new QLabel(topBar_);
    titleLabel_->setObjectName(QStringLiteral("scanTitleLabel"));
    titleLabel_->setText(ProfileStyle::text(titleKey(codeType_)));
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setFont(toolkit::Fonts::systemFont(17));
    ProfileStyle::setTextColor(titleLabel_, Qt::white);

    cancelButton_ = new QToolButton(view());
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setText(ProfileStyle::text("common_cancel"));
    cancelButton_->setFont(toolkit::Fonts::systemFont(16));
    cancelButton_->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; background: transparent; }"));
    connect(cancelButton_, &QToolButton::clicked, this, &ZCZBarViewController::onCancelClick);
    // The line timer starts only once scanLine_ exists for it to move.
    scheduleLineTimer();
}

void ZCZBarViewController::layoutSubviews()
{
    // Skipped until buildOverlay has run.
    if (!windowBg_) return;
    const double w = width();
    const double h = height();
    toolkit::setFrame(preview_, 0, 0, w, h);
    // The window spans from below the 64-point top bar to above the 100-point bottom bar.
    toolkit::setFrame(windowBg_, 0, 64, w, h - 164);
    // Views under 500 points tall use the shorter picture at its own height; taller views stretch
    // the tall picture over the whole window.
    if (h < 500) {
        // The shorter picture keeps its own height, from the top.
        const QImage image = UIImageBrom::imageWithName("qrcode_scan_bg_Green.png");
        windowImage_->setImage(image);
        windowImage_->setContentMode(toolkit::ImageView::ContentMode::ScaleToFill);
        toolkit::setFrame(windowImage_, 0, 0, w, image.deviceIndependentSize().height());
    } else {
        windowImage_->setImage(UIImageBrom::imageWithName("qrcode_scan_bg_Green_iphone5"));
        windowImage_->setContentMode(toolkit::ImageView::ContentMode::ScaleToFill);
        toolkit::setFrame(windowImage_, 0, 0, w, h - 164);
    }
    // The tip's y follows the width; for w 375 it starts 355 points into the window.
    toolkit::setFrame(tipLabel_, 0, w - 20, w, 40);
    // The line keeps its height in the window (its animation moves it) and
    // takes the width of the view as it is now.
    const double lineY = linePlaced_ ? toolkit::frame(scanLine_).y() : 60;
    toolkit::setFrame(scanLine_, 50, lineY, w - 100, 2);
    linePlaced_ = true;
    toolkit::setFrame(bottomBar_, 0, h - 100, w, 100);
    // Each button gets a third of the bar; for w 375 they start at x 0, 125 and 250.
    for (int i = 0; i < 3; ++i) {
        QToolButton* button = i == 0 ? photoButton_ : i == 1 ? flashButton_ : myQRButton_;
        toolkit::setFrame(button, i * w / 3, 0, w / 3, 100);
    }
    toolkit::setFrame(topBar_, 0, 0, w, 64);
    // The title is 160 wide but starts 60 left of centre, so its middle sits 20 points right of
    // the centre.
    toolkit::setFrame(titleLabel_, w / 2 - 60, 20, 160, 44);
    toolkit::setFrame(cancelButton_, 10, 20, 60, 44);
    // Cancel is raised on each layout so it stays above the top bar and the other children.
    cancelButton_->raise();
}

void ZCZBarViewController::scheduleLineTimer()
{
    // Any running timer is cancelled first, so a second call still leaves one timer.
    if (lineTimer_) toolkit::DelayedCalls::cancel(lineTimer_);
    lineTimer_ = toolkit::DelayedCalls::every(this, kScanLineInterval, [this] { animateLine(); });
}

// Moves the line down to y 260 over one interval and, only if that animation finishes, back up to
// 60 over another, both at the width read at the start.
void ZCZBarViewController::animateLine()
{
    const double w = width();
    toolkit::Animator::animateFrame(scanLine_, QRectF(50, 260, w - 100, 2), kScanLineInterval,
                                    toolkit::Animator::Curve::Linear, [this, w](bool finished) {
                                        if (!finished) return;
                                        toolkit::Animator::animateFrame(scanLine_, QRectF(50, 60, w - 100, 2),
                                                                        kScanLineInterval,
                                                                        toolkit::Animator::Curve::Linear);
                                    });
}

// Stops the timer and any line animation and parks the line at y 50. It moves again only after
// scheduleLineTimer.
void ZCZBarViewController::resetLine()
{
    if (lineTimer_) {
        toolkit::DelayedCalls::cancel(lineTimer_);
        lineTimer_ = 0;
    }
    toolkit::Animator::cancelAll(scanLine_);
    toolkit::setFrame(scanLine_, 50, 50, width() - 100, 2);
}

void ZCZBarViewController::finishWith(const std::optional<std::string>& text, bool success)
{
    // Only the first call acts, since resultSent_ is never cleared.
    if (resultSent_) return;
    resultSent_ = true;
    ScanResult result = result_;
    QPointer<ZCZBarViewController> self(this);
    // The callback is copied and self is held weakly. The camera is stopped and the line reset
    // only if the screen still exists, but the result is delivered either way.
    dismissViewControllerAnimated(true, [self, result, text, success] {
        if (self && self->camera_) self->camera_->stop();
        if (self) self->resetLine();
        if (result) result(text, success);
    });
}

void ZCZBarViewController::liveCodeFound(const QString& text)
{
    // A late frame after a result, or an empty read, is ignored.
    if (resultSent_ || text.isEmpty()) return;
    if (camera_) camera_->stop();
    resetLine();
    finishWith(text.toStdString(), true);
}

void ZCZBarViewController::onPhotoClick()
{
    // Scanning is paused before the library opens; pickedImage resumes it when no code is found.
    resetLine();
    if (camera_) camera_->stop();
    QPointer<ZCZBarViewController> self(this);
    PicturePicking::presentLibrary(
        this, PicturePicking::Media::StillImages,
        [self](const QImage& image, toolkit::ViewController& picker, toolkit::NavigationController*) {
            if (self) self->resetLine();
            // The picture is read once the picker is gone.
            picker.dismissViewControllerAnimated(true, [self, image] {
                if (self) self->pickedImage(image);
            });
        },
        [self] {
            // A cancelled pick comes back as a null image, which resumes scanning.
            if (self) self->pickedImage(QImage());
        });
}

void ZCZBarViewController::pickedImage(const QImage& image)
{
    resetLine();
    if (!image.isNull()) {
        // Photos are read for every kind, not only the kinds of the live scan.
        if (auto text = QRCodeReader::read(image, QRCodeReader::Kinds::Any)) {
            if (camera_) camera_->stop();
            finishWith(text->toStdString(), true);
            return;
        }
    }
    // No code (or the picker was cancelled): scanning goes on.
    scheduleLineTimer();
    if (camera_) camera_->start();
}

void ZCZBarViewController::onFlashClick()
{
    // Turning the torch off needs no check. It is turned on only when the camera reports torch
    // support; otherwise the click does nothing.
    if (!camera_) return;
    if (camera_->isTorchOn()) camera_->setTorchOn(false);
    else if (camera_->hasTorch()) camera_->setTorchOn(true);
}

// Cancel reports no text and failure through the same once-only path.
void ZCZBarViewController::onCancelClick() { finishWith(std::nullopt, false); }
