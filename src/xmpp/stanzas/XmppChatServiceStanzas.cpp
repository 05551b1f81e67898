/*
 * Builds the stanzas of a chat session with the service at the domain. A session starts with the
 * chatbegin get IQ, whose result carries the chat id that chatIdOfBeginReply reads. The chatend IQ
 * closes the session by that id. Note messages carry an end notice or a JSON payload, tagged with
 * the chat id when there is one.
 */
#include "xmpp/stanzas/XmppChatServiceStanzas.h"

#include "xmpp/stanzas/XmppIqReply.h"

using base::XmlElement;
using base::XmlElementPtr;

// Each argument is copied into a chatinfo attribute as given, with no check for empty values.
XmlElementPtr XmppChatServiceStanzas::beginChatIq(const std::string& strId,
                                                  const std::string& pid, const std::string& ip,
                                                  const std::string& line, const std::string& type,
                                                  const std::string& seatId,
                                                  const std::string& domain,
                                                  const std::string& id) {
    auto iq = XmlElement::create("iq", "jabber:client");
    iq->setAttribute("to", domain);
    iq->setAttribute("id", id);
    iq->setAttribute("type", "get");
    auto query = iq->addChild("query", "jabber:iq:chatbegin");
    auto info = query->addChild("chatinfo");
    info->setAttribute("pid", pid);
    info->setAttribute("strid", strId);
    info->setAttribute("type", type);
    info->setAttribute("ip", ip);
    info->setAttribute("line", line);
    info->setAttribute("seatId", seatId);
    return iq;
}

// The chat id sits on query/chatinfo; a non-result reply or a missing element gives nullopt.
std::optional<std::string> XmppChatServiceStanzas::chatIdOfBeginReply(const XmlElementPtr& reply) {
    if (!XmppIqReply::isResult(reply)) return std::nullopt;
    auto query = reply->child("query");
    auto info = query ? query->child("chatinfo") : nullptr;
    if (!info) return std::nullopt;
    return info->attribute("chatid");
}

// Carries no id attribute of its own, unlike the begin IQ; the chatinfo type is always "chat".
XmlElementPtr XmppChatServiceStanzas::endChatIq(const std::string& chatId,
                                                const std::string& domain) {
    auto iq = XmlElement::create("iq", "jabber:client");
    iq->setAttribute("to", domain);
    iq->setAttribute("type", "get");
    auto query = iq->addChild("query", "jabber:iq:chatend");
    auto info = query->addChild("chatinfo");
    info->setAttribute("chatid", chatId);
    info->setAttribute("type", "chat");
    return iq;
}

// Sent in the domain's name to the customer, with an empty body.
XmlElementPtr XmppChatServiceStanzas::endChatNote(const std::string& customerJid,
                                                  const std::string& domain) {
    auto message = XmlElement::create("message");
    message->setAttribute("type", "note");
    message->setAttribute("to", customerJid);
    message->setAttribute("from", domain);
    message->addChild("body");
    return message;
}

// The body holds the message id as an attribute and the JSON as text. The chatid attribute is set
// only for a non-empty chat id, so a note can go outside a session.
XmlElementPtr XmppChatServiceStanzas::sendNoteToUserId(const std::string& to,
                                                       const std::string& msgId,
                                                       const std::string& json,
                                                       const std::string& chatId,
                                                       const std::string& from) {
    auto body = XmlElement::create("body");
    body->setAttribute("id", msgId);
    body->setText(json);
    auto message = XmlElement::create("message");
    message->setAttribute("type", "note");
    if (!chatId.empty()) message->setAttribute("chatid", chatId);
    message->setAttribute("to", to);
    message->setAttribute("from", from);
    message->addChild(body);
    return message;
}
