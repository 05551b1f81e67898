/*
 * Decides whether a stanza's "from" is an acceptable answerer for an IQ we sent to "to", given our
 * own JID. Bare parts compare case-insensitively through sameBare, and resources compare exactly.
 * The server is recognised by an empty "from", by our bare domain, or by our own bare JID.
 */
#include "xmpp/stream/XMPPAnswerSender.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

std::string lower(std::string text) {
    // Each char goes through unsigned char before std::tolower, because a negative char value
    // would be undefined behaviour there.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool sameBare(const XMPPJID& a, const XMPPJID& b) {
    return lower(a.user()) == lower(b.user()) && lower(a.domain()) == lower(b.domain());
}

}  // namespace

bool XMPPAnswerSender::isServer(const std::string& from, const XMPPJID& me) {
    if (from.empty()) return true;
    auto jid = XMPPJID::parse(from);
    if (!jid || !jid->resource().empty() || me.empty()) return false;
    return sameBare(*jid, XMPPJID({}, me.domain())) || (!me.user().empty() && sameBare(*jid, me));
}

bool XMPPAnswerSender::mayAnswer(const std::string& to, const std::string& from, const XMPPJID& me) {
    if (to.empty()) return isServer(from, me);
    auto target = XMPPJID::parse(to);
    // When the target cannot be parsed, only an identical "from" string is accepted.
    if (!target) return to == from;
    const bool toMyAccount = !me.user().empty() && target->resource().empty() && sameBare(*target, me);
    if (toMyAccount && isServer(from, me)) return true;
    auto sender = XMPPJID::parse(from);
    if (!sender || !sameBare(*sender, *target)) return false;
    // A bare JID is answered by the account or by any of its resources.
    return target->resource().empty() || sender->resource() == target->resource();
}
