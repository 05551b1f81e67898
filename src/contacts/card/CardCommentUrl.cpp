/*
 * Builds a comment-page address by appending query items to a stored URL, and reads that URL out
 * of a user's JSON. build rejects addresses that are not http(s) or have no host. It compares the
 * page's origin with the service roots, and adds the user name and key only when they match.
 */
#include "contacts/card/CardCommentUrl.h"

#include "im/payloads/PayloadJson.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == "https" ? 443 : 80) == b.port(b.scheme() == "https" ? 443 : 80);
}

QString encoded(const std::string& value) {
    // Reserved characters are percent-encoded, so "a&b" becomes "a%26b" and a value can never add
    // query items of its own.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(value)));
}

}  // namespace

std::optional<std::string> CardCommentUrl::build(const std::string& commentUrl, const std::string& userName,
                                                 const std::string& remoteKey, const std::string& viewedUserId,
                                                 const std::vector<std::string>& serviceRoots) {
    const QUrl url(QString::fromStdString(commentUrl), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "http" && url.scheme() != "https"))
        return std::nullopt;
    bool own = false;
    for (const auto& root : serviceRoots) {
        const QUrl service(QString::fromStdString(root));
        // Invalid or host-less roots are skipped; any single matching root is enough.
        if (service.isValid() && !service.host().isEmpty() && sameOrigin(url, service)) own = true;
    }
    QString query = url.query(QUrl::FullyEncoded);
    if (!query.isEmpty()) query += '&';
    if (own) query += "u=" + encoded(userName) + "&k=" + encoded(remoteKey) + "&";
    query += "t=" + encoded(viewedUserId);
    QUrl page(url);
    page.setQuery(query, QUrl::StrictMode);
    return page.toString(QUrl::FullyEncoded).toStdString();
}

std::string CardCommentUrl::commentUrlOf(const std::string& userInfo) {
    return PayloadJson::text(PayloadJson::parseObject(userInfo), "commenturl");
}
