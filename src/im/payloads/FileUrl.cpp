/*
 * Builds the stored relative address of an uploaded file from the upload reply's URL, and turns a
 * stored address back into an absolute one for fetching.
 */
#include "im/payloads/FileUrl.h"

namespace {

// The value of `key` in a query text, as it stands (still encoded).
std::string queryValue(const std::string& query, const std::string& key) {
    // Walks the '&'-separated pairs, and the first pair whose name equals key wins; pairs without
    // '=' are skipped, and an absent key gives "". For "a=1&name=x.png" with key "name", the
    // result is "x.png". The <= bound lets a final empty segment be examined, and at = end + 1
    // past the end stops the loop.
    size_t at = 0;
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(at, end - at);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == key) return pair.substr(eq + 1);
        at = end + 1;
    }
    return {};
}

}  // namespace

std::string FileUrl::fromUploadReply(const std::string& replyUrl, const std::string& messageId) {
    std::string rest = replyUrl;
    if (const auto scheme = rest.find("://"); scheme != std::string::npos) {
        const auto pathStart = rest.find('/', scheme + 3);
        rest = pathStart == std::string::npos ? std::string() : rest.substr(pathStart);
    }
    if (const auto hash = rest.find('#'); hash != std::string::npos) rest.resize(hash);
    std::string query;
    if (const auto q = rest.find('?'); q != std::string::npos) {
        query = rest.substr(q + 1);
        rest.resize(q);
    }
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    const auto slash = rest.find_last_of('/');
    const std::string last = slash == std::string::npos ? rest : rest.substr(slash + 1);
    return rest + "?file=file/" + last + "&FileName=file/" + last + "&name=" + queryValue(query, "name") +
           "&msgid=" + messageId;
}

std::string FileUrl::absolute(const std::string& fileHost, const std::string& stored) {
    // Any stored text beginning with "http", "https" included, is returned unchanged.
    if (stored.rfind("http", 0) == 0) return stored;
    return fileHost + "/" + stored;
}
