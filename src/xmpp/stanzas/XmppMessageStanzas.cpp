/*
 * Turns message parameters into message stanzas of the service's dialect. Each public builder
 * checks its text for emptiness, picks the message type and msgType, and passes a Body to body().
 * message() then wraps that element with type, optional chatid, to and from. The image and file
 * builders hand the result to withUrl, which adds an IMMessage child. Filtering only delegates to
 * XmlElement::sanitize, and each call builds a fresh tree.
 */
#include "xmpp/stanzas/XmppMessageStanzas.h"

using base::XmlElement;
using base::XmlElementPtr;

std::string XmppMessageStanzas::checkXmlmessage(const std::string& text) {
    // The writer's filter keeps exactly the characters XML 1.0 allows:
    // tab, line feed, carriage return, U+0020 to U+D7FF, U+E000 to U+FFFD
    // and everything beyond the basic plane.
    return XmlElement::sanitize(text);
}

// Attributes are written in a fixed order: msgType, maType, extendInfo when non-empty, then id,
// with the text as element content. maType is always "1", and id is set even when it is empty.
XmlElementPtr XmppMessageStanzas::body(const Body& b) {
    auto body = XmlElement::create("body");
    body->setAttribute("msgType", std::to_string(b.msgType));
    body->setAttribute("maType", "1");
    if (!b.extendInfo.empty()) body->setAttribute("extendInfo", b.extendInfo);
    body->setAttribute("id", b.id);
    body->setText(b.text);
    return body;
}

// chatid is dropped when empty, and a null body gives a message with no child, which the typing
// and auto-reply builders rely on.
XmlElementPtr XmppMessageStanzas::message(const std::string& type, const std::string& chatId,
                                          const std::string& to, const std::string& from,
                                          const XmlElementPtr& body) {
    auto message = XmlElement::create("message");
    message->setAttribute("type", type);
    if (!chatId.empty()) message->setAttribute("chatid", chatId);
    message->setAttribute("to", to);
    message->setAttribute("from", from);
    if (body) message->addChild(body);
    return message;
}

// Changes and returns the same message: the IMMessage child in the protocol namespace is appended
// after the body, so for its callers it is the second child.
XmlElementPtr XmppMessageStanzas::withUrl(const XmlElementPtr& message, const std::string& url) {
    auto im = XmlElement::create("IMMessage", "protocol");
    im->setAttribute("url", url);
    message->addChild(im);
    return message;
}

XmlElementPtr XmppMessageStanzas::sendMessageToJid(const std::string& text, const std::string& to,
                                                   const std::string& msgId,
                                                   const std::string& chatId,
                                                   const std::string& from) {
    // The emptiness check runs on the raw text before filtering, so text made only of dropped
    // characters still gives a message, with an empty body.
    if (text.empty()) return nullptr;
    // Body fields go in declaration order (msgType, extendInfo, id, text); {} leaves extendInfo
    // empty, so body() omits it.
    return message("chat", chatId, to, from, body({1, {}, msgId, checkXmlmessage(text)}));
}

XmlElementPtr XmppMessageStanzas::sendGroupMessageToJid(const std::string& text,
                                                        const std::string& to,
                                                        const std::string& msgId,
                                                        const std::string& chatId,
                                                        const std::string& from) {
    if (text.empty()) return nullptr;
    // The same as the one-to-one builder except for type "groupchat"; a chat id is still attached
    // when given.
    return message("groupchat", chatId, to, from, body({1, {}, msgId, checkXmlmessage(text)}));
}

XmlElementPtr XmppMessageStanzas::sendMessageWithInfo(const std::string& text,
                                                      const std::string& info,
                                                      const std::string& to,
                                                      const std::string& msgId, int32_t msgType,
                                                      const std::string& chatId,
                                                      const std::string& from) {
    if (text.empty()) return nullptr;
    // The caller's msgType and info replace the fixed 1 and the empty extension; an empty info is
    // still left out.
    return message("chat", chatId, to, from, body({msgType, info, msgId, checkXmlmessage(text)}));
}

XmlElementPtr XmppMessageStanzas::sendGroupMessageWithInfo(const std::string& text,
                                                           const std::string& info,
                                                           const std::string& to,
                                                           const std::string& msgId,
                                                           int32_t msgType,
                                                           const std::string& chatId,
                                                           const std::string& from) {
    if (text.empty()) return nullptr;
    // Here the text reaches body() unchanged, without checkXmlmessage.
    return message("groupchat", chatId, to, from, body({msgType, info, msgId, text}));
}

XmlElementPtr XmppMessageStanzas::sendShareLocationMessage(const std::string& text,
                                                           const std::string& info,
                                                           const std::string& to,
                                                           const std::string& msgId,
                                                           int32_t msgType,
                                                           const std::string& chatId,
                                                           const std::string& from) {
    if (text.empty()) return nullptr;
    // Uses its own message type "sharelocation", so the location payload travels as body text
    // under whatever msgType the caller gives.
    return message("sharelocation", chatId, to, from,
                   body({msgType, info, msgId, checkXmlmessage(text)}));
}

XmlElementPtr XmppMessageStanzas::sendPublicNumberMessage(const std::string& text,
                                                          const std::string& info,
                                                          const std::string& to,
                                                          const std::string& msgId,
                                                          int32_t msgType,
                                                          const std::string& from) {
    if (text.empty()) return nullptr;
    // Type "subscription" and an empty chat id are fixed; msgType and info come from the caller,
    // and the text is kept as given.
    return message("subscription", {}, to, from, body({msgType, info, msgId, text}));
}

