#pragma once
#include "xmpp/stream/XMPPJID.h"

#include "base/XmlElement.h"

#include <string>

// The standard roster subscriptions. The user-name forms address the user
// at the stack's host name.
class XmppSubscriptionStanzas {
public:
    // nullptr when the JID is mine (user and domain compared).
    static base::XmlElementPtr subscribePresenceToUser(const XMPPJID& jid, const XMPPJID& me);
    static base::XmlElementPtr removeUser(const XMPPJID& jid, const XMPPJID& me);
    static base::XmlElementPtr agreeAddFriendSubscribe(const std::string& userName,
                                                       const std::string& hostName);
};
