#pragma once
#include "media/camera/CameraViewControllerDelegate.h"
#include "media/pickers/photos/ZRPHImagePickerControllerDelegate.h"
#include "media/preview/UIImagePickerBrowserVCDelegate.h"

#include <QImage>
#include <QObject>

#include <functional>

class CameraViewController;
class ZRPHImagePickerController;
namespace toolkit {
class NavigationController;
class ViewController;
}

// Where the profile screens get one picture: the media layer's photos
// picker over the photos library, or its camera. One pick per opening; the
// picture comes back upright together with the screen showing it (which the
// caller dismisses, or whose navigation stack it pushes a follow-up onto).
// A cancel, a video or an unreadable file come back as `cancelled`; the
// picking screens are then already on their way out.
class PicturePicking : public QObject,
                       public ZRPHImagePickerControllerDelegate,
                       public CameraViewControllerDelegate,
                       public UIImagePickerBrowserVCDelegate {
    Q_OBJECT
public:
    using Picked = std::function<void(const QImage& picture, toolkit::ViewController& shown,
                                      toolkit::NavigationController* navigation)>;
    using Cancelled = std::function<void()>;

    enum class Media { StillImages, Everything };
    enum class TakenPhoto { Delivered, Previewed };

    // The photos picker, presented by `host`: a tap on a picture picks it.
    static ZRPHImagePickerController* presentLibrary(toolkit::ViewController* host, Media media, Picked picked,
                                                     Cancelled cancelled);
    // The camera, presented by `host`. A photo is delivered at once, or
    // first shown in the media layer's preview (which can edit it) and
    // delivered when confirmed there.
    static CameraViewController* presentCamera(toolkit::ViewController* host, TakenPhoto taken, Picked picked,
                                               Cancelled cancelled);
    // Whether there is a camera to take a photo with: the real one, or the
    // stand-in video the settings name.
    static bool hasCamera();

    void assetsPickerControllerDidFinishPickingAssets(ZRPHImagePickerController& picker,
                                                      const std::vector<PhotoAssetPtr>& assets) override;
    void assetsPickerControllerDidFinishEditWithImage(ZRPHImagePickerController& picker, const QImage& image) override;
    void assetsPickerControllerDidCancel(ZRPHImagePickerController& picker) override;
    void cameraViewCaontrollerDidFinishPickingMediaWithInfo(CameraViewController& camera,
                                                           const PickedMediaInfo& info) override;
    void cameraViewCaontrollerDidCancel(CameraViewController& camera) override;
    void imagePickerBrowserDidFinish(UIImagePickerBrowserVC& browser) override;
    void imagePickerBrowserDidCancel(UIImagePickerBrowserVC& browser) override;

private:
    PicturePicking(TakenPhoto taken, Picked picked, Cancelled cancelled);
    void deliver(const QImage& picture, toolkit::ViewController& shown, toolkit::NavigationController* navigation);
    void cancel();

    TakenPhoto taken_ = TakenPhoto::Delivered;
    Picked picked_;
    Cancelled cancelled_;
    bool answered_ = false;
};
