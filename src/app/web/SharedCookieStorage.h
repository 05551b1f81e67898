#pragma once
#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QString>

class QWebEngineCookieStore;

// The shared cookie storage of the web views (the profile's cookie store),
// readable at once: the engine reports its cookies only as they change, so
// this keeps the list it has heard of, and cookies set here are in it
// before the engine has them. Where web pages cannot be shown
// (WebEngine::available()) it is that list alone.
class SharedCookieStorage : public QObject {
    Q_OBJECT
public:
    static SharedCookieStorage& shared();

    QList<QNetworkCookie> cookies() const { return cookies_; }
    // The cookies whose domain is exactly `domain`, in the order stored.
    QList<QNetworkCookie> cookiesForDomain(const QString& domain) const;
    void setCookie(const QNetworkCookie& cookie);
    void deleteCookie(const QNetworkCookie& cookie);
    // Every cookie, whatever its domain.
    void deleteAllCookies();

private:
    SharedCookieStorage();
    void added(const QNetworkCookie& cookie);
    void removed(const QNetworkCookie& cookie);

    QWebEngineCookieStore* store_;
    QList<QNetworkCookie> cookies_;
};
