/*
 * Builds, parses and prints Jabber identifiers. parse splits the text at the first '/' and then at
 * the first '@' before it, refusing any empty part. bare and full rebuild the text from the stored
 * parts.
 */
#include "xmpp/stream/XMPPJID.h"

XMPPJID::XMPPJID(std::string user, std::string domain, std::string resource)
    : user_(std::move(user)), domain_(std::move(domain)), resource_(std::move(resource)) {}

std::optional<XMPPJID> XMPPJID::parse(const std::string& text) {
    // The resource is everything after the first '/', so it may itself hold
    // '@' and '/'. The user part ends at the first '@' before that.
    const size_t slash = text.find('/');
    const std::string head = slash == std::string::npos ? text : text.substr(0, slash);
    std::string resource;
    if (slash != std::string::npos) {
        resource = text.substr(slash + 1);
        // A trailing slash, as in "a@b/", is refused rather than read as having no resource.
        if (resource.empty()) return std::nullopt;
    }
    std::string user;
    std::string domain = head;
    const size_t at = head.find('@');
    if (at != std::string::npos) {
        user = head.substr(0, at);
        domain = head.substr(at + 1);
        if (user.empty()) return std::nullopt;
    }
    // "a@" and "/r" fail here; "@b" has already failed at the user check above.
    if (domain.empty()) return std::nullopt;
    return XMPPJID(std::move(user), std::move(domain), std::move(resource));
}

std::string XMPPJID::bare() const {
    if (user_.empty()) return domain_;
    return user_ + "@" + domain_;
}

std::string XMPPJID::full() const {
    if (resource_.empty()) return bare();
    return bare() + "/" + resource_;
}
