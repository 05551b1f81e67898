/*
 * Builds the Transfer messages of a chat hand-over, all in the jabber:client namespace.
 * chatTransferFrom writes two JSON bodies through getJsonStringWithDictionary and wraps each with
 * transfer. receiveChatTransferToUser and chatTransferTo build their messages directly, with no
 * JSON.
 */
#include "xmpp/stanzas/XmppTransferStanzas.h"

#include "base/Logger.h"

using base::XmlElement;
using base::XmlElementPtr;

std::optional<std::string> XmppTransferStanzas::getJsonStringWithDictionary(
    const base::Value& dictionary) {
    // A null value gives nullopt without logging.
    if (dictionary.is_null()) return std::nullopt;
    try {
        // Indents by two spaces. An exception from dump, such as one raised by a string that is
        // not valid UTF-8, is caught, logged and turned into nullopt.
        return dictionary.dump(2);
    } catch (const std::exception& e) {
        BLOG(Warn, "json解析失败：" << e.what());
        return std::nullopt;
    }
}

XmlElementPtr XmppTransferStanzas::transfer(const std::string& from, const std::string& to,
                                            const std::string& chatId,
                                            const std::string& msgType, int32_t maType,
                                            const std::string& msgId, const std::string& json) {
    auto message = XmlElement::create("message", "jabber:client");
    message->setAttribute("from", from);
    message->setAttribute("to", to);
    message->setAttribute("type", "Transfer");
    // An empty chat id is sent as "0".
    message->setAttribute("chatid", chatId.empty() ? "0" : chatId);
    auto body = message->addChild("body");
    body->setAttribute("msgType", msgType);
    body->setAttribute("maType", std::to_string(maType));
    body->setAttribute("id", msgId);
    body->setText(json);
    return message;
}

std::vector<XmlElementPtr> XmppTransferStanzas::chatTransferFrom(
    const std::string& myBareJid, const std::string& toAgentJid, const std::string& customerJid,
    const std::string& reason, const std::string& chatId, const std::string& msgId,
    const std::string& myFullJid, int32_t maType) {
    std::vector<XmlElementPtr> out;
    // If any of the three JIDs is empty, no stanza is built and the vector comes back empty.
    if (myBareJid.empty() || toAgentJid.empty() || customerJid.empty()) return out;

    const auto at = toAgentJid.find('@');
    base::Value toCustomer = base::Value::object();
    toCustomer["TransId"] = toAgentJid.substr(0, at);
    toCustomer["Domain"] = at == std::string::npos ? toAgentJid
                                                   : toAgentJid.substr(toAgentJid.rfind('@') + 1);
    toCustomer["TransReson"] = reason;
    if (auto json = getJsonStringWithDictionary(toCustomer)) {
        // The customer's stanza is pushed first, so when both are written it sits at index 0 and
        // the agent's at index 1.
        out.push_back(transfer(myFullJid, customerJid, chatId, "1001", maType, msgId, *json));
    }

    const auto myAt = myBareJid.find('@');
    base::Value toAgent = base::Value::object();
    toAgent["f"] = myBareJid.substr(0, myAt);
    // My bare JID is split the same way as the agent JID above.
    toAgent["d"] = myAt == std::string::npos ? myBareJid : myBareJid.substr(myBareJid.rfind('@') + 1);
    toAgent["r"] = reason;
    toAgent["u"] = customerJid;
    if (auto json = getJsonStringWithDictionary(toAgent)) {
        out.push_back(transfer(myFullJid, toAgentJid, chatId, "1002", maType, msgId, *json));
    }
    return out;
}

XmlElementPtr XmppTransferStanzas::receiveChatTransferToUser(const std::string& to,
                                                             const std::string& msgId,
                                                             const std::string& myFullJid,
                                                             int32_t maType) {
    // The acceptance has no chatid attribute and no body text.
    if (to.empty() || msgId.empty()) return nullptr;
    auto message = XmlElement::create("message", "jabber:client");
    message->setAttribute("from", myFullJid);
    message->setAttribute("to", to);
    message->setAttribute("type", "Transfer");
    auto body = message->addChild("body");
    body->setAttribute("msgType", "1003");
    body->setAttribute("maType", std::to_string(maType));
    body->setAttribute("id", msgId);
    return message;
}

XmlElementPtr XmppTransferStanzas::chatTransferTo(const std::string& to, const std::string& text,
                                                  const std::string& chatId,
                                                  const std::string& myBareJid) {
    auto message = XmlElement::create("message", "jabber:client");
    // Unlike transfer, the chat id is written as given, even when empty, and the sender is the
    // bare JID.
    message->setAttribute("chatid", chatId);
    message->setAttribute("type", "Transfer");
    message->setAttribute("to", to);
    message->setAttribute("from", myBareJid);
    message->addChild("body")->setText(text);
    return message;
}
