/*
 * Builds the payment page addresses a chat opens. The credentials are percent-encoded into one
 * query and appended with "?" or "&" according to whether the address already has a query. forRow
 * appends them only when onHost finds a configured host with the same scheme, host and port;
 * forNewPayment always appends them.
 */
#include "chat/single/PaymentPageAddress.h"

#include "general/categories/NSStringUtility.h"

#include <QUrl>

namespace {

std::string encoded(const std::string& value) {
    return QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
}

std::string joined(const std::string& address, const std::string& query) {
    return address + (address.find('?') == std::string::npos ? "?" : "&") + query;
}

}  // namespace

std::string PaymentPageAddress::signature(const std::string& userName, const std::string& suffix) {
    return NSStringUtility::getMD5(userName + suffix);
}

bool PaymentPageAddress::onHost(const std::string& address, const std::vector<std::optional<std::string>>& hosts) {
    // Strict parsing: an address that fails to parse or has no host never gets the credentials.
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    for (const auto& host : hosts) {
        // Missing or empty configured hosts are skipped.
        if (!host || host->empty()) continue;
        const QUrl base(QString::fromStdString(*host), QUrl::StrictMode);
        if (base.isValid() && !base.host().isEmpty() && base.scheme().compare(url.scheme(), Qt::CaseInsensitive) == 0 &&
            base.host().compare(url.host(), Qt::CaseInsensitive) == 0 && base.port(-1) == url.port(-1))
            return true;
    }
    return false;
}

std::string PaymentPageAddress::credentialQuery(const std::string& userName, const std::string& sign,
                                                const std::string& peerId, const std::string& remoteKey) {
    return "username=" + encoded(userName) + "&sign=" + encoded(sign) + "&company=velko&user_id=" + encoded(peerId) +
           "&rk=" + encoded(remoteKey);
}

std::string PaymentPageAddress::forRow(const std::string& address, const std::vector<std::optional<std::string>>& hosts,
                                       const std::string& credentials) {
    return onHost(address, hosts) ? joined(address, credentials) : address;
}

std::string PaymentPageAddress::forNewPayment(const std::string& base, const std::string& credentials) {
    return joined(base, credentials);
}
