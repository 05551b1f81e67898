#pragma once
#include <cstdint>
#include <optional>
#include <string>

// One message body as read from its XML text: type, platform, id and text.
struct IMMessageContent {
    int32_t msgType = 0;
    int32_t platform = 0;
    std::optional<std::string> msgId;
    std::string msgContent;
};
