/*
 * Builds service URLs with the user and key appended as query parameters, and tests whether a URL
 * lies under a root by comparing scheme, host, port and path prefix through Qt's URL parser.
 */
#include "input/services/ServiceUrl.h"

#include "im/service/ImHttp.h"

#include <QString>
#include <QUrl>

std::string ServiceUrl::withCredentials(const std::string& url, const std::optional<std::string>& user,
                                        const std::optional<std::string>& key)
{
    // A missing user or key becomes an empty value; both parameters are always appended.
    const char join = url.find('?') == std::string::npos ? '?' : '&';
    return url + join + ImHttp::query({{"u", user.value_or("")}, {"k", key.value_or("")}});
}

bool ServiceUrl::isOnRoot(const std::string& url, const std::string& root)
{
    if (root.empty()) return false;
    // Normalizing the path segments compares "/root/../other" as "/other".
    const QUrl target = QUrl(QString::fromStdString(url)).adjusted(QUrl::NormalizePathSegments);
    const QUrl base(QString::fromStdString(root));
    if (!target.isValid() || !base.isValid() || target.host().isEmpty()) return false;
    if (target.scheme().compare(base.scheme(), Qt::CaseInsensitive) != 0 ||
        target.host().compare(base.host(), Qt::CaseInsensitive) != 0 ||
        target.port(target.scheme() == "https" ? 443 : 80) != base.port(base.scheme() == "https" ? 443 : 80)) {
        return false;
    }
    QString rootPath = base.path();
    while (rootPath.endsWith('/')) rootPath.chop(1);
    const QString path = target.path();
    // The root "/files" matches "/files" and "/files/x" but not "/filesx". A root with no path
    // matches every path on that host.
    return rootPath.isEmpty() || path == rootPath || path.startsWith(rootPath + "/");
}
