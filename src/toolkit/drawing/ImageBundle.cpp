/*
 * Resolves a picture name to a file under the compiled-in artwork or a folder that was set, then
 * decodes and caches it. parse splits a name into stem, extension and any @2x/@3x scale. find
 * tries candidate files in a fixed order and returns the path with its scale, where 0 marks an
 * SVG. image consults the name cache, then the path cache, and only then decodes, recording
 * failures for takeMissing. One mutex guards every public member except shared and baseName; find
 * and root are reached only with it held.
 */
#include "toolkit/drawing/ImageBundle.h"

#include "base/Logger.h"
#include "toolkit/core/Screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <vector>

namespace toolkit {

namespace {

const QString kArtwork = QStringLiteral(":/artwork");
const QStringList kExtensions = {".png", ".jpg", ".jpeg", ".gif", ".svg"};

struct Name {
    QString stem;       // without scale suffix and extension
    QString extension;  // ".png" when the name has none
    int scale = 0;      // from an "@2x" / "@3x" suffix, else 0
};

Name parse(const QString& name) {
    Name parsed;
    QString base = QFileInfo(name).fileName();
    parsed.extension = QStringLiteral(".png");
    for (const QString& ext : kExtensions)
        if (base.endsWith(ext, Qt::CaseInsensitive)) {
            parsed.extension = base.right(ext.size());
            base.chop(ext.size());
            break;
        }
    for (int scale : {2, 3}) {
        const QString suffix = QStringLiteral("@%1x").arg(scale);
        if (base.endsWith(suffix)) {
            base.chop(suffix.size());
            parsed.scale = scale;
        }
    }
    parsed.stem = base;
    return parsed;
}

QImage drawSvg(const QString& path) {
    QSvgRenderer svg(path);
    const double scale = Screen::scale();
    // The pixel size is the SVG's default size times the screen scale, so 24 x 24 at scale 2
    // becomes 48 x 48. A size the image cannot take gives a null image, which is returned as it
    // is.
    QImage img(svg.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) return img;
    img.fill(Qt::transparent);
    QPainter p(&img);
    svg.render(&p);
    p.end();
    // The ratio makes the image report its size in points again.
    img.setDevicePixelRatio(scale);
    return img;
}

}  // namespace

ImageBundle& ImageBundle::shared() {
    static ImageBundle bundle;
    return bundle;
}

QString ImageBundle::baseName(const QString& name) {
    return parse(name).stem;
}

QString ImageBundle::root() const {
    return folder_.isEmpty() ? kArtwork : folder_;
}

ImageBundle::Found ImageBundle::find(const QString& name) const {
    const Name parsed = parse(name);
    // An empty name, or one that is only an extension such as ".png", has no stem and finds
    // nothing.
    if (parsed.stem.isEmpty()) return {};
    const QString dir = root() + "/";
    auto exists = [&](const QString& file) { return QFile::exists(dir + file); };
    // An explicit @2x or @3x file is tried first; when it is missing, the search falls through to
    // the usual order.
    if (parsed.scale > 0) {
        const QString exact = QStringLiteral("%1@%2x%3").arg(parsed.stem).arg(parsed.scale).arg(parsed.extension);
        if (exists(exact)) return {dir + exact, double(parsed.scale)};
    }
    // An SVG with the same stem wins over every bitmap, whatever extension the name carries.
    if (exists(parsed.stem + ".svg")) return {dir + parsed.stem + ".svg", 0};
    // A name asking for ".svg" whose SVG is missing finds nothing rather than a bitmap.
    if (parsed.extension.compare(QLatin1String(".svg"), Qt::CaseInsensitive) == 0) return {};
    // The files tried are pic@2x, pic, pic@3x at screen scale 2; pic, pic@3x, pic@2x at scale 1;
    // and pic@3x, pic, pic@2x at scale 3.
    const int screenScale = static_cast<int>(std::lround(Screen::scale()));
    std::vector<int> order;
    if (screenScale > 1) order.push_back(screenScale);
    order.push_back(1);
    for (int scale : {3, 2})
        if (scale != screenScale) order.push_back(scale);
    for (int scale : order) {
        const QString file = scale == 1 ? parsed.stem + parsed.extension
                                        : QStringLiteral("%1@%2x%3").arg(parsed.stem).arg(scale).arg(parsed.extension);
        if (exists(file)) return {dir + file, double(scale)};
    }
    return {};
}

bool ImageBundle::contains(const QString& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !find(name).path.isEmpty();
}

QStringList ImageBundle::names() const {
    std::lock_guard<std::mutex> lock(mutex_);
    QStringList out;
    for (const QString& file : QDir(root()).entryList(QDir::Files)) out << baseName(file);
    out.removeDuplicates();
    return out;
}

QImage ImageBundle::image(const QString& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The name cache is keyed by the exact string asked for, so "pic" and "pic.png" are separate
    // entries; the second is filled from the path cache without decoding again.
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    const Found found = find(name);
    QImage img;
    // An empty path never counts as a hit.
    if (auto it = byPath_.find(found.path); !found.path.isEmpty() && it != byPath_.end()) {
        img = it->second;
    } else if (found.scale == 0 && !found.path.isEmpty()) {
        img = drawSvg(found.path);
    } else if (!found.path.isEmpty()) {
        img.load(found.path);
        img.setDevicePixelRatio(found.scale);
    }
    // Failures are not cached, so each later request for a missing name searches again, logs again
    // and appends the name to missing_ again.
    if (img.isNull()) {
        BLOG(Error, "no picture named \"" << name.toStdString() << "\" in " << root().toStdString());
        missing_ << name;
        return img;
    }
    byPath_[found.path] = img;
    byName_[name] = img;
    return img;
}

QStringList ImageBundle::takeMissing() {
    std::lock_guard<std::mutex> lock(mutex_);
    QStringList out;
    // Swapping hands the list over and leaves missing_ empty in one step under the lock.
    out.swap(missing_);
    return out;
}

void ImageBundle::setFolder(const QString& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    folder_ = folder;
    // Both caches are emptied because their pictures came from the old root.
    byName_.clear();
    byPath_.clear();
}

QString ImageBundle::folder() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return root();
}

}  // namespace toolkit
