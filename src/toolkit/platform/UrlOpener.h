#pragma once
#include <QList>
#include <QUrl>

namespace toolkit {

// Opens a URL outside the application (the desktop's browser or the handler
// of its scheme) and records it.
class UrlOpener {
public:
    static bool openURL(const QUrl& url);
    static QList<QUrl> opened();
    static void clear();
};

}  // namespace toolkit
