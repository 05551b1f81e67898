// The "+" panel's album and camera: the media layer's photo picker and
// camera. Pictures become JPEG data, videos a compressed MPEG-4 file with
// thumbnail, size text and length, each handed to the host; the
// burn-after-read marker lives in IMTextBarPanels.
#include "input/bar/IMTextBar.h"
#include "input/bar/IMTextBarRelay.h"

#include "base/Logger.h"
#include "general/controls/ProgressHUD.h"
#include "input/bar/IMAlertView.h"
#include "media/api/MediaScreens.h"
#include "media/camera/CameraViewController.h"
#include "media/imaging/ImageUtil.h"
#include "media/imaging/StringTransformTools.h"
#include "media/library/CachingImageManager.h"
#include "media/library/PhotoAlbumWriter.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "media/preview/UIImagePickerBrowserVC.h"
#include "media/video/VideoFileInfo.h"
#include "media/video/ZarvoVideoAssetViewController.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/CornerRadius.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageCodec.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/ViewController.h"

#include <QLabel>
#include <QPointer>

#include <cmath>

namespace {

// Filled through %1 with the compressed file's size text.
constexpr const char* kSizeQuestion = "压缩视频后的大小为%1,确定要发送吗？";
// Object name given to the centred "compressing" box placed on the camera's view.
constexpr const char* kCompressingOverlay = "compressingOverlay";

std::string jpegOf(const QImage& image, int quality)
{
    // The JPEG bytes are copied into a std::string as binary data, not text. The album path uses
    // quality 100 and the camera path uses 80.
    const QByteArray bytes = toolkit::ImageCodec::encodeJpeg(image, quality);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// A file's size as the screens write it; a missing file reads -1 bytes.
std::string sizeTextOfFile(const std::string& path)
{
    return StringTransformTools::CapacityTransformStrWithSize(
        int64_t(ZarvoVideoAssetViewController::getFileSize(path)));
}

// A video's length in whole seconds (truncated), 0 when it cannot be read.
double wholeSecondsOf(const std::string& path)
{
    // Floors a positive length, so 12.9 s becomes 12. Zero, negative or unreadable lengths give 0.
    const double seconds = VideoFileInfo::duration(path);
    return seconds > 0 ? std::floor(seconds) : 0;
}

}  // namespace

ProgressHUD* IMTextBar::tipHUDWithText(const QString& text)
{
    toolkit::ViewController* host = hostViewController();
    // The HUD is created once on the host's view and reused afterwards; only its details text
    // changes between calls. Without a host the result is null, so callers check it.
    if (!progressHUD_ && host) {
        progressHUD_ = new ProgressHUD(host->view());
        progressHUD_->setObjectName("imageProgressHUD");
        progressHUD_->setMinSize(QSizeF(120, 120));
        progressHUD_->setMinShowTime(1);
        // Staying in the view tree on hide lets the same HUD be shown again for the next batch.
        progressHUD_->setRemoveFromSuperViewOnHide(false);
        progressHUD_->setLabelText(QString());
    }
    // The text is updated even when the HUD already exists and is visible.
    if (progressHUD_) progressHUD_->setDetailsLabelText(text);
    return progressHUD_;
}

void IMTextBar::closeHUD()
{
    if (progressHUD_) progressHUD_->hide(true);
}

void IMTextBar::commonImageEnding()
{
    // Runs after every image handed to the delegate.
    isScrollToBottom_ = true;
    needFirstResponder(false);
}

void IMTextBar::imageResult(const QImage& image, int quality)
{
    // With no delegate the JPEG is not sent, but the ending still runs.
    if (auto* host = delegate()) host->sendImageData(jpegOf(image, quality));
    commonImageEnding();
}

// ---- the album ---------------------------------------------------------------

void IMTextBar::onPhotoButtonClick()
{
    toolkit::ViewController* host = hostViewController();
    if (!host) return;
    // The picker reports back through the relay, so the bar's methods are only reached while the
    // bar is alive.
    if (!relay_) relay_ = std::make_shared<Relay>(this);
    MediaScreens::presentPhotoPicker(host, relay_.get());
}

void IMTextBar::photosPicked(ZRPHImagePickerController& picker, const std::vector<PhotoAssetPtr>& assets)
{
    // Standard size: the screen in pixels; full size: the whole picture.
    const QSize target = picker.isOriginal()
                             ? CachingImageManager::maximumSize()
                             : (toolkit::Screen::bounds().size() * toolkit::Screen::scale()).toSize();
    // Created once and parented to the bar, so it is reused across pickings.
    if (!imageManager_) imageManager_ = new CachingImageManager(this);
    // The image callbacks return after this loop and may find the bar gone.
    QPointer<IMTextBar> self(this);
    for (const PhotoAssetPtr& asset : assets) {
        if (!asset) continue;
        if (asset->mediaType == PhotoMediaType::Image) {
            // Shows the HUD only when it is not already up, so a batch of pictures shows it once.
            if (!progressHUD_ || !progressHUD_->isVisible()) {
                if (ProgressHUD* hud = tipHUDWithText(QStringLiteral("正在获取图片..."))) hud->show(true);
            }
            // Counted before the request is made, so that a result delivered at once cannot bring
            // the count to zero early.
            ++pendingImages_;
            imageManager_->requestImageForAsset(asset, target, ImageContentMode::AspectFit, [self](const QImage& image) {
                if (!self) return;
                --self->pendingImages_;
                // A picture that cannot be read is dropped without a word.
                if (!image.isNull()) self->imageResult(image, 100);
                // The overlay goes with the batch's last result, sent or dropped.
                if (self->pendingImages_ == 0) self->closeHUD();
            });
        } else if (asset->mediaType == PhotoMediaType::Video) {
            // The picker's video screen compressed it and left the file's path.
            const std::string path = picker.videoPath().empty() ? asset->path() : picker.videoPath();
            // The length from the asset is floored, so 9.7 s becomes 9.
            const double seconds = std::floor(asset->duration);
            // The thumbnail is taken from the asset's own file even when the compressed path is
            // the one sent.
            const QImage thumbnail = VideoFileInfo::firstFrame(asset->path());
            if (auto* host = delegate()) host->sendVideoPath(path, thumbnail, sizeTextOfFile(path), seconds);
        }
    }
    // Right after the requests, not after their results.
    picker.dismissViewControllerAnimated(true);
}

void IMTextBar::pickedPhotoEdited(ZRPHImagePickerController& picker, const QImage& image)
{
    // Edited pictures are always sent at full JPEG quality.
    imageResult(image, 100);
    picker.dismissViewControllerAnimated(false);
}

// ---- the camera --------------------------------------------------------------

void IMTextBar::onCamerButtonClick()
{
    // Without a camera the camera screen says so and offers a file instead.
    toolkit::ViewController* host = hostViewController();
    // Without a hosting screen the button does nothing.
    if (!host) return;
    if (!relay_) relay_ = std::make_shared<Relay>(this);
    MediaScreens::presentCamera(host, relay_.get());
}

void IMTextBar::cameraTook(CameraViewController& camera, const PickedMediaInfo& info)
{
    // A photo goes to a preview screen pushed onto the camera's navigation. A movie is compressed,
    // and any other kind of result is ignored.
    if (info.isImage()) {
        MediaScreens::pushPickedImagePreview(camera.navigationController(), info.originalImage, relay_.get());
    } else if (info.isMovie()) {
        compressMovie(&camera, info.mediaURL);
    }
}

void IMTextBar::takenPhotoConfirmed(UIImagePickerBrowserVC& browser)
{
    // Camera photos are encoded at quality 80 and the screen closes without animation.
    imageResult(browser.sourceImage(), 80);
    browser.dismissViewControllerAnimated(false);
}

void IMTextBar::compressMovie(toolkit::ViewController* camera, const std::string& movieUrl)
{
    // Kept for alertViewClicked, which saves this raw movie to the album.
    lastMoviePath_ = movieUrl;
    auto* overlay = new QWidget(camera->view());
    overlay->setObjectName(kCompressingOverlay);
    toolkit::setBackgroundColor(overlay, toolkit::rgba(0x000000, 0.5));
    toolkit::setCornerRadius(overlay, 5);
    const QSizeF view = camera->view()->size();
    // For a 375 x 667 view the 150 x 40 box lands at (112.5, 313.5).
    toolkit::setFrame(overlay, (view.width() - 150) / 2, (view.height() - 40) / 2, 150, 40);
    auto* spinner = new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::White, overlay);
    toolkit::setFrame(spinner, 10, 0, 40, 40);
    spinner->startAnimating();
    auto* label = new QLabel(QStringLiteral("正在压缩..."), overlay);
    label->setFont(toolkit::Fonts::boldSystemFont(16));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    toolkit::setFrame(label, 50, 10, 150 - 50, 20);
    overlay->show();
    overlay->raise();

