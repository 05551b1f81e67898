/*
 * Splits a URL's fully encoded text once in the constructor; hasScheme, restLowerCased and query
 * work on the stored strings.
 */
#include "app/web/CallbackUrl.h"

#include <algorithm>
#include <cctype>

CallbackUrl::CallbackUrl(const QUrl& url) : text_(url.toString(QUrl::FullyEncoded).toStdString()) {
    const auto first = text_.find(':');
    if (first != std::string::npos) {
        const auto second = text_.find(':', first + 1);
        rest_ = text_.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    }
}

bool CallbackUrl::hasScheme(const char* scheme) const {
    const std::string prefix = std::string(scheme) + "://";
    return text_.rfind(prefix, 0) == 0 && text_.find(':') != std::string::npos;
}

std::string CallbackUrl::restLowerCased() const {
    std::string lower = rest_;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

std::string CallbackUrl::query() const {
    const auto q = text_.find('?');
    if (q == std::string::npos) return {};
    const auto hash = text_.find('#', q);
    return text_.substr(q + 1, hash == std::string::npos ? std::string::npos : hash - q - 1);
}
