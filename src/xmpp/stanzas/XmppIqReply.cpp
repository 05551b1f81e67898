/*
 * Builds bare IQ requests and checks and reads synchronous IQ replies for the stanza builders.
 */
#include "xmpp/stanzas/XmppIqReply.h"

bool XmppIqReply::isResult(const base::XmlElementPtr& reply) {
    // A null reply short-circuits to false before any member is used; an error child fails the
    // check even when type is "result".
    return reply && reply->name() == "iq" && reply->attributeValue("type") == "result" &&
           !reply->child("error");
}

std::optional<std::string> XmppIqReply::childAttribute(const base::XmlElementPtr& reply,
                                                       const std::string& child,
                                                       const std::string& xmlns,
                                                       const std::string& attribute) {
    if (!isResult(reply)) return std::nullopt;
    auto c = reply->child(child, xmlns);
    if (!c) return std::nullopt;
    return c->attribute(attribute);
}

base::XmlElementPtr XmppIqReply::request(const std::string& type, const std::string& id,
                                         const std::string& to) {
    auto iq = base::XmlElement::create("iq");
    iq->setAttribute("type", type);
    // An empty id or to is left out, not written as an empty attribute.
    if (!id.empty()) iq->setAttribute("id", id);
    if (!to.empty()) iq->setAttribute("to", to);
    return iq;
}
