/*
 * Saves images as PNG files in the folder set by setFolder. When none is set, it uses the
 * platform's pictures location, or the home directory if that is empty. The chosen folder is
 * static state guarded by one mutex, so folder() and setFolder can be called from different
 * threads.
 */
#include "profile/common/SavedPictures.h"

#include "base/Clock.h"
#include "base/Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

namespace {

std::mutex& folderMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString& chosenFolder()
{
    static QString folder;
    return folder;
}

}  // namespace

QString SavedPictures::folder()
{
    std::lock_guard<std::mutex> lock(folderMutex());
    if (!chosenFolder().isEmpty()) return chosenFolder();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}

void SavedPictures::setFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(folderMutex());
    chosenFolder() = folder;
}

QString SavedPictures::save(const QImage& image, const QString& kind)
{
    // A null image writes nothing and yields an empty path.
    if (image.isNull()) return {};
    const QString dir = folder();
    // mkpath also creates missing parent folders; if it cannot, the result is an empty path.
    if (!QDir().mkpath(dir)) return {};
    // The stamp is the project clock's seconds shown in local time, so saves within the same
    // second share it.
    const QString stamp =
        QDateTime::fromSecsSinceEpoch(static_cast<qint64>(base::Clock::shared()->now())).toString("yyyyMMdd-HHmmss");
    QString path = QDir(dir).filePath(QStringLiteral("Zarvo-%1-%2.png").arg(kind, stamp));
    // A taken name gets a counter starting at 2: a second save of the same kind in the same second
    // ends in -2.png, then -3, until a free name is found.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(dir).filePath(QStringLiteral("Zarvo-%1-%2-%3.png").arg(kind, stamp).arg(n));
    if (!image.save(path, "PNG")) {
        BLOG(Error, "cannot save the picture in " << dir.toStdString());
        return {};
    }
    return path;
}
