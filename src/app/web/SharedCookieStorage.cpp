/*
 * Keeps a list of cookies in step with the web engine profile's cookie store: the store's add and
 * remove signals update the list, and the setters change both the list and the store. Without the
 * web engine, only the list is kept.
 */
#include "app/web/SharedCookieStorage.h"

#include "app/web/WebEngine.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

SharedCookieStorage& SharedCookieStorage::shared() {
    static SharedCookieStorage* storage = new SharedCookieStorage;  // as long as the profile
    return *storage;
}

SharedCookieStorage::SharedCookieStorage()
    : store_(WebEngine::available() ? WebEngine::profile()->cookieStore() : nullptr) {
    if (!store_) return;  // no web pages: the list alone
    connect(store_, &QWebEngineCookieStore::cookieAdded, this, &SharedCookieStorage::added);
    connect(store_, &QWebEngineCookieStore::cookieRemoved, this, &SharedCookieStorage::removed);
    // Loading makes the store emit cookieAdded for its stored cookies, which fills the list.
    store_->loadAllCookies();
}

QList<QNetworkCookie> SharedCookieStorage::cookiesForDomain(const QString& domain) const {
    QList<QNetworkCookie> found;
    // Matches domains exactly, so ".example.com" and "example.com" count as different here.
    for (const auto& c : cookies_)
        if (c.domain() == domain) found.push_back(c);
    return found;
}

void SharedCookieStorage::added(const QNetworkCookie& cookie) {
    for (auto& c : cookies_) {
        // A cookie with the same name, domain and path replaces the stored one, so a cookie set
        // here and then reported by the store appears only once.
        if (c.hasSameIdentifier(cookie)) {
            c = cookie;
            return;
        }
    }
    cookies_.push_back(cookie);
}

void SharedCookieStorage::removed(const QNetworkCookie& cookie) {
    cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(),
                                  [&](const QNetworkCookie& c) { return c.hasSameIdentifier(cookie); }),
                   cookies_.end());
}

void SharedCookieStorage::setCookie(const QNetworkCookie& cookie) {
    // The list is updated at once; a cookieAdded signal from the store that follows replaces the
    // same entry.
    added(cookie);
    if (store_) store_->setCookie(cookie);
}

void SharedCookieStorage::deleteCookie(const QNetworkCookie& cookie) {
    removed(cookie);
    if (store_) store_->deleteCookie(cookie);
}

void SharedCookieStorage::deleteAllCookies() {
    cookies_.clear();
    if (store_) store_->deleteAllCookies();
}
