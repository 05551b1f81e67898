#pragma once
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace toolkit {
class NavigationController;
class ViewController;
}

// What the input bar and the sticker editor need of the media layer (the
// photo library picker, the camera, the one-image preview, video export):
// one small interface, installed by the media layer. Until it is, the
// default offers picture files chosen with the desktop's file dialog as the
// "photo library" and reports that there is no camera.
//
// Every callback comes on the main thread.
class MediaPickers {
public:
    // One picked item of the photo library.
    struct PickedAsset {
        enum class Kind { Image, Video, Other };
        Kind kind = Kind::Other;
        // Images: the picture made upright and fitted into `target` pixels
        // (an empty target: full size); a null image when it cannot be had
        // (cancelled, failed). May be called off the main thread.
        std::function<QImage(const QSize& target)> image;
        // Videos: the file, its length in seconds, its first frame.
        std::string videoPath;
        double duration = 0;
        std::function<QImage()> thumbnail;
    };
    struct PhotoPickerOptions {
        QString title;
        QString doneButtonTitle;
        QString cancelButtonTitle;
        int columnsInPortrait = 4;
        int columnsInLandscape = 5;
        double minimumInteritemSpacing = 2;
    };
    struct PhotoPickerResult {
        std::vector<PickedAsset> assets;
        // Full size chosen in the picker.
        bool original = false;
        // The picker's own compressed video, when it made one.
        std::string videoPath;
    };
    // What the camera took: a photo, or a movie file.
    struct CameraResult {
        enum class Kind { Image, Movie, Other };
        Kind kind = Kind::Other;
        QImage image;
        std::string movieUrl;
    };
    // A video exported at medium quality as MPEG-4: success or the error text.
    using ExportDone = std::function<void(bool ok, const std::string& error)>;

    virtual ~MediaPickers() = default;

    static MediaPickers& shared();
    static void install(std::unique_ptr<MediaPickers> pickers);

    virtual bool isPhotoLibraryAvailable();
    virtual bool isCameraAvailable();
    // Presents the photo library picker from `host`. `picked` gets the
    // selection (the picker then dismisses itself), `edited` one picture the
    // user edited in it, `cancelled` the cancel.
    virtual void presentPhotoPicker(toolkit::ViewController* host, const PhotoPickerOptions& options,
                                    std::function<void(const PhotoPickerResult&)> picked,
                                    std::function<void(const QImage&)> edited, std::function<void()> cancelled);
    // Presents the camera from `host` inside a navigation controller; the
    // result names the capture screen, on which the caller puts its overlays
    // and which it dismisses.
    virtual void presentCamera(toolkit::ViewController* host,
                               std::function<void(toolkit::ViewController* camera, const CameraResult&)> taken,
                               std::function<void(toolkit::ViewController* camera)> cancelled);
    // Pushes the one-image preview onto `navigation`; `finished` gets the
    // picture the user confirmed, `cancelled` the preview screen to pop.
    virtual void pushImagePreview(toolkit::NavigationController* navigation, const QImage& image,
                                  std::function<void(toolkit::ViewController* preview, const QImage&)> finished,
                                  std::function<void(toolkit::ViewController* preview)> cancelled);
    // Exports a movie at medium quality to an MPEG-4 file.
    virtual void exportVideo(const std::string& source, const std::string& destination, ExportDone done);
    // A video's first frame and length in seconds (whole seconds: the
    // length as the container gives it, truncated).
    virtual QImage videoThumbnail(const std::string& path);
    virtual double videoLength(const std::string& path);
    // Keeps a movie in the user's video album; false when it could not.
    virtual bool saveVideoToAlbum(const std::string& path);
};
