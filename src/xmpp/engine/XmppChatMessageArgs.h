#pragma once
#include "base/XmlElement.h"

#include <cstdint>
#include <optional>
#include <string>

// The arguments of the engine's one-to-one message report, as the incoming
// dispatch reads them from a "chat" message. A text the stanza lacks is
// nullopt.
struct XmppChatMessageArgs {
    std::optional<std::string> fromUser;  // user part of the sender's JID
    std::optional<std::string> domain;    // domain of the sender's JID
    int32_t messageType = 0;              // body msgType
    int32_t platformType = 0;             // body platformType
    std::optional<std::string> message;   // body text
    base::XmlElementPtr originalMsg;      // the body element
    std::optional<std::string> messageId;
    uint64_t direction = 1;               // 1 received, 2 own message from another device
    std::optional<double> stamp;          // seconds since 1970
    std::optional<std::string> extendInfo;
    std::optional<std::string> autoReply;
    std::optional<std::string> chatId;
};