    // The length is read from the original movie before compression starts.
    const double duration = wholeSecondsOf(movieUrl);
    QPointer<IMTextBar> self(this);
    // Weak, so the alert sees null if the camera screen is gone by the time a button is pressed.
    QPointer<toolkit::ViewController> capture(camera);
    MediaScreens::compressVideo(movieUrl, [self, capture, duration](const std::optional<CompressedVideo>& video,
                                                                    const std::string& error) {
        // When the bar is gone, no alert appears.
        if (!self) return;
        IMAlertView* alert = nullptr;
        // The buttons are indexed 0 for cancel, 1 for "直接发送" and 2 for "保存相册并发送". alertViewClicked
        // reads these indices and the fields set below.
        if (video) {
            alert = new IMAlertView(QStringLiteral("提示"),
                                    QString::fromUtf8(kSizeQuestion).arg(QString::fromStdString(video->fileSizeStr)),
                                    self->relay_.get(), QStringLiteral("取消"),
                                    {QStringLiteral("直接发送"), QStringLiteral("保存相册并发送")});
            alert->videoOutPath = video->videoOutPath;
            alert->fileSizeStr = video->fileSizeStr;
            alert->videoDuration = float(duration);
            alert->thumbImage = video->thumbImage;
        } else {
            // The failure alert leaves videoOutPath empty, and alertViewClicked uses that to tell
            // the two alerts apart.
            alert = new IMAlertView(QStringLiteral("提示"),
                                    QStringLiteral("压缩失败{%1}").arg(QString::fromStdString(error)),
                                    self->relay_.get(), QStringLiteral("取消"), {QStringLiteral("确定")});
        }
        alert->picker = capture;
        alert->show();
    });
}

