#pragma once
#include <cstdint>
#include <string>

// Who receives a finished message from a screen that composes one (a
// pluggable message screen, the "+" panel forwarding to its chat screen):
// the body, the extend information (JSON text) and the message type.
class ZarvoMsgBaseVCDelegate {
public:
    virtual ~ZarvoMsgBaseVCDelegate() = default;
    virtual void sendMessage(const std::string& message, const std::string& info, int32_t msgType) {}
};
