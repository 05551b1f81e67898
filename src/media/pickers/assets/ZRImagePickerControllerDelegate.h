#pragma once
#include "media/library/PhotoAsset.h"
#include "media/video/ZarvoVideoAssetViewController.h"

#include <QImage>

#include <vector>

class ZRImagePickerController;

// What the older photo picker tells its host (the favourite-sticker editor,
// the tablet bar). The host dismisses the picker after a result. The limit
// news returns whether the host takes it: only then does the grid show its
// tip.
class ZRImagePickerControllerDelegate {
public:
    virtual ~ZRImagePickerControllerDelegate() = default;
    virtual void zrImagePickerControllerDidFinishPickingAssetsToOriginal(ZRImagePickerController&,
                                                                         const std::vector<PhotoAssetPtr>&, bool) {}
    virtual void zrImagePickerControllerDidFinishPickingImage(ZRImagePickerController&, const QImage&) {}
    // The compressed video chosen in the video screen ("VideoOutPath",
    // "ThumbImage", "FileSizeStr", "VideoDuration").
    virtual void zrImagePickerControllerDidFinishPickingVideo(ZRImagePickerController&, const CompressedVideo&) {}
    virtual void zrImagePickerControllerDidCancel(ZRImagePickerController&) {}
    virtual void zrImagePickerControllerDidSelectAsset(ZRImagePickerController&, const PhotoAssetPtr&) {}
    virtual void zrImagePickerControllerDidDeselectAsset(ZRImagePickerController&, const PhotoAssetPtr&) {}
    virtual bool zrImagePickerControllerDidMaximum(ZRImagePickerController&) { return false; }
    virtual void zrImagePickerControllerDidMinimum(ZRImagePickerController&) {}
};
