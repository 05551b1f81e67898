// The "+" panel's album and camera results: pictures become JPEG data,
// videos a compressed MPEG-4 file with thumbnail, size text and length, each
// handed to the host; the burn-after-read marker lives in IMTextBarPanels.
#include "input/bar/IMTextBar.h"
#include "input/bar/IMTextBarRelay.h"

#include "base/AppHome.h"
#include "base/GlobalQueue.h"
#include "base/Logger.h"
#include "base/MainQueue.h"
#include "general/controls/ProgressHUD.h"
#include "im/manager/KX_IMManager.h"
#include "input/pickers/FileSizeText.h"
#include "input/pickers/IMAlertView.h"
#include "input/pickers/MediaPickers.h"
#include "input/services/InputServices.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/CornerRadius.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageCodec.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/ViewController.h"

#include <QDateTime>
#include <QLabel>
#include <QPointer>

#include <cmath>

namespace {

constexpr const char* kSizeQuestion = "压缩视频后的大小为%1,确定要发送吗？";
constexpr const char* kCompressingOverlay = "compressingOverlay";

std::string jpegOf(const QImage& image, int quality)
{
    const QByteArray bytes = toolkit::ImageCodec::encodeJpeg(image, quality);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

}  // namespace

ProgressHUD* IMTextBar::tipHUDWithText(const QString& text)
{
    toolkit::ViewController* host = hostViewController();
    if (!progressHUD_ && host) {
        progressHUD_ = new ProgressHUD(host->view());
        progressHUD_->setMinSize(QSizeF(120, 120));
        progressHUD_->setMinShowTime(1);
        progressHUD_->setRemoveFromSuperViewOnHide(false);
        progressHUD_->setLabelText(QString());
    }
    if (progressHUD_) progressHUD_->setDetailsLabelText(text);
    return progressHUD_;
}

void IMTextBar::closeHUD()
{
    if (progressHUD_) progressHUD_->hide(true);
}

void IMTextBar::commonImageEnding()
{
    isScrollToBottom_ = true;
    needFirstResponder(false);
}

void IMTextBar::imageResult(const QImage& image, int quality)
{
    if (auto* host = delegate()) host->sendImageData(jpegOf(image, quality));
    commonImageEnding();
}

void IMTextBar::onPhotoButtonClick()
{
    MediaPickers& pickers = MediaPickers::shared();
    if (!pickers.isPhotoLibraryAvailable()) return;
    MediaPickers::PhotoPickerOptions options;
    options.title = QStringLiteral("选取照片");
    options.cancelButtonTitle = QStringLiteral("取消");
    options.columnsInPortrait = 4;
    options.columnsInLandscape = 5;
    options.minimumInteritemSpacing = 2;
    QPointer<IMTextBar> self(this);
    pickers.presentPhotoPicker(
        hostViewController(), options,
        [self](const MediaPickers::PhotoPickerResult& result) {
            if (!self) return;
            const QSizeF screen = toolkit::Screen::bounds().size() * toolkit::Screen::scale();
            const QSize target = result.original ? QSize() : screen.toSize();
            for (const MediaPickers::PickedAsset& asset : result.assets) {
                if (asset.kind == MediaPickers::PickedAsset::Kind::Image) {
                    if (!self->progressHUD_ || !self->progressHUD_->isVisible()) {
                        if (ProgressHUD* hud = self->tipHUDWithText(QStringLiteral("正在获取图片..."))) hud->show(true);
                    }
                    ++self->pendingImages_;
                    auto load = asset.image;
                    base::GlobalQueue::shared()->async([self, load, target] {
                        const QImage image = load ? load(target) : QImage();
                        base::MainQueue::shared()->async([self, image] {
                            if (!self) return;
                            --self->pendingImages_;
                            // A cancelled or failed picture is dropped without a word.
                            if (!image.isNull()) self->imageResult(image, 100);
                            // The overlay goes with the batch's last result, sent or dropped.
                            if (self->pendingImages_ == 0) self->closeHUD();
                        });
                    });
                } else if (asset.kind == MediaPickers::PickedAsset::Kind::Video) {
                    const double seconds = std::floor(asset.duration);
                    const std::string path = result.videoPath.empty() ? asset.videoPath : result.videoPath;
                    const std::string size =
                        FileSizeText::CapacityTransformStrWithSize(int64_t(FileSizeText::getFileSize(path)));
                    const QImage thumb = asset.thumbnail ? asset.thumbnail() : QImage();
                    if (auto* host = self->delegate()) host->sendVideoPath(path, thumb, size, seconds);
                }
            }
        },
        [self](const QImage& edited) {
            if (self) self->imageResult(edited, 100);
        },
        [] { BLOG(Info, "photo picker cancelled"); });
}

void IMTextBar::onCamerButtonClick()
{
    MediaPickers& pickers = MediaPickers::shared();
    if (!pickers.isCameraAvailable()) {
        (new toolkit::AlertView(QStringLiteral("提示"), QStringLiteral("没有可用的相机"), nullptr,
                                QStringLiteral("确定")))
            ->show();
        return;
    }
    QPointer<IMTextBar> self(this);
    pickers.presentCamera(
        hostViewController(),
        [self](toolkit::ViewController* camera, const MediaPickers::CameraResult& result) {
            if (!self || !camera) return;
            if (result.kind == MediaPickers::CameraResult::Kind::Image) {
                QPointer<toolkit::ViewController> capture(camera);
                MediaPickers::shared().pushImagePreview(
                    camera->navigationController(), result.image,
                    [self, capture](toolkit::ViewController*, const QImage& image) {
                        if (self) self->imageResult(image, 80);
                        if (capture) capture->dismissViewControllerAnimated(false);
                    },
                    [](toolkit::ViewController* preview) {
                        if (preview && preview->navigationController())
                            preview->navigationController()->popViewControllerAnimated(true);
                    });
            } else if (result.kind == MediaPickers::CameraResult::Kind::Movie) {
                self->compressMovie(camera, result.movieUrl);
            }
        },
        [](toolkit::ViewController*) {});
}

void IMTextBar::compressMovie(toolkit::ViewController* camera, const std::string& movieUrl)
{
    lastMoviePath_ = movieUrl;
    auto* overlay = new QWidget(camera->view());
    overlay->setObjectName(kCompressingOverlay);
    toolkit::setBackgroundColor(overlay, toolkit::rgba(0x000000, 0.5));
    toolkit::setCornerRadius(overlay, 5);
    const QSizeF view = camera->view()->size();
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

    MediaPickers& pickers = MediaPickers::shared();
    const double duration = pickers.videoLength(movieUrl);
    auto manager = InputServices::imManager();
    const std::string folder =
        (manager ? manager->getDownloadFilePath() : std::nullopt).value_or(base::AppHome::tmp());
    const std::string output = folder + "/video_" +
                               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() +
                               ".mp4";
    QPointer<IMTextBar> self(this);
    QPointer<toolkit::ViewController> capture(camera);
    pickers.exportVideo(movieUrl, output, [self, capture, output, duration](bool ok, const std::string& error) {
        if (!self) return;
        IMAlertView* alert = nullptr;
        if (ok) {
            const std::string size =
                FileSizeText::CapacityTransformStrWithSize(int64_t(FileSizeText::getFileSize(output)));
            alert = new IMAlertView(QStringLiteral("提示"), QString::fromUtf8(kSizeQuestion).arg(QString::fromStdString(size)),
                                    self->relay_.get(), QStringLiteral("取消"),
                                    {QStringLiteral("直接发送"), QStringLiteral("保存相册并发送")});
            alert->videoOutPath = output;
            alert->fileSizeStr = size;
            alert->videoDuration = float(duration);
            alert->thumbImage = MediaPickers::shared().videoThumbnail(output);
        } else {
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
    if (!alert || buttonIndex == 0) return;
    QPointer<toolkit::ViewController> capture = alert->picker;
    if (alert->videoOutPath.empty()) {
        // "确定" after a failed compression: nothing is sent.
        if (capture) capture->dismissViewControllerAnimated(true);
        return;
    }
    if (auto* host = delegate()) {
        host->sendVideoPath(alert->videoOutPath, alert->thumbImage, alert->fileSizeStr, alert->videoDuration);
    }
    if (buttonIndex == 2 && !MediaPickers::shared().saveVideoToAlbum(lastMoviePath_)) {
        (new toolkit::AlertView(QStringLiteral("保存失败！"), QStringLiteral("请到“设置->隐私->照片”中允许访问相册"),
                                nullptr, QStringLiteral("确定")))
            ->show();
    }
    if (capture) capture->dismissViewControllerAnimated(true);
}
