#pragma once
#include "xmpp/stream/XMPPJID.h"

#include <string>

// Who may answer an IQ of ours. User and domain compare without regard to
// letter case, resources exactly; "" stands for a missing "from" or "to".
class XMPPAnswerSender {
public:
    // The server itself, for the user `me`: no "from", the user's domain or
    // the user's bare JID.
    static bool isServer(const std::string& from, const XMPPJID& me);
    // The sender of an answer to a request sent to `to`: for a request to
    // the server (no "to") the server; for a request to a bare JID that JID
    // or any of its resources (the user's own bare JID is also answered by
    // the server); for a full JID exactly that JID.
    static bool mayAnswer(const std::string& to, const std::string& from, const XMPPJID& me);
};
