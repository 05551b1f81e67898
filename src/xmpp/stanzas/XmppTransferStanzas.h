#pragma once
#include "base/Value.h"
#include "base/XmlElement.h"

#include <optional>
#include <string>
#include <vector>

// Handing a customer-service chat over to another agent: messages of type
// "Transfer" in "jabber:client". `maType` is the stack's getMaType.
class XmppTransferStanzas {
public:
    // To the customer (msgType 1001, {"TransId", "Domain", "TransReson"}) and
    // to the receiving agent (msgType 1002, {"f", "d", "r", "u"}), both with
    // the chat id ("0" when none) and the same message id. Empty when one of
    // the three JIDs is missing; a stanza whose JSON cannot be written is
    // left out.
    static std::vector<base::XmlElementPtr> chatTransferFrom(
        const std::string& myBareJid, const std::string& toAgentJid,
        const std::string& customerJid, const std::string& reason, const std::string& chatId,
        const std::string& msgId, const std::string& myFullJid, int32_t maType);
    // The acceptance (msgType 1003, no text); nullptr without to or id.
    static base::XmlElementPtr receiveChatTransferToUser(const std::string& to,
                                                         const std::string& msgId,
                                                         const std::string& myFullJid,
                                                         int32_t maType);
    // A plain hand-over text.
    static base::XmlElementPtr chatTransferTo(const std::string& to, const std::string& text,
                                              const std::string& chatId,
                                              const std::string& myBareJid);
    // Pretty-printed JSON, or nullopt for no dictionary or a failure.
    static std::optional<std::string> getJsonStringWithDictionary(const base::Value& dictionary);

private:
    static base::XmlElementPtr transfer(const std::string& from, const std::string& to,
                                        const std::string& chatId, const std::string& msgType,
                                        int32_t maType, const std::string& msgId,
                                        const std::string& json);
};
