/*
 * Sets up the single web profile that every page shares, and decides whether web pages can be
 * shown at all. registerSchemes must run before the application object exists. profile() is built
 * once, on first use, and records the engine's own user agent; setUserAgentSuffix always builds on
 * that recorded value. Screens call available() before they make anything that needs the profile,
 * and use makeNotice or makeUnavailableNotice in its place when it returns false.
 */
#include "app/web/WebEngine.h"

#include "base/AppHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <unistd.h>

namespace {

// Refuses every request of the callback schemes: the URL filters act on the
// navigation, nothing is ever loaded from them.
class RefusingSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    // Every job fails at once, so no request of these schemes ever loads anything.
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

// Stops registerSchemes from registering the schemes a second time.
bool& registered() {
    static bool done = false;
    return done;
}

// A folder only the user may enter (0700), made when missing.
QString privateFolder(const std::string& path) {
    const QString folder = QString::fromStdString(path);
    QDir().mkpath(folder);
    // The owner-only permissions are set even when the folder already existed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QString& defaultAgent() {
    static QString agent;
    return agent;
}

std::optional<bool>& availableOverride() {
    static std::optional<bool> forced;
    return forced;
}

}  // namespace

// The same list is used both to register the schemes and to install the refusing handler.
QStringList WebEngine::callbackSchemes() { return {"piruniphone", "velkotalk", "velkochat"}; }

void WebEngine::registerSchemes() {
    // Qt accepts custom scheme registration only before the application object is created, so a
    // later call does nothing.
    if (registered() || QCoreApplication::instance()) return;
    registered() = true;
    for (const QString& name : callbackSchemes()) {
        QWebEngineUrlScheme scheme(name.toLatin1());
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
}

bool WebEngine::availableFor(bool root, const QByteArray& disableSandbox, const QByteArray& chromiumFlags) {
    if (!root) return true;
    const QByteArray set = disableSandbox.trimmed();
    // Non-root processes always pass. For root, only an opt-out counts. A value such as " 0 "
    // trims to "0" and does not count. Flags like "--foo --no-sandbox" pass, but only because the
    // flags are split on single blanks.
    return (!set.isEmpty() && set != "0") || chromiumFlags.split(' ').contains("--no-sandbox");
}

bool WebEngine::available() {
    // A test override, when one is set, wins over the process's real state.
    if (availableOverride()) return *availableOverride();
    return availableFor(::geteuid() == 0, qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
}

void WebEngine::setAvailableForTesting(std::optional<bool> available) { availableOverride() = available; }

QString WebEngine::unavailableText() { return QString::fromUtf8("root 用户下无法显示网页。"); }

QLabel* WebEngine::makeUnavailableNotice(QWidget* parent) {
    return makeNotice(unavailableText(), QStringLiteral("webPagesUnavailable"), parent);
}

QLabel* WebEngine::makeNotice(const QString& text, const QString& objectName, QWidget* parent) {
    auto* notice = new QLabel(text, parent);
    notice->setObjectName(objectName);
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    // Without auto-fill, the white Window colour would not be painted behind the text.
    notice->setAutoFillBackground(true);
    QPalette colours = notice->palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, QColor(0x66, 0x66, 0x66));
    notice->setPalette(colours);
    notice->show();
    return notice;
}

QWebEngineProfile* WebEngine::profile() {
    // The lambda runs only once, on the first call. Later calls return the same profile, which is
    // parented to the application object.
    static QWebEngineProfile* profile = [] {
        // A profile on disk, private to the user, so the web login's lasting
        // cookies (and the pages' own storage) outlive the process.
        auto* p = new QWebEngineProfile(QStringLiteral("zarvo"), QCoreApplication::instance());
        p->setPersistentStoragePath(privateFolder(base::AppHome::library() + "/WebEngine"));
        p->setCachePath(privateFolder(base::AppHome::caches() + "/WebEngine"));
        p->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        // This is captured before any suffix is applied, so suffixes replace each other and never
        // pile up.
        defaultAgent() = p->httpUserAgent();
        for (const QString& name : callbackSchemes()) {
            // A scheme that registerSchemes never registered comes back with an empty name, so no
            // handler is installed for it.
            if (QWebEngineUrlScheme::schemeByName(name.toLatin1()).name().isEmpty()) continue;
            p->installUrlSchemeHandler(name.toLatin1(), new RefusingSchemeHandler(p));
        }
        return p;
    }();
    return profile;
}

QString WebEngine::defaultUserAgent() {
    // This makes sure the profile exists, so defaultAgent has been filled in.
    profile();
    return defaultAgent();
}

// The agent is the default plus the suffix. For example, the default followed by "
// velkochat-ios-client".
void WebEngine::setUserAgentSuffix(const QString& suffix) { profile()->setHttpUserAgent(defaultUserAgent() + suffix); }
