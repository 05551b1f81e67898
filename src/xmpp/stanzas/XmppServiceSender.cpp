/*
 * Classifies a stanza's from attribute against the signed-in JID. User and domain are compared
 * after ASCII lowercasing, and resources are never compared.
 */
#include "xmpp/stanzas/XmppServiceSender.h"

#include <algorithm>
#include <cctype>

namespace {

// Works byte by byte on unsigned char, so bytes outside ASCII pass through unchanged in the
// default C locale.
std::string asciiLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// An empty user on `a` never matches, so a bare domain never counts as an account.
bool sameAccount(const XMPPJID& a, const XMPPJID& b) {
    return !a.user().empty() && asciiLower(a.user()) == asciiLower(b.user()) &&
           asciiLower(a.domain()) == asciiLower(b.domain());
}

}  // namespace

bool XmppServiceSender::isService(const std::optional<std::string>& from, const XMPPJID& me) {
    if (!from) return true;
    auto jid = XMPPJID::parse(*from);
    // An unparsable sender, or my own JID without a domain, is never the service.
    if (!jid || me.domain().empty()) return false;
    // A domain-only sender matches by domain alone, for example "Example.COM" against
    // "example.com".
    if (jid->user().empty()) return asciiLower(jid->domain()) == asciiLower(me.domain());
    return sameAccount(*jid, me);
}

bool XmppServiceSender::isOwnAccount(const std::optional<std::string>& from, const XMPPJID& me) {
    if (!from) return false;
    auto jid = XMPPJID::parse(*from);
    return jid && sameAccount(*jid, me);
}
