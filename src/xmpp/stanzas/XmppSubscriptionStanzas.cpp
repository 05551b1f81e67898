/*
 * Builds roster stanzas: a subscribe presence, a roster-removal iq and a subscribed presence that
 * accepts a request. The two JID-taking builders refuse to address the user's own account and
 * return nullptr for it. The acceptance joins a user name and a host with '@'.
 */
#include "xmpp/stanzas/XmppSubscriptionStanzas.h"

using base::XmlElement;
using base::XmlElementPtr;

namespace {
// The comparison is case-sensitive and ignores the resource, unlike XmppServiceSender.
bool isMine(const XMPPJID& jid, const XMPPJID& me) {
    return jid.user() == me.user() && jid.domain() == me.domain();
}
}  // namespace

XmlElementPtr XmppSubscriptionStanzas::subscribePresenceToUser(const XMPPJID& jid,
                                                               const XMPPJID& me) {
    if (isMine(jid, me)) return nullptr;
    auto presence = XmlElement::create("presence");
    presence->setAttribute("type", "subscribe");
    // Only the bare JID is addressed, so any resource on the argument is dropped.
    presence->setAttribute("to", jid.bare());
    return presence;
}

XmlElementPtr XmppSubscriptionStanzas::removeUser(const XMPPJID& jid, const XMPPJID& me) {
    if (isMine(jid, me)) return nullptr;
    // No id attribute is set on this iq.
    auto iq = XmlElement::create("iq");
    iq->setAttribute("type", "set");
    auto item = iq->addChild("query", "jabber:iq:roster")->addChild("item");
    item->setAttribute("jid", jid.bare());
    item->setAttribute("subscription", "remove");
    return iq;
}

XmlElementPtr XmppSubscriptionStanzas::agreeAddFriendSubscribe(const std::string& userName,
                                                               const std::string& hostName) {
    auto presence = XmlElement::create("presence");
    presence->setAttribute("type", "subscribed");
    // Neither part is checked, so "bob" and "host" give "bob@host", and empty parts still produce
    // "@".
    presence->setAttribute("to", userName + "@" + hostName);
    return presence;
}
