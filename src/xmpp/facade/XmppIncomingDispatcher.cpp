/*
 * Turns incoming message and presence stanzas into calls on the Context's delegate. For a message,
 * it reads the common attributes once and picks a timestamp: the stanza's delivery date, or else
 * the clock's current time. It then walks the lowercased type through a chain where the first
 * match reports and returns. For a presence, it tests the service namespaces first and lets the
 * room filter claim the stanza. Otherwise it updates the presence table on the main queue and
 * handles subscribe and show changes. Every Context hook is optional and either falls back to a
 * shared default or is skipped.
 */
#include "xmpp/facade/XmppIncomingDispatcher.h"

#include "xmpp/stanzas/XmppServiceSender.h"
#include "xmpp/stanzas/XmppStanzaValues.h"
#include "xmpp/stream/XMPPLogRedactor.h"

#include "base/Logger.h"
#include "base/XmlDelayTime.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

// Observers must register under this exact string, which is the constant's own name.
const char* const XmppIncomingDispatcher::kXmppStreamDidSendMessage = "kXmppStreamDidSendMessage";

namespace {

using Text = std::optional<std::string>;
using base::XmlElementPtr;

// A null body gives nullopt, so a message without a body still reaches its branch, with every body
// field empty.
Text bodyAttribute(const XmlElementPtr& body, const std::string& name) {
    return body ? body->attribute(name) : std::nullopt;
}

// Keeps no body (nullopt) apart from an empty body (empty string).
Text bodyText(const XmlElementPtr& body) {
    return body ? Text(body->stringValue()) : std::nullopt;
}

// Drops the resource, so "u@h/r" becomes "u@h". Returns nullopt when the text is missing or does
// not parse.
Text bareOf(const Text& jidText) {
    if (!jidText) return std::nullopt;
    auto jid = XMPPJID::parse(*jidText);
    return jid ? Text(jid->bare()) : std::nullopt;
}

// An injected queue wins; otherwise the process main queue is used.
base::QueuePtr mainQueueOf(const XmppIncomingDispatcher::Context& c) {
    return c.mainQueue ? c.mainQueue : base::QueuePtr(base::MainQueue::shared());
}

// The own-address checks need a domain. When myJID has none and the stack has one, the JID is
// rebuilt with it: user "u", resource "r" and domain "h" give "u@h/r". An empty stack domain, or a
// JID that already has a domain, keeps myJID as is.
XMPPJID me(const XmppIncomingDispatcher::Context& c) {
    if (c.domain.empty() || !c.myJID.domain().empty()) return c.myJID;
    return XMPPJID(c.myJID.user(), c.domain, c.myJID.resource());
}

}  // namespace

