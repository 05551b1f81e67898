#pragma once
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace toolkit {

// Opens a URL outside the application (the desktop's browser or the handler
// of its scheme) and records it. A scheme the application handles itself
// (its own URL scheme) goes to the handler set for it instead of the desktop.
class UrlOpener {
public:
    using SchemeHandler = std::function<bool(const QUrl&)>;

    static bool openURL(const QUrl& url);
    static QList<QUrl> opened();
    static void clear();

    // The application's own handler of `scheme` (letter case does not
    // matter); an empty handler removes it.
    static void setSchemeHandler(const QString& scheme, SchemeHandler handler);
    static bool hasSchemeHandler(const QString& scheme);
};

}  // namespace toolkit
