#pragma once
#include "media/camera/PickedMediaInfo.h"
#include "media/library/PhotoAsset.h"
#include "media/video/ZarvoVideoAssetViewController.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CameraViewController;
class CameraViewControllerDelegate;
class ImageEditViewController;
class ImageEditViewControllerDelegate;
class Message;
class UIImagePickerBrowserVC;
class UIImagePickerBrowserVCDelegate;
class VideoExportSession;
class ZarvoFilePreviewVC;
class ZarvoVideoPlayerVC;
class ZRPHImagePickerController;
class ZRPHImagePickerControllerDelegate;
namespace toolkit {
class NavigationController;
class ViewController;
}

// How the input bar and the chat's cells open the media screens and use the
// media services. Every result comes back through the delegate named (or the
// completion), on the main thread; the screens never close themselves after
// a result: the caller dismisses or pops them.
class MediaScreens {
public:
    // The album picker of the "+" panel, as the input bar configures it
    // (title "选取照片", four columns, spacing 2, cancel "取消"), presented
    // modally by `host`.
    // Results: picked assets (read the picker's isOriginal and, for a video,
    // videoPath), one edited image, or cancel.
    static ZRPHImagePickerController* presentPhotoPicker(toolkit::ViewController* host,
                                                         ZRPHImagePickerControllerDelegate* delegate);
    // The camera as the root of an application navigation controller,
    // presented modally. Results: a photo (with its orientation tag) or the
    // recorded movie's path; the delegate pushes its follow-up screens onto
    // the camera's navigation controller.
    static CameraViewController* presentCamera(toolkit::ViewController* host, CameraViewControllerDelegate* delegate);
    // The preview of one taken or chosen picture, turned upright, pushed.
    static UIImagePickerBrowserVC* pushPickedImagePreview(toolkit::NavigationController* navigation,
                                                          const OrientedImage& image,
                                                          UIImagePickerBrowserVCDelegate* delegate);
    // The image editor on a picture, pushed.
    static ImageEditViewController* pushImageEditor(toolkit::NavigationController* navigation, const QImage& image,
                                                    ImageEditViewControllerDelegate* delegate);
    // The file message's preview (download, viewers, forward, delete), pushed.
    static ZarvoFilePreviewVC* pushFilePreview(toolkit::NavigationController* navigation,
                                               std::shared_ptr<Message> fileMessage);
    // The player of a video message from its JSON record ("FileName",
    // "FileUrl"), pushed.
    static ZarvoVideoPlayerVC* pushVideoPlayer(toolkit::NavigationController* navigation,
                                               const std::string& videoRecord);

    // A movie (recorded or picked) compressed to the chat's MPEG-4 in the
    // download folder as video_<time>.mp4: the file, its first frame, its size
    // text and duration, or the failure's words.
    using CompressionDone = std::function<void(const std::optional<CompressedVideo>& video, const std::string& error)>;
    static std::shared_ptr<VideoExportSession> compressVideo(const std::string& moviePath, CompressionDone done);

    // A picture as JPEG bytes, turned upright first.
    static std::string jpegData(const OrientedImage& image, int quality = 75);
    // A picked asset's picture as JPEG bytes: the stored file itself for full
    // size ("原图"), else the standard-size copy (its longer side at most
    // twice the screen's); empty when it cannot be read.
    static std::string jpegDataForAsset(const PhotoAssetPtr& asset, bool original);
};
