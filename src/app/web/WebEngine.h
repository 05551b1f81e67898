#pragma once
#include <QString>
#include <QStringList>

class QWebEngineProfile;

// The one web profile of the application: every web view (the browser, the
// web login, the advert, the agreement page, the red-packet overlay) shares
// its cookies and its user agent, as a phone's web views share the system's.
// It keeps its lasting cookies and the pages' storage on disk, in the
// user's private data folder (Library/WebEngine, 0700; its cache under
// Caches/WebEngine): a web login's lasting cookies outlive the process, and
// session cookies end with it.
//
// The service's pages call back by navigating to URLs of the application's
// own schemes. Those are registered with the engine before the application
// object exists (registerSchemes, from main()), and a handler on the
// profile refuses to load them, so every such navigation reaches the
// screens' URL filters and never a page.
class WebEngine {
public:
    WebEngine() = delete;

    // "piruniphone", "velkotalk", "velkochat".
    static QStringList callbackSchemes();
    // Before the QApplication is made; later calls do nothing.
    static void registerSchemes();

    static QWebEngineProfile* profile();
    // The engine's own user agent, before any suffix.
    static QString defaultUserAgent();
    // The process-wide user agent of web views: the default followed by the
    // suffix (which begins with a blank). A later call replaces it.
    static void setUserAgentSuffix(const QString& suffix);
};