XmlElementPtr XmppMessageStanzas::sendShockMessage(const std::string& text, const std::string& to,
                                                   const std::string& msgId,
                                                   const std::string& chatId,
                                                   const std::string& from) {
    if (text.empty()) return nullptr;
    // msgType 10 is fixed, and the text goes unfiltered into the body.
    return message("chat", chatId, to, from, body({10, {}, msgId, text}));
}

XmlElementPtr XmppMessageStanzas::sendGroupShockMessage(const std::string& text,
                                                        const std::string& to,
                                                        const std::string& msgId,
                                                        const std::string& chatId,
                                                        const std::string& from) {
    if (text.empty()) return nullptr;
    return message("groupchat", chatId, to, from, body({10, {}, msgId, text}));
}

XmlElementPtr XmppMessageStanzas::sendVoiceMsg(const std::string& json, const std::string& to,
                                               const std::string& msgId,
                                               const std::string& chatId,
                                               const std::string& from) {
    if (json.empty()) return nullptr;
    // The voice JSON is the body text as given, under msgType 2; an empty JSON string returns
    // nullptr before any element is created.
    return message("chat", chatId, to, from, body({2, {}, msgId, json}));
}

XmlElementPtr XmppMessageStanzas::sendGroupVoiceMsg(const std::string& json,
                                                    const std::string& to,
                                                    const std::string& msgId,
                                                    const std::string& chatId,
                                                    const std::string& from) {
    if (json.empty()) return nullptr;
    return message("groupchat", chatId, to, from, body({2, {}, msgId, json}));
}

XmlElementPtr XmppMessageStanzas::sendImage(const std::string& url, const std::string& to,
                                            const std::string& msgId, const std::string& chatId,
                                            const std::string& from) {
    if (url.empty()) return nullptr;
    // The same url appears twice: as the body text under msgType 3 and as the url attribute of the
    // IMMessage child.
    return withUrl(message("chat", chatId, to, from, body({3, {}, msgId, url})), url);
}

XmlElementPtr XmppMessageStanzas::sendGroupImage(const std::string& url, const std::string& to,
                                                 const std::string& msgId,
                                                 const std::string& chatId,
                                                 const std::string& from) {
    if (url.empty()) return nullptr;
    return withUrl(message("groupchat", chatId, to, from, body({3, {}, msgId, url})), url);
}

XmlElementPtr XmppMessageStanzas::sendFileJson(const std::string& json, const std::string& to,
                                               const std::string& msgId,
                                               const std::string& chatId,
                                               const std::string& from) {
    if (json.empty()) return nullptr;
    // For files the whole JSON string, not a link, becomes the IMMessage url as well as the body
    // text under msgType 5.
    return withUrl(message("chat", chatId, to, from, body({5, {}, msgId, json})), json);
}

XmlElementPtr XmppMessageStanzas::sendGroupFileJson(const std::string& json,
                                                    const std::string& to,
                                                    const std::string& msgId,
                                                    const std::string& chatId,
                                                    const std::string& from) {
    if (json.empty()) return nullptr;
    return withUrl(message("groupchat", chatId, to, from, body({5, {}, msgId, json})), json);
}

XmlElementPtr XmppMessageStanzas::sendAtuoReplyWithMessage(const std::string& text,
                                                           const std::string& to,
                                                           const std::string& msgId,
                                                           const std::string& from) {
    if (text.empty()) return nullptr;
    // Built first without a body and with no chat id; auto_reply is then added as the fourth
    // attribute after type, to and from, and the filtered body is appended last.
    auto m = message("chat", {}, to, from, nullptr);
    m->setAttribute("auto_reply", "true");
    m->addChild(body({1, {}, msgId, checkXmlmessage(text)}));
    return m;
}

XmlElementPtr XmppMessageStanzas::sendTypingToUserId(const std::string& to,
                                                     const std::string& from) {
    // Carries only type, to and from; there is no text to check, so it never returns nullptr.
    return message("typing", {}, to, from, nullptr);
}

XmlElementPtr XmppMessageStanzas::revokeMessageId(const std::string& msgId,
                                                  const std::string& text, const std::string& to,
                                                  const std::string& from) {
    // A revoke reuses msgType 5 with the revoked message's id as the body id; the text goes in
    // unfiltered, may be empty, and no chat id is sent.
    return message("revoke", {}, to, from, body({5, {}, msgId, text}));
}

XmlElementPtr XmppMessageStanzas::revokeGroupMessageId(const std::string& msgId,
                                                       const std::string& text,
                                                       const std::string& to,
                                                       const std::string& from) {
    // Group revokes give exactly the same stanza, type "revoke" rather than "groupchat", addressed
    // to the given to.
    return revokeMessageId(msgId, text, to, from);
}

XmlElementPtr XmppMessageStanzas::sendReplyMessageId(const std::string& replyMsgId,
                                                     const std::string& replyUser,
                                                     const std::string& msgId,
                                                     const std::string& text,
                                                     const std::string& roomJid,
                                                     const std::string& from) {
    // The body is built by hand because it needs replyMsgId and replyUser, which Body cannot
    // carry; msgType is fixed at 9 and no extendInfo is written.
    auto b = XmlElement::create("body");
    b->setAttribute("msgType", "9");
    b->setAttribute("maType", "1");
    b->setAttribute("id", msgId);
    b->setAttribute("replyMsgId", replyMsgId);
    // replyUser is optional, while replyMsgId is written even when empty.
    if (!replyUser.empty()) b->setAttribute("replyUser", replyUser);
    b->setText(text);
    // Always a groupchat to roomJid with no chat id; the text is neither filtered nor checked, so
    // empty text still gives a stanza.
    return message("groupchat", {}, roomJid, from, b);
}
