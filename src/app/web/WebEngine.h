#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QWebEngineProfile;
class QWidget;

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

    // Whether this process may show web pages. The engine (Chromium) will
    // not run for root with its sandbox on, and the program does not switch
    // the sandbox off by itself: the tests, CI and the demonstration do
    // (QTWEBENGINE_DISABLE_SANDBOX=1, or --no-sandbox among
    // QTWEBENGINE_CHROMIUM_FLAGS). For root without that switch no web view
    // or web profile is made; the screens show unavailableText() instead.
    static bool available();
    static bool availableFor(bool root, const QByteArray& disableSandbox, const QByteArray& chromiumFlags);
    // Tests: as if web pages could (or could not) be shown; nothing: as the
    // process is.
    static void setAvailableForTesting(std::optional<bool> available);
    // "root 用户下无法显示网页。" and the label that says it in a web view's place.
    static QString unavailableText();
    static QLabel* makeUnavailableNotice(QWidget* parent);
    // A plain notice of that look: grey centred text on white, shown.
    static QLabel* makeNotice(const QString& text, const QString& objectName, QWidget* parent);

    // Only while available().
    static QWebEngineProfile* profile();
    // The engine's own user agent, before any suffix.
    static QString defaultUserAgent();
    // The process-wide user agent of web views: the default followed by the
    // suffix (which begins with a blank). A later call replaces it.
    static void setUserAgentSuffix(const QString& suffix);
};
