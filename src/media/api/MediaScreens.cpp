/*
 * Builds media screens and runs media services for the input bar and chat cells. Each screen
 * function creates a new controller, gives it its delegate or data, and presents or pushes it only
 * when the host or navigation pointer is non-null. It returns the controller either way, so a
 * caller passing null can show it itself. compressVideo starts an asynchronous export into the
 * download folder and reports through a callback. jpegData and jpegDataForAsset return picture
 * bytes in a std::string, which is empty when the picture cannot be had.
 */
#include "media/api/MediaScreens.h"

#include "media/camera/CameraViewController.h"
#include "media/editing/ImageEditViewController.h"
#include "media/imaging/ImageUtil.h"
#include "media/imaging/StringTransformTools.h"
#include "media/library/AssetImageLoader.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "media/platform/MediaSession.h"
#include "media/players/ZarvoVideoPlayerVC.h"
#include "media/preview/UIImagePickerBrowserVC.h"
#include "media/preview/ZarvoFilePreviewVC.h"
#include "media/video/VideoExportSession.h"
#include "media/video/VideoFileInfo.h"

#include "app/navigation/ZarvoNavController.h"
#include "general/categories/UIImageUtility.h"

#include "toolkit/screens/NavigationController.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

ZRPHImagePickerController* MediaScreens::presentPhotoPicker(toolkit::ViewController* host,
                                                            ZRPHImagePickerControllerDelegate* delegate) {
    // The configuration covers four columns in portrait, five in landscape, spacing 2 and an empty
    // done-button title.
    auto* picker = new ZRPHImagePickerController;
    picker->setTitle(QString::fromUtf8("选取照片"));
    picker->colsInPortrait = 4;
    picker->colsInLandscape = 5;
    picker->minimumInteritemSpacing = 2;
    picker->customDoneButtonTitle = QString();
    picker->customCancelButtonTitle = QString::fromUtf8("取消");
    picker->setDelegate(delegate);
    if (host) host->presentViewController(picker, true);
    return picker;
}

CameraViewController* MediaScreens::presentCamera(toolkit::ViewController* host, CameraViewControllerDelegate* delegate) {
    auto* camera = new CameraViewController;
    camera->setDelegate(delegate);
    // The camera is wrapped in a ZarvoNavController so its delegate has a navigation stack to push
    // onto; the camera itself is returned, not the wrapper.
    if (host) host->presentViewController(new ZarvoNavController(camera), true);
    return camera;
}

UIImagePickerBrowserVC* MediaScreens::pushPickedImagePreview(toolkit::NavigationController* navigation,
                                                             const OrientedImage& image,
                                                             UIImagePickerBrowserVCDelegate* delegate) {
    auto* browser = new UIImagePickerBrowserVC;
    // The browser receives only the upright bitmap, and the orientation tag is dropped after
    // fixOrientation.
    browser->setSourceImage(ImageUtil::fixOrientation(image).bitmap);
    browser->setDelegate(delegate);
    if (navigation) navigation->pushViewController(browser, true);
    return browser;
}

ImageEditViewController* MediaScreens::pushImageEditor(toolkit::NavigationController* navigation, const QImage& image,
                                                       ImageEditViewControllerDelegate* delegate) {
    auto* editor = new ImageEditViewController(image);
    editor->setDelegate(delegate);
    if (navigation) navigation->pushViewController(editor, true);
    return editor;
}

ZarvoFilePreviewVC* MediaScreens::pushFilePreview(toolkit::NavigationController* navigation,
                                                  std::shared_ptr<Message> fileMessage) {
    auto* preview = new ZarvoFilePreviewVC;
    preview->setMessage(std::move(fileMessage));
    if (navigation) navigation->pushViewController(preview, true);
    return preview;
}

ZarvoVideoPlayerVC* MediaScreens::pushVideoPlayer(toolkit::NavigationController* navigation,
                                                  const std::string& videoRecord) {
    auto* player = new ZarvoVideoPlayerVC;
    player->setMessageBody(videoRecord);
    if (navigation) navigation->pushViewController(player, true);
    return player;
}

std::shared_ptr<VideoExportSession> MediaScreens::compressVideo(const std::string& moviePath, CompressionDone done) {
    // Without a download folder the system temporary directory is used. The time passed is seconds
    // with a millisecond fraction, for example 1700000000.123.
    const auto folder = MediaSession::downloadFolder();
    const std::string out = ZarvoVideoAssetViewController::outputPathForTime(
        folder ? *folder : QDir::tempPath().toStdString(), QDateTime::currentMSecsSinceEpoch() / 1000.0);
    auto session = VideoExportSession::create(moviePath, out);
    // The completion holds only a weak reference. If the caller drops the returned session before
    // the export finishes, the handler finds nothing and `done` is never called, so the caller
    // must keep the pointer alive.
    std::weak_ptr<VideoExportSession> weak = session;
    session->exportAsynchronouslyWithCompletionHandler([weak, done] {
        auto s = weak.lock();
        if (!s || !done) return;
        // Any status other than Completed reports nullopt, with the session's error text or
        // "cancelled" when that text is empty.
        if (s->status() != VideoExportSession::Status::Completed) {
            done(std::nullopt, s->errorDescription().empty() ? "cancelled" : s->errorDescription());
            return;
        }
        CompressedVideo video;
        video.videoOutPath = s->outputPath();
        // The thumbnail, size text and duration are all read back from the written output file.
        video.thumbImage = VideoFileInfo::firstFrame(video.videoOutPath);
        video.fileSizeStr = StringTransformTools::CapacityTransformStrWithSize(
            static_cast<int64_t>(ZarvoVideoAssetViewController::getFileSize(video.videoOutPath)));
        video.videoDuration = static_cast<float>(VideoFileInfo::duration(video.videoOutPath));
        // Success is reported with an empty error string.
        done(video, {});
    });
    return session;
}

std::string MediaScreens::jpegData(const OrientedImage& image, int quality) {
    const QImage upright = ImageUtil::fixOrientation(image).bitmap;
    // A null picture gives empty bytes before any encoding is tried.
    if (upright.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    upright.save(&buffer, "JPEG", quality);
    return bytes.toStdString();
}

std::string MediaScreens::jpegDataForAsset(const PhotoAssetPtr& asset, bool original) {
    if (!asset || asset->isVideo()) return {};
    // Full size returns the stored file's bytes unchanged, in whatever format they are on disk,
    // and returns empty bytes when the file cannot be opened.
    if (original) {
        QFile file(QString::fromStdString(asset->path()));
        if (file.open(QIODevice::ReadOnly)) return file.readAll().toStdString();
        return {};
    }
    // Otherwise the picture is decoded, reduced by sdImage, tagged Up as already upright, and
    // encoded at jpegData's default quality of 75.
    const QImage full = AssetImageLoader::loadFullImage(asset->path());
    if (full.isNull()) return {};
    return jpegData(OrientedImage{UIImageUtility::sdImage(full), ImageOrientation::Up});
}
