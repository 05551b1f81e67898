#pragma once
#include "base/XmlElement.h"

#include <optional>
#include <string>

// The customer-service chat: the begin and end IQs to the service and the
// note messages beside them.
class XmppChatServiceStanzas {
public:
    // iq (jabber:client) to the service domain, type "get":
    // query (jabber:iq:chatbegin) / chatinfo with pid, strid, type, ip, line,
    // seatId ("" when none).
    static base::XmlElementPtr beginChatIq(const std::string& strId, const std::string& pid,
                                           const std::string& ip, const std::string& line,
                                           const std::string& type, const std::string& seatId,
                                           const std::string& domain, const std::string& id);
    // The chat id of a result reply's query/chatinfo.
    static std::optional<std::string> chatIdOfBeginReply(const base::XmlElementPtr& reply);
    // iq (jabber:client) to the service domain, type "get":
    // query (jabber:iq:chatend) / chatinfo with chatid and type "chat".
    static base::XmlElementPtr endChatIq(const std::string& chatId, const std::string& domain);
    // The empty note that tells the customer the chat ended.
    static base::XmlElementPtr endChatNote(const std::string& customerJid,
                                           const std::string& domain);
    // message type "note" whose body (with only an id) carries the note JSON.
    static base::XmlElementPtr sendNoteToUserId(const std::string& to, const std::string& msgId,
                                                const std::string& json,
                                                const std::string& chatId,
                                                const std::string& from);
};
