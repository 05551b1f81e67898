#include "toolkit/drawing/ImageBundle.h"

#include "base/Logger.h"
#include "toolkit/core/GuiThread.h"
#include "toolkit/core/Screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

namespace toolkit {

namespace {
const QString kRoot = QStringLiteral(":/artwork/");
}

ImageBundle& ImageBundle::shared() {
    static ImageBundle bundle;
    return bundle;
}

QString ImageBundle::baseName(const QString& name) {
    QString base = QFileInfo(name).fileName();
    for (const char* ext : {".png", ".jpg", ".gif", ".svg"})
        if (base.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) base.chop(4);
    for (const char* scale : {"@2x", "@3x"})
        if (base.endsWith(QLatin1String(scale))) base.chop(3);
    return base;
}

QString ImageBundle::pathFor(const QString& base) const {
    for (const char* ext : {".svg", ".png"}) {
        const QString path = kRoot + base + QLatin1String(ext);
        if (QFile::exists(path)) return path;
    }
    return {};
}

bool ImageBundle::contains(const QString& name) const {
    return !pathFor(baseName(name)).isEmpty();
}

QStringList ImageBundle::names() const {
    QStringList out;
    for (const QString& file : QDir(kRoot).entryList(QDir::Files)) out << baseName(file);
    out.removeDuplicates();
    return out;
}

QImage ImageBundle::image(const QString& name) {
    TK_REQUIRE_GUI_THREAD();
    const QString base = baseName(name);
    auto it = cache_.find(base);
    if (it != cache_.end()) return it->second;
    const QString path = pathFor(base);
    QImage img;
    if (path.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer svg(path);
        const double scale = Screen::scale();
        const QSize points = svg.defaultSize();
        img = QImage(points * scale, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        svg.render(&p);
        p.end();
        img.setDevicePixelRatio(scale);
    } else if (!path.isEmpty()) {
        img.load(path);
        img.setDevicePixelRatio(Screen::scale());
    }
    if (img.isNull()) {
        BLOG(Error, "no picture named \"" << name.toStdString() << "\" in the artwork");
        missing_ << name;
        return img;
    }
    cache_[base] = img;
    return img;
}

QStringList ImageBundle::takeMissing() {
    QStringList out;
    out.swap(missing_);
    return out;
}

}  // namespace toolkit
