/*
 * Holds one replaceable, process-wide MediaPickers object and supplies its default behaviour.
 * shared() builds the default lazily under a mutex, and install swaps in another. The default
 * photo picker is a desktop file dialog whose chosen files become image assets, read only when
 * each asset's image function is called. The camera only shows an alert, the preview hands the
 * image straight back, and video export, thumbnail and length report nothing. Saving a video
 * copies it into the user's Movies folder.
 */
#include "input/pickers/MediaPickers.h"

#include "base/Logger.h"
#include "toolkit/alerts/AlertView.h"
#include "toolkit/screens/ViewController.h"

#include <QFileDialog>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>

#include <filesystem>
#include <mutex>

namespace {

std::mutex& mediaPickersMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<MediaPickers>& installedMediaPickers()
{
    // A function-local static, so the slot is built on first use.
    static std::unique_ptr<MediaPickers> pickers;
    return pickers;
}

// A picture file made upright and fitted into `target` pixels.
QImage readPicture(const QString& path, const QSize& target)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Auto-transform applies the orientation stored in the file, so pictures come out upright.
    QImage image = reader.read();
    // A null image or an empty target is returned as read, at full size.
    if (image.isNull() || target.isEmpty()) return image;
    // Pictures are only shrunk: 800x600 fits 1024x1024 and is returned unchanged, while 2000x1000
    // into 1000x1000 becomes 1000x500.
    if (image.width() <= target.width() && image.height() <= target.height()) return image;
    return image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

MediaPickers& MediaPickers::shared()
{
    std::lock_guard<std::mutex> lock(mediaPickersMutex());
    auto& pickers = installedMediaPickers();
    // Creates the default on first call when nothing is installed. The returned reference stays
    // valid only until a later install replaces the object.
    if (!pickers) pickers = std::make_unique<MediaPickers>();
    return *pickers;
}

void MediaPickers::install(std::unique_ptr<MediaPickers> pickers)
{
    std::lock_guard<std::mutex> lock(mediaPickersMutex());
    // Installing null makes the next shared() build a fresh default.
    installedMediaPickers() = std::move(pickers);
}

bool MediaPickers::isPhotoLibraryAvailable()
{
    return true;
}

bool MediaPickers::isCameraAvailable()
{
    return false;
}

void MediaPickers::presentPhotoPicker(toolkit::ViewController* host, const PhotoPickerOptions& options,
                                      std::function<void(const PhotoPickerResult&)> picked,
                                      std::function<void(const QImage&)>, std::function<void()> cancelled)
{
    auto* dialog = new QFileDialog(host ? host->window() : nullptr, options.title);
    // The dialog deletes itself once closed, and open() does not block, so the callbacks below run
    // later.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty()) dialog->setDirectory(pictures.first());
    // Using the dialog as the connection context ties each lambda to the dialog's lifetime. Each
    // file path is captured by value and read only on demand; `original` and the result's
    // videoPath keep their defaults.
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [picked](const QStringList& files) {
        PhotoPickerResult result;
        for (const QString& file : files) {
            PickedAsset asset;
            asset.kind = PickedAsset::Kind::Image;
            asset.image = [file](const QSize& target) { return readPicture(file, target); };
            result.assets.push_back(std::move(asset));
        }
        if (picked) picked(result);
    });
    // Cancel or Escape emits rejected.
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [cancelled] {
        if (cancelled) cancelled();
    });
    dialog->open();
}

// Neither callback is ever called; the user sees only the alert.
void MediaPickers::presentCamera(toolkit::ViewController*,
                                 std::function<void(toolkit::ViewController*, const CameraResult&)>,
                                 std::function<void(toolkit::ViewController*)>)
{
    (new toolkit::AlertView(QStringLiteral("提示"), QStringLiteral("没有可用的相机"), nullptr, QStringLiteral("确定")))
        ->show();
}

void MediaPickers::pushImagePreview(toolkit::NavigationController*, const QImage& image,
                                    std::function<void(toolkit::ViewController*, const QImage&)> finished,
                                    std::function<void(toolkit::ViewController*)>)
{
    // There is no preview screen, so `finished` runs at once with a null preview and the same
    // image.
    if (finished) finished(nullptr, image);
}

void MediaPickers::exportVideo(const std::string&, const std::string&, ExportDone done)
{
    // Fails synchronously with an error text.
    if (done) done(false, "没有视频压缩");
}

QImage MediaPickers::videoThumbnail(const std::string&)
{
    return QImage();
}

double MediaPickers::videoLength(const std::string&)
{
    return 0;
}

bool MediaPickers::saveVideoToAlbum(const std::string& path)
{
    // The copy keeps the file name in the first Movies location and overwrites a file of the same
    // name.
    const QStringList movies = QStandardPaths::standardLocations(QStandardPaths::MoviesLocation);
    if (movies.isEmpty()) return false;
    std::error_code ec;
    const std::filesystem::path target =
        std::filesystem::path(movies.first().toStdString()) / std::filesystem::path(path).filename();
    std::filesystem::create_directories(target.parent_path(), ec);
    // copy_file with an error code returns false on failure; the error code is checked as well.
    return std::filesystem::copy_file(path, target, std::filesystem::copy_options::overwrite_existing, ec) && !ec;
}
