#include "toolkit/platform/UrlOpener.h"

#include "base/Logger.h"
#include "toolkit/platform/PlatformMode.h"

#include <QDesktopServices>

namespace toolkit {

namespace {
QList<QUrl>& record() {
    static QList<QUrl> r;
    return r;
}
}  // namespace

bool UrlOpener::openURL(const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) return false;
    record().push_back(url);
    if (PlatformMode::recordOnly()) return true;
    const bool ok = QDesktopServices::openUrl(url);
    if (!ok) BLOG(Warn, "the desktop could not open a URL of scheme " << url.scheme().toStdString());
    return ok;
}

QList<QUrl> UrlOpener::opened() {
    return record();
}

void UrlOpener::clear() {
    record().clear();
}

}  // namespace toolkit