void XmppIncomingDispatcher::didReceiveMessage(const XmlElementPtr& message, const Context& c) {
    if (!message) return;
    const Text from = message->attribute("from");
    const Text typeAttr = message->attribute("type");
    // A missing type becomes "", which matches no named branch, so such a message is reported only
    // through a conference child.
    const std::string type = XmppStanzaValues::lowercase(typeAttr.value_or(""));
    const Text chatId = message->attribute("chatid");
    // Lowercased, so "True" and "TRUE" both mark a carbon copy.
    const bool carbon =
        XmppStanzaValues::lowercase(message->attributeValue("carbon_message")) == "true";
    const bool conference = message->child("x", "jabber:x:conference") != nullptr;
    const base::ClockPtr clock = c.clock ? c.clock : base::Clock::shared();
    std::optional<double> delayed;
    // When set, the Context hook replaces the XML layer's delay rule. stamp is then that delivery
    // time, or the clock's now for a live message, in seconds since 1970.
    delayed = c.delayedDeliveryDate ? c.delayedDeliveryDate(*message)
                                    : base::XmlDelayTime::delayedDeliveryDate(*message);
    const double stamp = delayed ? *delayed : clock->now();
    BLOG(Debug, "didReceiveMessage " << message->toString());

    const XmlElementPtr body = message->child("body");
    const auto sender = from ? XMPPJID::parse(*from) : std::nullopt;
    // Evaluated only in the branches that call it. It gives the body's id when there is one, and
    // otherwise stamp formatted by dateDescription, so each report gets some id.
    const auto idOrStamp = [&]() -> Text {
        if (auto id = bodyAttribute(body, "id")) return id;
        return XmppStanzaValues::dateDescription(stamp);
    };
    XmppStackMessageDelegate* d = c.delegate;
    // Built once, so every own-account and service check below compares against the same address.
    const XMPPJID self = me(c);

    if (type == "chat") {
        if (!sender || !d) return;
        // A delegate that does not answer to the domain variant gets the older call, after
        // ensureChatUser has made the peer helper. That call carries no body element, carbon flag,
        // stamp or chatId.
        if (!d->answersMessageReceivedDomain()) {
            if (c.ensureChatUser) c.ensureChatUser(sender->user());
            d->onMessageReceivedWithDomain(
                sender->user(), sender->domain(),
                XmppStanzaValues::intValue(bodyAttribute(body, "msgType")),
                XmppStanzaValues::intValue(bodyAttribute(body, "platformType")), bodyText(body),
                idOrStamp(), bodyAttribute(body, "extendInfo"));
            return;
        }
        // The direction argument is 2 for a carbon copy and 1 otherwise. auto_reply is read from
        // the message element, not from the body.
        d->onMessageReceivedDomain(sender->user(), sender->domain(),
                                   XmppStanzaValues::intValue(bodyAttribute(body, "msgType")),
                                   XmppStanzaValues::intValue(bodyAttribute(body, "platformType")),
                                   bodyText(body), body, idOrStamp(), carbon ? 2 : 1, stamp,
                                   bodyAttribute(body, "extendInfo"),
                                   message->attribute("auto_reply"), chatId);
        return;
    }
    if (type == "sharelocation") {
        if (!sender || !d) return;
        d->onShareLocationMessageReceived(
            sender->user(), sender->domain(), bodyAttribute(body, "shareId"),
            XmppStanzaValues::intValue(bodyAttribute(body, "msgType")),
            XmppStanzaValues::intValue(bodyAttribute(body, "platformType")), bodyText(body), stamp,
            bodyAttribute(body, "extendInfo"));
        return;
    }
    if (type == "readmark") {
        const Text readType = message->attribute("read_type");
        // A peer's read mark (type 1) names the peer's conversation and goes
        // on with its sender; every other kind is the user's own devices
        // syncing and must come from the user's own account.
        if (readType.value_or("") != "1" && !XmppServiceSender::isOwnAccount(from, self)) {
            BLOG(Warn, "read mark of type " << readType.value_or("") << " from "
                                            << from.value_or("") << " dropped");
            return;
        }
        // Arrives here with any read type from the own account, or with type "1" from anyone; with
        // no delegate it is dropped silently.
        if (d) {
            d->onReadStateReceived(readType, bodyAttribute(body, "extendInfo"), bodyText(body),
                                   bareOf(from));
        }
        return;
    }
    if (type == "headline") {
        // The sender is checked before the delegate, so a headline from elsewhere is logged even
        // when nobody listens.
        if (!XmppServiceSender::isService(from, self)) {
            BLOG(Warn, "headline from " << from.value_or("") << " dropped");
            return;
        }
        if (d) d->onSystemMsgReceived(bodyText(body), idOrStamp(), stamp);
        return;
    }
    // A conference child sends every type not matched above to the rooms.
    if (type == "groupchat" || conference) {
        // The checks run in order: a parsed sender, then the error type (dropped silently), then
        // the room filter. The filter returns true to let the stanza through and runs even when
        // there is no delegate.
        if (!sender) return;
        if (type == "error") return;
        if (c.filterUserMessage && !c.filterUserMessage(message)) return;
        if (!d) return;
        d->onGroupMessageReceived(sender->user(), sender->domain(), sender->resource(),
                                  XmppStanzaValues::intValue(bodyAttribute(body, "msgType")),
                                  XmppStanzaValues::intValue(bodyAttribute(body, "platformType")),
                                  bodyText(body), body, idOrStamp(), stamp,
                                  bodyAttribute(body, "extendInfo"),
                                  bodyAttribute(body, "replyMsgId"),
                                  bodyAttribute(body, "replyUser"), chatId);
        return;
    }
    if (type == "typing") {
        if (!sender || !d) return;
        // Skips any sender whose resource equals this session's resource, whatever its user, so an
        // echo of this session's own typing is not reported.
        if (sender->resource() == self.resource()) return;
        d->onTypingReceived(sender->bare());
        return;
    }
    if (type == "note") {
        if (!sender || !d) return;
        // The note and end reports carry the peer's bare JID and stamp.
        d->onPirunNoteReceived(bodyText(body), sender->bare(), stamp);
        return;
    }
    if (type == "end") {
        if (!sender || !d) return;
        d->onPirunEndReceivedFrom(sender->bare(), stamp);
        return;
    }
    if (type == "revoke") {
        if (!sender || !d) return;
        // A room relays a member's revoke from the member's occupant address:
        // the nick says who revoked.
        const bool room = sender->domain().rfind("conference.", 0) == 0;
        d->onRevokeReceived(sender->bare(), bodyAttribute(body, "id"), bodyText(body),
                            room && !sender->resource().empty() ? Text(sender->resource()) : std::nullopt);
        return;
    }
    if (type == "subscription") {
        // The dictionary names the public account: without a readable
        // sender there is nothing to file it under.
        if (!sender || !d) return;
        // extendInfo and Message are left out when absent rather than stored empty; MsgDate is
        // stamp in seconds.
        base::Value dic = base::Value::object();
        dic["PlatformType"] = XmppStanzaValues::intValue(bodyAttribute(body, "platformType"));
        dic["MsgType"] = XmppStanzaValues::intValue(bodyAttribute(body, "msgType"));
        if (auto info = bodyAttribute(body, "extendInfo")) dic["extendInfo"] = *info;
        dic["MsgId"] = *idOrStamp();
        if (auto text = bodyText(body)) dic["Message"] = *text;
        dic["PublicNumberId"] = sender->bare();
        dic["MsgDate"] = stamp;
        d->onReceivePublicNumberMsg(dic);
        return;
    }
    if (type == "mstat") {
        if (!XmppServiceSender::isService(from, self)) {
            BLOG(Warn, "receipt from " << from.value_or("") << " dropped");
            return;
        }
        // A missing body id becomes an empty messageId. The post runs later on the main queue,
        // after this call has returned, with the lambda owning the moved value.
        base::Value object = base::Value::object();
        object["messageId"] = bodyAttribute(body, "id").value_or("");
        mainQueueOf(c)->async([object = std::move(object)] {
            base::NotificationCenter::defaultCenter().post(kXmppStreamDidSendMessage, object);
        });
        return;
    }
    if (type == "transfer") {
        if (!sender || !d) return;
        const int32_t msgType = XmppStanzaValues::intValue(bodyAttribute(body, "msgType"));
        // msgType 1003 takes the receive path with only the body id. Any other value gets the full
        // report, with chatid read from the body rather than the message.
        if (msgType == 1003) {
            d->receTransferChatWithFrom(sender->bare(), bodyAttribute(body, "id"));
        } else {
            d->onTransferChatWithFrom(sender->bare(), msgType, bodyAttribute(body, "chatid"),
                                      bodyAttribute(body, "id"), bodyText(body));
        }
        return;
    }
    // Reached by any type without a branch, such as an error with no conference child; it is
    // logged at Info and otherwise ignored.
    BLOG(Info, "这里出现了我也不认识的消息类型。。。。");
}

