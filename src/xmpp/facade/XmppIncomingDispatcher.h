#pragma once
#include "xmpp/engine/XmppStackMessageDelegate.h"
#include "xmpp/facade/XmppUserPresence.h"
#include "xmpp/stream/XMPPJID.h"

#include "base/Clock.h"
#include "base/DispatchQueue.h"
#include "base/XmlElement.h"

#include <functional>
#include <optional>
#include <string>

// Sorts every incoming message by its type and every incoming presence by its
// namespace, and turns each into one report to the engine's delegate. Runs on
// the engine's queue, one stanza at a time.
//
// The service's own stanzas (the remote key and server time, the room list,
// message receipts, headlines) are honoured only from the service: no
// "from", the user's domain or the user's own bare JID. Read marks other than
// a peer's (read type "1") are honoured only from the user's own bare JID.
class XmppIncomingDispatcher {
public:
    struct Context {
        XmppStackMessageDelegate* delegate = nullptr;  // none: nothing is reported
        XMPPJID myJID;        // the session's full JID
        std::string domain;   // the stack's domain (the JID's domain when empty)
        // The room registry's filters: true when the stanza belonged to a
        // room. Without a message filter every group message is reported;
        // without a presence filter no presence is taken for a room's.
        std::function<bool(const base::XmlElementPtr&)> filterUserMessage;
        std::function<bool(const base::XmlElementPtr&)> filterUserPresence;
        // Makes sure a peer helper exists for a user name (the engine's
        // chat-user table); used before the older one-to-one report.
        std::function<void(const std::string&)> ensureChatUser;
        // Hands a stanza to the stream without a receipt.
        std::function<void(const base::XmlElementPtr&)> send;
        // The delivery time of a stanza (seconds since 1970), or nullopt;
        // the delayed-delivery rule of the XML layer when not set.
        std::function<std::optional<double>(const base::XmlElement&)> delayedDeliveryDate;
        XmppUserPresence* presenceTable = nullptr;  // the shared table when null
        base::ClockPtr clock;                       // the process clock when null
        base::QueuePtr mainQueue;                   // the main queue when null
    };

    static void didReceiveMessage(const base::XmlElementPtr& message, const Context& context);
    static void didReceivePresence(const base::XmlElementPtr& presence, const Context& context);

    // Name of the notification for the service's receipt of a sent message.
    static const char* const kXmppStreamDidSendMessage;
};
