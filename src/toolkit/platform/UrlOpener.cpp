/*
 * Opens URLs through the desktop unless the application has registered its own handler for the
 * URL's scheme, and records every URL it accepts. Handlers live in a mutex-guarded map keyed by
 * the lower-cased scheme. A lookup copies the handler out under the lock, so the handler runs
 * after the lock is released. In record-only platform mode, URLs without an own handler are
 * recorded but not passed on.
 */
#include "toolkit/platform/UrlOpener.h"

#include "base/Logger.h"
#include "toolkit/platform/PlatformMode.h"

#include <QDesktopServices>

#include <map>
#include <mutex>

namespace toolkit {

namespace {
// Every URL that passed the validity check, in call order, including those taken by a scheme
// handler or by record-only mode; only clear() empties it.
QList<QUrl>& openedUrls() {
    static QList<QUrl> r;
    return r;
}

struct RegisteredSchemeHandlers {
    std::mutex mutex;
    std::map<QString, UrlOpener::SchemeHandler> byScheme;
};

RegisteredSchemeHandlers& schemeHandlers() {
    static RegisteredSchemeHandlers handlers;
    return handlers;
}

UrlOpener::SchemeHandler handlerFor(const QString& scheme) {
    RegisteredSchemeHandlers& handlers = schemeHandlers();
    std::lock_guard<std::mutex> lock(handlers.mutex);
    // Lower-casing here and in setSchemeHandler makes scheme lookup ignore letter case.
    auto found = handlers.byScheme.find(scheme.toLower());
    return found == handlers.byScheme.end() ? UrlOpener::SchemeHandler() : found->second;
}
}  // namespace

bool UrlOpener::openURL(const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) return false;
    openedUrls().push_back(url);
    // The own handler's answer is returned as it is; the desktop is not tried when the handler
    // returns false.
    if (SchemeHandler own = handlerFor(url.scheme())) return own(url);
    // Record-only mode reports success without opening anything.
    if (PlatformMode::recordOnly()) return true;
    const bool ok = QDesktopServices::openUrl(url);
    if (!ok) BLOG(Warn, "the desktop could not open a URL of scheme " << url.scheme().toStdString());
    return ok;
}

QList<QUrl> UrlOpener::opened() {
    return openedUrls();
}

void UrlOpener::clear() {
    openedUrls().clear();
}

void UrlOpener::setSchemeHandler(const QString& scheme, SchemeHandler handler) {
    RegisteredSchemeHandlers& handlers = schemeHandlers();
    std::lock_guard<std::mutex> lock(handlers.mutex);
    // An empty std::function erases the entry instead of being stored, so hasSchemeHandler reports
    // false for that scheme afterwards.
    if (handler) {
        handlers.byScheme[scheme.toLower()] = std::move(handler);
    } else {
        handlers.byScheme.erase(scheme.toLower());
    }
}

bool UrlOpener::hasSchemeHandler(const QString& scheme) {
    return static_cast<bool>(handlerFor(scheme));
}

}  // namespace toolkit
