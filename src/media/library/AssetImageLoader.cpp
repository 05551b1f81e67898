/*
 * Loads pictures from files, optionally reduced to a target size, returning either a bitmap turned
 * upright by Qt or the stored bitmap with its orientation tag. Files Qt cannot read as images fall
 * back to a video's first frame when their content looks like video. Scaling only ever shrinks:
 * the reader is asked for the reduced size, and in fill mode the excess is cut off around the
 * centre.
 */
#include "media/library/AssetImageLoader.h"

#include "media/video/VideoFileInfo.h"

#include <QImageIOHandler>
#include <QImageReader>
#include <QMimeDatabase>

#include <cmath>

namespace {

// The largest size not above the source that fits (fit) or covers (fill) the target: 4000 x 3000
// into 200 x 200 gives s = 0.0667 and 267 x 200 for fill, or s = 0.05 and 200 x 150 for fit; empty
// sizes pass the source through.
QSize scaledToCover(const QSize& source, const QSize& target, ImageContentMode mode) {
    if (source.isEmpty() || target.isEmpty()) return source;
    const double sx = double(target.width()) / source.width();
    const double sy = double(target.height()) / source.height();
    const double s = mode == ImageContentMode::AspectFill ? std::max(sx, sy) : std::min(sx, sy);
    if (s >= 1) return source;
    return QSize(std::max(1, int(std::ceil(source.width() * s))), std::max(1, int(std::ceil(source.height() * s))));
}

// Fill mode only: crops the centre down to the target, so 267 x 200 into 200 x 200 starts the cut
// at x 33.
QImage cutToTarget(const QImage& image, const QSize& target, ImageContentMode mode) {
    if (image.isNull() || target.isEmpty() || mode != ImageContentMode::AspectFill) return image;
    if (image.width() <= target.width() && image.height() <= target.height()) return image;
    const int w = std::min(image.width(), target.width());
    const int h = std::min(image.height(), target.height());
    return image.copy((image.width() - w) / 2, (image.height() - h) / 2, w, h);
}

// Judges by the file's content, not its name; the database is built once and reused.
bool isVideoFile(const std::string& path) {
    static const QMimeDatabase db;
    return db.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchContent)
        .name()
        .startsWith("video/");
}

}  // namespace

QImage AssetImageLoader::loadImage(const std::string& path, const QSize& target, ImageContentMode mode) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        if (!isVideoFile(path)) return {};
        QImage frame = VideoFileInfo::firstFrame(path);
        if (frame.isNull() || target.isEmpty()) return frame;
        const QSize size = scaledToCover(frame.size(), target, mode);
        return cutToTarget(frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), target, mode);
    }
    if (!target.isEmpty()) {
        QSize stored = reader.size();
        // setScaledSize works on the stored orientation, before the EXIF turn, so a quarter-turned
        // file is sized on its shown shape and the size transposed back: stored 4000 x 3000, shown
        // as 3000 x 4000, fills 200 x 200 at 200 x 267 and is requested as 267 x 200.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize shown = turned ? stored.transposed() : stored;
        QSize scaled = scaledToCover(shown, target, mode);
        if (scaled != shown) reader.setScaledSize(turned ? scaled.transposed() : scaled);
    }
    return cutToTarget(reader.read(), target, mode);
}

QImage AssetImageLoader::loadFullImage(const std::string& path) { return loadImage(path, QSize(), ImageContentMode::AspectFit); }

// Standard EXIF orientation codes 2 to 8 map to tags; 1 and any other value mean upright.
ImageOrientation AssetImageLoader::orientationFromExif(int exif) {
    switch (exif) {
    case 2: return ImageOrientation::UpMirrored;
    case 3: return ImageOrientation::Down;
    case 4: return ImageOrientation::DownMirrored;
    case 5: return ImageOrientation::LeftMirrored;
    case 6: return ImageOrientation::Right;
    case 7: return ImageOrientation::RightMirrored;
    case 8: return ImageOrientation::Left;
    default: return ImageOrientation::Up;
    }
}

OrientedImage AssetImageLoader::loadOriented(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    // Auto transform is off so the bitmap stays as stored; the reader's transformation is turned
    // back into an EXIF code and then into a tag, and combined flags other than the seven listed
    // leave code 1.
    reader.setAutoTransform(false);
    const QImageIOHandler::Transformations t = reader.transformation();
    int exif = 1;
    using T = QImageIOHandler;
    if (t == T::TransformationMirror) exif = 2;
    else if (t == T::TransformationRotate180) exif = 3;
    else if (t == T::TransformationFlip) exif = 4;
    else if (t == T::TransformationFlipAndRotate90) exif = 5;
    else if (t == T::TransformationRotate90) exif = 6;
    else if (t == T::TransformationMirrorAndRotate90) exif = 7;
    else if (t == T::TransformationRotate270) exif = 8;
    return OrientedImage{reader.read(), orientationFromExif(exif)};
}