void XmppIncomingDispatcher::didReceivePresence(const XmlElementPtr& presence, const Context& c) {
    if (!presence) return;
    // Logged through the redactor, unlike the full message dump above.
    BLOG(Debug, "didReceivePresence " << XMPPLogRedactor::redactText(presence->toString()));
    const Text from = presence->attribute("from");
    const Text typeAttr = presence->attribute("type");
    // A presence with no type attribute counts as available.
    const std::string type = typeAttr.value_or("available");
    const auto sender = from ? XMPPJID::parse(*from) : std::nullopt;
    const std::string& ns = presence->xmlns();
    XmppStackMessageDelegate* d = c.delegate;
    const XMPPJID self = me(c);

    if (ns == "http://jabber.org/protocol/muc#user_mucs") {
        // An empty list makes the layer above drop every group: only the
        // service may send it.
        if (!XmppServiceSender::isService(from, self)) {
            BLOG(Warn, "room list from " << from.value_or("") << " dropped");
            return;
        }
        // muc_domains is forwarded as the raw optional attribute.
        if (d) d->userMucList(presence->attribute("muc_domains"));
        return;
    }
    // Matched on the method attribute and the raw type before any namespace test; the sender is
    // reduced to its bare JID.
    if (presence->attributeValue("method") == "manual_authentication_confirm" &&
        typeAttr.value_or("") == "verify_friend") {
        if (d) d->validationFriendFromUserId(bareOf(from), presence->attribute("body"));
        return;
    }
    if (ns == "jabber:x:verify_friend") {
        if (d) {
            // Both from and to are reduced to bare JIDs, and a missing or unparsable one becomes
            // nullopt.
            d->verifyFriendPresenceWithFrom(
                bareOf(from), bareOf(presence->attribute("to")),
                XmppStanzaValues::intValue(presence->attribute("direction")),
                presence->attribute("result"), presence->attribute("reason"));
        }
        return;
    }
    if (ns.rfind("config:xmpp:", 0) == 0) {
        // Any other config:xmpp: namespace is swallowed here and never reaches contact handling.
        if (ns != "config:xmpp:time_key") return;
        // The key replaces the credential of every HTTP call and the time
        // the clock: only the service may send them.
        if (!XmppServiceSender::isService(from, self)) {
            BLOG(Warn, "remote key from " << from.value_or("") << " dropped");
            return;
        }
        if (d) {
            // time_value is read as a 64-bit integer, and key_value goes on as the optional
            // attribute.
            d->configWithRemoteKey(presence->attribute("key_value"),
                                   XmppStanzaValues::longLongValue(presence->attribute("time_value")));
        }
        return;
    }
    // The room filter returns true when the presence belonged to a room, and then nothing below
    // runs.
    if (c.filterUserPresence && c.filterUserPresence(presence)) return;

    // A contact's presence.
    XmppUserPresence* table = c.presenceTable ? c.presenceTable : &XmppUserPresence::sharedInstance();
    // The full from and the type are copied into the task. The table is updated on the main queue
    // after this returns, even when the address does not parse.
    if (from) {
        const std::string fullJid = *from;
        mainQueueOf(c)->async([table, fullJid, type] { table->user(fullJid, type); });
    }
    if (!sender) return;
    const std::string show = presence->childText("show");
    // nullopt when there is no status element, and an empty string when it is present but empty.
    const Text status = presence->child("status") ? Text(presence->childText("status"))
                                                  : std::nullopt;
    // This block only logs, and skips the user's own other resources.
    if (sender->user() != self.user()) {
        if (type == "available") {
            BLOG(Debug, sender->user() << " is " << type << "-" << show << "("
                                       << status.value_or("") << ")");
        } else if (type == "unavailable") {
            BLOG(Debug, sender->user() << " is " << type);
        }
    }
    // Each subscribe is accepted at once, with a subscribed reply to the sender's bare JID
    // followed by addNewFriend. Without a send hook no reply goes out, but the delegate is still
    // told.
    if (type == "subscribe") {
        auto answer = base::XmlElement::create("presence");
        answer->setAttribute("type", "subscribed");
        answer->setAttribute("to", sender->bare());
        if (c.send) c.send(answer);
        if (d) d->addNewFriend(sender->user());
    } else if (type == "unsubscribe") {
        if (d) d->delFriend(sender->user());
    }
    // Only a presence with a show child updates the stored status. One without it, such as
    // unavailable, leaves the table's show value as it was.
    if (presence->child("show")) {
        const std::string bare = sender->bare();
        // The user's own presence from another resource is ignored.
        if (bare == self.bare()) return;
        auto stored = table->userPresenceStatus(bare);
        // Repeats are skipped: with {"show":"away"} stored, a new "away" reports nothing, even if
        // the status text changed. A new "dnd" replaces the entry with show, plus status when
        // present, and reports the bare JID.
        const bool same = stored && stored->is_object() && stored->contains("show") &&
                          (*stored)["show"].is_string() &&
                          (*stored)["show"].get<std::string>() == show;
        if (same) return;
        base::Value detail = base::Value::object();
        detail["show"] = show;
        if (status) detail["status"] = *status;
        table->setUserPresenceStatus(bare, detail);
        if (d) d->onUserPresenceChange(bare);
    }
}
