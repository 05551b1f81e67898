/*
 * Connects the media layer's photos picker, camera and preview screens to two callbacks. Each
 * opening creates a handler parented to the presented screen and registered as its delegate, so it
 * is deleted along with that screen. Every delegate path ends in deliver() or cancel(), which
 * share answered_, so only the first answer reaches a callback. Camera photos go straight to
 * deliver() once upright, or into a preview whose finish delivers and whose cancel pops back to
 * the camera.
 */
#include "profile/common/PicturePicking.h"

#include "media/api/MediaScreens.h"
#include "media/camera/CameraSource.h"
#include "media/camera/CameraSources.h"
#include "media/camera/CameraViewController.h"
#include "media/imaging/ImageUtil.h"
#include "media/library/AssetImageLoader.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "media/preview/UIImagePickerBrowserVC.h"

#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/ViewController.h"

#include <memory>

PicturePicking::PicturePicking(TakenPhoto taken, Picked picked, Cancelled cancelled)
    : taken_(taken), picked_(std::move(picked)), cancelled_(std::move(cancelled))
{
}

ZRPHImagePickerController* PicturePicking::presentLibrary(toolkit::ViewController* host, Media media, Picked picked,
                                                          Cancelled cancelled)
{
    auto* picker = new ZRPHImagePickerController;
    // The handler lives as long as the picker.
    auto* handler = new PicturePicking(TakenPhoto::Delivered, std::move(picked), std::move(cancelled));
    handler->setParent(picker);
    picker->setTitle(QString::fromUtf8("选取照片"));
    picker->colsInPortrait = 4;
    picker->colsInLandscape = 5;
    picker->minimumInteritemSpacing = 2;
    picker->customCancelButtonTitle = QString::fromUtf8("取消");
    // One picture: a tap picks it.
    picker->allowsMultipleSelection = false;
    picker->displaySelectionInfoToolbar = false;  // one tap picks: nothing to preview or confirm
    // Everything keeps the picker's default media types; a picked video still ends as a cancel.
    if (media == Media::StillImages) picker->mediaTypes = {int(PhotoMediaType::Image)};
    picker->setDelegate(handler);
    // Without a host the picker is made but not shown; the caller gets it either way.
    if (host) host->presentViewController(picker, true);
    return picker;
}

CameraViewController* PicturePicking::presentCamera(toolkit::ViewController* host, TakenPhoto taken, Picked picked,
                                                    Cancelled cancelled)
{
    auto* handler = new PicturePicking(taken, std::move(picked), std::move(cancelled));
    CameraViewController* camera = MediaScreens::presentCamera(host, handler);
    // Parented only after the camera exists, because the camera is created with the handler as its
    // delegate.
    handler->setParent(camera);
    return camera;
}

bool PicturePicking::hasCamera()
{
    // The source is made only to query devices, and unique_ptr releases it on return.
    std::unique_ptr<CameraSource> source(CameraSources::make(nullptr));
    return source->hasDeviceAtPosition(CameraSource::kBack) || source->hasDeviceAtPosition(CameraSource::kFront);
}

void PicturePicking::deliver(const QImage& picture, toolkit::ViewController& shown,
                             toolkit::NavigationController* navigation)
{
    if (answered_) return;
    if (picture.isNull()) {
        // Nothing to use: the picking ends as a cancel does.
        shown.dismissViewControllerAnimated(true);
        cancel();
        return;
    }
    // Set before the callback runs, so any delegate call made from inside it is ignored.
    answered_ = true;
    if (picked_) picked_(picture, shown, navigation);
}

void PicturePicking::cancel()
{
    if (answered_) return;
    answered_ = true;
    if (cancelled_) cancelled_();
}

void PicturePicking::assetsPickerControllerDidFinishPickingAssets(ZRPHImagePickerController& picker,
                                                                 const std::vector<PhotoAssetPtr>& assets)
{
    // A video has no picture to use.
    const PhotoAssetPtr asset = assets.empty() ? nullptr : assets.front();
    // Only the first asset is used. An empty list or a video gives a null image, which deliver
    // turns into a dismiss and a cancel.
    const QImage picture =
        asset && asset->mediaType == PhotoMediaType::Image ? AssetImageLoader::loadFullImage(asset->path()) : QImage();
    deliver(picture, picker, picker.navigation());
}

void PicturePicking::assetsPickerControllerDidFinishEditWithImage(ZRPHImagePickerController& picker,
                                                                 const QImage& image)
{
    deliver(image, picker, picker.navigation());
}

void PicturePicking::assetsPickerControllerDidCancel(ZRPHImagePickerController&) { cancel(); }

void PicturePicking::cameraViewCaontrollerDidFinishPickingMediaWithInfo(CameraViewController& camera,
                                                                       const PickedMediaInfo& info)
{
    if (!info.isImage()) {
        // A recorded movie is no picture.
        deliver(QImage(), camera, camera.navigationController());
        return;
    }
    if (taken_ == TakenPhoto::Previewed) {
        // The preview gets this handler as its delegate, so its finish or cancel comes back here.
        MediaScreens::pushPickedImagePreview(camera.navigationController(), info.originalImage, this);
        return;
    }
    // In Delivered mode the photo is turned upright before it is handed on.
    deliver(ImageUtil::fixOrientation(info.originalImage).bitmap, camera, camera.navigationController());
}

void PicturePicking::cameraViewCaontrollerDidCancel(CameraViewController&) { cancel(); }

void PicturePicking::imagePickerBrowserDidFinish(UIImagePickerBrowserVC& browser)
{
    // Delivers the preview's image, which may have been edited there.
    deliver(browser.sourceImage(), browser, browser.navigationController());
}

void PicturePicking::imagePickerBrowserDidCancel(UIImagePickerBrowserVC& browser)
{
    // Back to the camera for another photo.
    if (browser.navigationController()) browser.navigationController()->popViewControllerAnimated(true);
}
