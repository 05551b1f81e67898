#pragma once
#include "media/library/PhotoAsset.h"

#include <QImage>

#include <vector>

class ZRPHImagePickerController;

// What the photos picker tells its host. The three results: picked assets
// (with the picker's isOriginal and, for a video, its videoPath), one edited
// image, or cancel. The picker never dismisses itself after a result.
// The should-questions answer yes unless a host says otherwise.
class ZRPHImagePickerControllerDelegate {
public:
    virtual ~ZRPHImagePickerControllerDelegate() = default;
    virtual void assetsPickerControllerDidFinishPickingAssets(ZRPHImagePickerController& picker,
                                                              const std::vector<PhotoAssetPtr>& assets) {}
    virtual void assetsPickerControllerDidFinishEditWithImage(ZRPHImagePickerController& picker, const QImage& image) {}
    virtual void assetsPickerControllerDidCancel(ZRPHImagePickerController& picker) {}
    virtual bool assetsPickerControllerShouldEnableAsset(ZRPHImagePickerController&, const PhotoAssetPtr&) { return true; }
    virtual bool assetsPickerControllerShouldSelectAsset(ZRPHImagePickerController&, const PhotoAssetPtr&) { return true; }
    virtual void assetsPickerControllerDidSelectAsset(ZRPHImagePickerController&, const PhotoAssetPtr&) {}
    virtual bool assetsPickerControllerShouldDeselectAsset(ZRPHImagePickerController&, const PhotoAssetPtr&) { return true; }
    virtual void assetsPickerControllerDidDeselectAsset(ZRPHImagePickerController&, const PhotoAssetPtr&) {}
};
