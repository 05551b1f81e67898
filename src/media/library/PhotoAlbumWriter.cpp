/*
 * Writes pictures and videos into the library folder under names that are not yet taken, so the
 * library's scan picks them up as new assets.
 */
#include "media/library/PhotoAlbumWriter.h"

#include "media/platform/MediaSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

std::string PhotoAlbumWriter::freePath(const std::string& extension) {
    const QString folder = QString::fromStdString(MediaSettings::photoLibraryFolder());
    QDir().mkpath(folder);
    const QString stem = "Zarvo_" + QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss");
    QString path = folder + "/" + stem + "." + QString::fromStdString(extension);
    // Names collide when two saves fall in the same second; the first save gets stem.jpg, the next
    // stem_2.jpg, then stem_3.jpg.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + "/" + stem + "_" + QString::number(n) + "." + QString::fromStdString(extension);
    return path.toStdString();
}

bool PhotoAlbumWriter::saveVideo(const std::string& path) {
    const QFileInfo source(QString::fromStdString(path));
    if (!source.isFile()) return false;
    // A file with no suffix is stored as .mp4; any other suffix is kept, lower-cased.
    const std::string extension = source.suffix().isEmpty() ? "mp4" : source.suffix().toLower().toStdString();
    return QFile::copy(source.absoluteFilePath(), QString::fromStdString(freePath(extension)));
}

bool PhotoAlbumWriter::saveImage(const QImage& image) {
    if (image.isNull()) return false;
    // JPEG at quality 95, under a fresh name of its own.
    return image.save(QString::fromStdString(freePath("jpg")), "JPEG", 95);
}
