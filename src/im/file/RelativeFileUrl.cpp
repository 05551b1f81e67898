/*
 * Derives the relative file forms from server addresses by plain string scanning, without a URL
 * parser. pathOf cuts the query, the fragment and the scheme with its host. queryValue splits the
 * query on "&" and decodes each pair. shortForm and messageForm are composed from those two
 * helpers.
 */
#include "im/file/RelativeFileUrl.h"

#include "base/HttpClient.h"

namespace {

// The last component of a path, a trailing "/" left aside.
std::string lastComponentOf(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string RelativeFileUrl::pathOf(const std::string& address) {
    std::string rest = address.substr(0, address.find_first_of("?#"));
    const size_t scheme = rest.find("://");
    if (scheme != std::string::npos) {
        const size_t slash = rest.find('/', scheme + 3);
        return slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    return rest;
}

std::optional<std::string> RelativeFileUrl::queryValue(const std::string& address, const std::string& name) {
    const size_t question = address.find('?');
    if (question == std::string::npos) return std::nullopt;
    // Without a "#", the subtraction wraps to a huge length, which substr clamps to the rest of
    // the text.
    const std::string query = address.substr(question + 1, address.find('#', question) - question - 1);
    size_t start = 0;
    // The "<=" lets a trailing empty piece be examined; start then passes the size and the loop
    // ends.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string piece = query.substr(start, end - start);
        const size_t eq = piece.find('=');
        if (eq != std::string::npos && base::HttpClient::percentDecode(piece.substr(0, eq)) == name) {
            return base::HttpClient::percentDecode(piece.substr(eq + 1));
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> RelativeFileUrl::shortForm(const std::string& address) {
    const std::string path = pathOf(address);
    const size_t slash = path.find('/');
    if (slash == std::string::npos || slash + 1 >= path.size()) return std::nullopt;
    const std::string last = lastComponentOf(path);
    return path.substr(1) + "?file=file/" + last + "&FileName=file/" + last;
}

std::optional<std::string> RelativeFileUrl::messageForm(const std::string& address, const std::string& msgId) {
    auto relative = shortForm(address);
    if (!relative) return std::nullopt;
    const std::string name = queryValue(address, "name").value_or(lastComponentOf(pathOf(address)));
    return *relative + "&name=" + base::HttpClient::percentEncode(name) + "&msgid=" +
           base::HttpClient::percentEncode(msgId);
}

std::string RelativeFileUrl::absolute(const std::string& fileRoot, const std::string& relative) {
    // Nothing is normalised: a fileRoot ending in "/" yields a doubled slash.
    return fileRoot + "/" + relative;
}
