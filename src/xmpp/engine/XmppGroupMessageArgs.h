#pragma once
#include "base/XmlElement.h"

#include <cstdint>
#include <optional>
#include <string>

// The arguments of the engine's group message report, as the incoming
// dispatch reads them from a "groupchat" message. A text the stanza lacks is
// nullopt.
struct XmppGroupMessageArgs {
    std::optional<std::string> roomName;  // user part of the room JID
    std::optional<std::string> domain;    // the conference domain
    std::optional<std::string> nickName;  // resource of the room JID
    int32_t messageType = 0;
    int32_t platformType = 0;
    std::optional<std::string> message;
    base::XmlElementPtr originalMsg;
    std::optional<std::string> messageId;
    std::optional<double> stamp;
    std::optional<std::string> extendInfo;
    std::optional<std::string> replyMsgId;
    std::optional<std::string> replyUser;
    std::optional<std::string> chatId;
};
