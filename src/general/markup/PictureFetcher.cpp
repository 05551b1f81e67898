/*
 * Decides whether a picture address lies on the service's file server, builds the request address
 * (adding the user's name and key only there) and runs the download on the request queues. An
 * error reply, a status other than 200, or a body that is not a picture is dropped with a debug
 * log. A good reply is stored in the resource cache, and a refresh notice is posted on the main
 * queue.
 */
#include "general/markup/PictureFetcher.h"

#include "base/HttpClient.h"
#include "base/Logger.h"
#include "base/NotificationCenter.h"
#include "general/controls/HttpRequestMonitor.h"
#include "general/markup/MarkupServices.h"
#include "im/service/PictureDownloadLimit.h"

#include <QImage>
#include <QUrl>

#include <cctype>

namespace {

constexpr double kFetchTimeout = 60;

// Both the picture address and the file root must pass this: a valid URL, http or https in any
// case, and a non-empty host.
bool fetchable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

}  // namespace

bool PictureFetcher::isOnFileRoot(const QString& address, const QString& root)
{
    if (root.isEmpty()) {
        return false;
    }
    const QUrl a(address, QUrl::StrictMode);
    const QUrl r(root, QUrl::StrictMode);
    if (!fetchable(a) || !fetchable(r) || !a.userInfo().isEmpty()) {
        return false;
    }
    if (a.scheme().compare(r.scheme(), Qt::CaseInsensitive) != 0 ||
        a.host().compare(r.host(), Qt::CaseInsensitive) != 0) {
        return false;
    }
    const int defaultPort = a.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    if (a.port(defaultPort) != r.port(defaultPort)) {
        return false;
    }
    QString rootPath = r.path();
    if (!rootPath.endsWith(QLatin1Char('/'))) {
        rootPath += QLatin1Char('/');
    }
    return a.path().startsWith(rootPath);
}

std::string PictureFetcher::requestAddress(const QString& address, bool onFileRoot, const std::string& user,
                                           const std::string& key)
{
    QString text = address;
    if (onFileRoot) {
        text += QStringLiteral("&u=%1&k=%2").arg(QString::fromStdString(user), QString::fromStdString(key));
    }
    // Escape what a URL may not hold; keep its structure and existing escapes.
    static const std::string kept = "!#$%&'()*+,/:;=?@[]~-._";
    std::string out;
    // Each UTF-8 byte is judged alone, and '%' is among the kept marks, so existing escapes
    // survive; a space becomes %20, and é (C3 A9) becomes %C3%A9.
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) && byte < 0x80) {
            out += c;
        } else if (byte < 0x80 && kept.find(c) != std::string::npos) {
            out += c;
        } else {
            static const char* digits = "0123456789ABCDEF";
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        }
    }
    return out;
}

void PictureFetcher::fetch(const QString& address, bool onFileRoot)
{
    std::string user;
    std::string key;
    if (onFileRoot) {
        auto session = MarkupServices::session();
        user = session->getLastUserName().value_or(std::string());
        key = session->myRemotelogginKey();
    }
    const std::string request = requestAddress(address, onFileRoot, user, key);
    if (!fetchable(QUrl(QString::fromStdString(request)))) {
        BLOG(Debug, "an inline picture with no http address is not fetched");
        return;
    }
    // The key is the address as written, not the escaped request that carries the user and key.
    const std::string cacheKey = address.toStdString();
    auto resources = MarkupServices::resources();
    base::HttpRequest get;
    get.url = request;
    get.timeout = kFetchTimeout;
    // A host the sender chose gets no more than a picture's worth.
    if (!onFileRoot) get.maxBodyBytes = PictureDownloadLimit::bytes();
    // The closure copies the request, key and cache because it may run after fetch returns and on
    // another thread.
    HttpRequestMonitor::sharedInstance().runblock([get, cacheKey, resources] {
        const base::HttpResponse reply = base::HttpClient::shared().send(get);
        if (!reply.error.empty() || reply.status != 200) {
            BLOG(Debug, "inline picture fetch failed, status " << reply.status);
            return;
        }
        // The body is decoded only to prove it is a picture; the raw bytes are what gets stored.
        const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(reply.body.data()),
                                                static_cast<int>(reply.body.size()));
        if (picture.isNull()) {
            BLOG(Debug, "inline picture fetch brought no picture");
            return;
        }
        resources->saveResourceWithFileName(cacheKey, reply.body);
        base::NotificationCenter::defaultCenter().postOnMain(PictureFetcher::kRefreshTableView);
    });
}
