/*
 * Caches decoded emoticon images by path in one process-wide hash guarded by a mutex. A miss
 * decodes the file outside the lock and stores the image with a device pixel ratio taken from its
 * file name.
 */
#include "general/markup/EmoticonImages.h"

#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace {

struct Store {
    std::mutex mutex;
    QHash<QString, QImage> images;
};

Store& store()
{
    static Store s;
    return s;
}

double scaleOfName(const QString& path)
{
    const QString base = QFileInfo(path).completeBaseName();
    if (base.endsWith(QLatin1String("@3x"))) {
        return 3;
    }
    if (base.endsWith(QLatin1String("@2x"))) {
        return 2;
    }
    return 1;
}

}  // namespace

QImage EmoticonImages::imageAtPath(const QString& path)
{
    if (path.isEmpty()) {
        return {};
    }
    Store& s = store();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.images.constFind(path);
        if (it != s.images.constEnd()) {
            return *it;
        }
    }
    QImage image(path);
    if (image.isNull()) {
        return image;  // not kept: the file may arrive later
    }
    image.setDevicePixelRatio(scaleOfName(path));
    std::lock_guard<std::mutex> lock(s.mutex);
    s.images.insert(path, image);
    return image;
}

void EmoticonImages::clear()
{
    std::lock_guard<std::mutex> lock(store().mutex);
    store().images.clear();
}
