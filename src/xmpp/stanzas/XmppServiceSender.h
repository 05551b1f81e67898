#pragma once
#include "xmpp/stream/XMPPJID.h"

#include <optional>
#include <string>

// Who may send the service's own stanzas (the remote key and server time, the
// room list, message receipts, headlines) and the read-state sync between the
// user's devices.
class XmppServiceSender {
public:
    // The service itself: no "from", the user's domain, or the user's own
    // bare JID (any resource). Letter case is ignored.
    static bool isService(const std::optional<std::string>& from, const XMPPJID& me);
    // The user's own bare JID (any resource).
    static bool isOwnAccount(const std::optional<std::string>& from, const XMPPJID& me);
};
