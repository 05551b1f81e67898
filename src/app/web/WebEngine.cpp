#include "app/web/WebEngine.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

// Refuses every request of the callback schemes: the URL filters act on the
// navigation, nothing is ever loaded from them.
class RefusingSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

bool& registered() {
    static bool done = false;
    return done;
}

QString& defaultAgent() {
    static QString agent;
    return agent;
}

}  // namespace

QStringList WebEngine::callbackSchemes() { return {"piruniphone", "velkotalk", "velkochat"}; }

void WebEngine::registerSchemes() {
    if (registered() || QCoreApplication::instance()) return;
    registered() = true;
    for (const QString& name : callbackSchemes()) {
        QWebEngineUrlScheme scheme(name.toLatin1());
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
}

QWebEngineProfile* WebEngine::profile() {
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(QCoreApplication::instance());  // off the record
        defaultAgent() = p->httpUserAgent();
        for (const QString& name : callbackSchemes()) {
            if (QWebEngineUrlScheme::schemeByName(name.toLatin1()).name().isEmpty()) continue;
            p->installUrlSchemeHandler(name.toLatin1(), new RefusingSchemeHandler(p));
        }
        return p;
    }();
    return profile;
}

QString WebEngine::defaultUserAgent() {
    profile();
    return defaultAgent();
}

void WebEngine::setUserAgentSuffix(const QString& suffix) { profile()->setHttpUserAgent(defaultUserAgent() + suffix); }
