#pragma once
#include <cstdint>
#include <string>

// The fields of one chat message that the text and bubble views read. The
// IM layer's Message carries the same fields under the same names; a screen
// copies them over when it hands a message to these views.
struct MessageFacts {
    std::string messageId;
    std::string message;           // body: plain text with mark-up objects
    int32_t messageDirection = 0;  // 0 sent by the user, 1 received
    std::string from;              // sender's jid (in a group it may be a name)
    int64_t messageDate = 0;       // whole seconds since 1970, server time
};
