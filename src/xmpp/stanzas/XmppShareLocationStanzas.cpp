/*
 * Builds one sharelocation message whose body carries msgType, a fixed maType of 1 and the share
 * id as attributes, with the caller's text (such as kJoinText or kQuitText) as its content.
 */
#include "xmpp/stanzas/XmppShareLocationStanzas.h"

using base::XmlElement;
using base::XmlElementPtr;

const char* const XmppShareLocationStanzas::kJoinText = "Join Share Location";
const char* const XmppShareLocationStanzas::kQuitText = "Quit Share Location";

XmlElementPtr XmppShareLocationStanzas::stanza(const std::string& to, const std::string& shareId,
                                               int32_t msgType, const std::string& text,
                                               const std::string& from) {
    auto body = XmlElement::create("body");
    // The number is written as decimal text, so 3 becomes "3".
    body->setAttribute("msgType", std::to_string(msgType));
    body->setAttribute("maType", "1");
    body->setAttribute("shareId", shareId);
    body->setText(text);
    auto message = XmlElement::create("message");
    message->setAttribute("type", "sharelocation");
    message->setAttribute("to", to);
    message->setAttribute("from", from);
    message->addChild(body);
    return message;
}