void IMTextBar::alertViewClicked(toolkit::AlertView& alertView, int buttonIndex)
{
    auto* alert = qobject_cast<IMAlertView*>(&alertView);
    // Cancel, at index 0, leaves the camera open and sends nothing. Alerts of any other type are
    // ignored.
    if (!alert || buttonIndex == 0) return;
    QPointer<toolkit::ViewController> capture = alert->picker;
    if (alert->videoOutPath.empty()) {
        // "确定" after a failed compression: nothing is sent.
        if (capture) capture->dismissViewControllerAnimated(true);
        return;
    }
    // Buttons 1 and 2 both send the compressed file; button 2 also saves.
    if (auto* host = delegate()) {
        host->sendVideoPath(alert->videoOutPath, alert->thumbImage, alert->fileSizeStr, alert->videoDuration);
    }
    // The captured movie itself, not the compressed file, goes to the album.
    if (buttonIndex == 2 && !PhotoAlbumWriter::saveVideo(lastMoviePath_)) {
        (new toolkit::AlertView(QStringLiteral("保存失败！"), QStringLiteral("请到“设置->隐私->照片”中允许访问相册"),
                                nullptr, QStringLiteral("确定")))
            ->show();
    }
    // The camera closes after the send, and after any save has been attempted.
    if (capture) capture->dismissViewControllerAnimated(true);
}
