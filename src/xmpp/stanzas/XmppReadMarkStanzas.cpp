/*
 * Builds read-mark message stanzas for three read types. Each public method makes a body text and
 * hands it to build, which wraps it in a message of type readmark sent from my full JID to my bare
 * JID. Types 0 and 2 write their JSON with base::Value, while type 1 takes a JSON text from the
 * caller as it is.
 */
#include "xmpp/stanzas/XmppReadMarkStanzas.h"

#include "base/Value.h"

using base::XmlElement;
using base::XmlElementPtr;

// The extendInfo attribute is set only when the argument is non-empty. Type 0 passes none, type 1
// passes the peer JID, and type 2 passes groupName@domain.
XmlElementPtr XmppReadMarkStanzas::build(const std::string& readType, const std::string& text,
                                         const std::string& extendInfo,
                                         const std::string& myBareJid,
                                         const std::string& myFullJid, const std::string& id) {
    auto body = XmlElement::create("body");
    body->setAttribute("id", id);
    if (!extendInfo.empty()) body->setAttribute("extendInfo", extendInfo);
    body->setText(text);
    auto message = XmlElement::create("message");
    message->setAttribute("type", "readmark");
    message->setAttribute("read_type", readType);
    message->setAttribute("to", myBareJid);
    message->setAttribute("from", myFullJid);
    message->addChild(body);
    return message;
}

XmlElementPtr XmppReadMarkStanzas::sendClearAllMsgStateByReadMarkT(int64_t timeMs,
                                                                   const std::string& myBareJid,
                                                                   const std::string& myFullJid,
                                                                   const std::string& id) {
    base::Value json = base::Value::object();
    json["T"] = timeMs;
    // The body is a one-key object, for example timeMs 1500 gives {"T":1500}.
    return build("0", json.dump(), {}, myBareJid, myFullJid, id);
}

XmlElementPtr XmppReadMarkStanzas::sendReadStateWithMessagesIdArray(const std::string& json,
                                                                    const std::string& peerJid,
                                                                    const std::string& myBareJid,
                                                                    const std::string& myFullJid,
                                                                    const std::string& id) {
    // The text is not checked as JSON; only emptiness stops the stanza.
    if (json.empty()) return nullptr;
    return build("1", json, peerJid, myBareJid, myFullJid, id);
}

XmlElementPtr XmppReadMarkStanzas::sendReadStateWithMessageTime(int64_t timeMs,
                                                                const std::string& groupName,
                                                                const std::string& domain,
                                                                const std::string& myBareJid,
                                                                const std::string& myFullJid,
                                                                const std::string& id) {
    // A zero or negative time, or an empty room name, gives nullptr and no stanza.
    if (timeMs <= 0 || groupName.empty()) return nullptr;
    base::Value item = base::Value::object();
    item["id"] = groupName;
    item["domain"] = domain;
    item["t"] = timeMs;
    base::Value list = base::Value::array();
    list.push_back(std::move(item));
    // Names that are no UTF-8 travel with replacement characters.
    const std::string text = list.dump(-1, ' ', false, base::Value::error_handler_t::replace);
    return build("2", text, groupName + "@" + domain, myBareJid, myFullJid, id);
}
