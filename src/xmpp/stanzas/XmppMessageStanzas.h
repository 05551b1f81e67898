#pragma once
#include "base/XmlElement.h"

#include <cstdint>
#include <string>

// The message stanzas of the service's dialect as the client writes them.
// Each builder takes what the stanza needs (`from` is my full JID) and
// returns the stanza, or nullptr when its text is empty and nothing may be
// sent. An empty chat id, extend information or reply user is left out.
//
// Builders marked "filtered" pass the text through checkXmlmessage; the
// others keep it as given. On the wire every text and attribute value goes
// through the XML writer's filter all the same, so no character that XML
// forbids ever reaches the server.
class XmppMessageStanzas {
public:
    // Keeps tab, line feed, carriage return and every character from U+0020
    // up to U+FFFD and beyond the basic plane; drops the rest (and bytes that
    // are no UTF-8).
    static std::string checkXmlmessage(const std::string& text);

    // "chat", msgType 1, filtered.
    static base::XmlElementPtr sendMessageToJid(const std::string& text, const std::string& to,
                                                const std::string& msgId, const std::string& chatId,
                                                const std::string& from);
    // "groupchat", msgType 1, filtered.
    static base::XmlElementPtr sendGroupMessageToJid(const std::string& text, const std::string& to,
                                                     const std::string& msgId,
                                                     const std::string& chatId,
                                                     const std::string& from);
    // "chat", the given msgType, extendInfo, filtered.
    static base::XmlElementPtr sendMessageWithInfo(const std::string& text, const std::string& info,
                                                   const std::string& to, const std::string& msgId,
                                                   int32_t msgType, const std::string& chatId,
                                                   const std::string& from);
    // "groupchat", the given msgType, extendInfo.
    static base::XmlElementPtr sendGroupMessageWithInfo(const std::string& text,
                                                        const std::string& info,
                                                        const std::string& to,
                                                        const std::string& msgId, int32_t msgType,
                                                        const std::string& chatId,
                                                        const std::string& from);
    // "sharelocation", the given msgType, extendInfo, filtered.
    static base::XmlElementPtr sendShareLocationMessage(const std::string& text,
                                                        const std::string& info,
                                                        const std::string& to,
                                                        const std::string& msgId, int32_t msgType,
                                                        const std::string& chatId,
                                                        const std::string& from);
    // "subscription", the given msgType, extendInfo, never a chat id.
    static base::XmlElementPtr sendPublicNumberMessage(const std::string& text,
                                                       const std::string& info,
                                                       const std::string& to,
                                                       const std::string& msgId, int32_t msgType,
                                                       const std::string& from);
    // Window shake: msgType 10.
    static base::XmlElementPtr sendShockMessage(const std::string& text, const std::string& to,
                                                const std::string& msgId, const std::string& chatId,
                                                const std::string& from);
    static base::XmlElementPtr sendGroupShockMessage(const std::string& text, const std::string& to,
                                                     const std::string& msgId,
                                                     const std::string& chatId,
                                                     const std::string& from);
    // Voice: msgType 2.
    static base::XmlElementPtr sendVoiceMsg(const std::string& json, const std::string& to,
                                            const std::string& msgId, const std::string& chatId,
                                            const std::string& from);
    static base::XmlElementPtr sendGroupVoiceMsg(const std::string& json, const std::string& to,
                                                 const std::string& msgId,
                                                 const std::string& chatId,
                                                 const std::string& from);
    // Image (msgType 3) and file (msgType 5): plus an "IMMessage" child
    // carrying the text as its url.
    static base::XmlElementPtr sendImage(const std::string& url, const std::string& to,
                                         const std::string& msgId, const std::string& chatId,
                                         const std::string& from);
    static base::XmlElementPtr sendGroupImage(const std::string& url, const std::string& to,
                                              const std::string& msgId, const std::string& chatId,
                                              const std::string& from);
    static base::XmlElementPtr sendFileJson(const std::string& json, const std::string& to,
                                            const std::string& msgId, const std::string& chatId,
                                            const std::string& from);
    static base::XmlElementPtr sendGroupFileJson(const std::string& json, const std::string& to,
                                                 const std::string& msgId,
                                                 const std::string& chatId,
                                                 const std::string& from);
    // "chat", msgType 1, filtered, auto_reply "true", never a chat id.
    static base::XmlElementPtr sendAtuoReplyWithMessage(const std::string& text,
                                                        const std::string& to,
                                                        const std::string& msgId,
                                                        const std::string& from);

    // Built whatever the text.
    static base::XmlElementPtr sendTypingToUserId(const std::string& to, const std::string& from);
    static base::XmlElementPtr revokeMessageId(const std::string& msgId, const std::string& text,
                                               const std::string& to, const std::string& from);
    static base::XmlElementPtr revokeGroupMessageId(const std::string& msgId,
                                                    const std::string& text,
                                                    const std::string& to,
                                                    const std::string& from);
    static base::XmlElementPtr sendReplyMessageId(const std::string& replyMsgId,
                                                  const std::string& replyUser,
                                                  const std::string& msgId,
                                                  const std::string& text,
                                                  const std::string& roomJid,
                                                  const std::string& from);

private:
    struct Body {
        int32_t msgType;
        std::string extendInfo;
        std::string id;
        std::string text;
    };
    static base::XmlElementPtr body(const Body& b);
    static base::XmlElementPtr message(const std::string& type, const std::string& chatId,
                                       const std::string& to, const std::string& from,
                                       const base::XmlElementPtr& body);
    static base::XmlElementPtr withUrl(const base::XmlElementPtr& message, const std::string& url);
};
