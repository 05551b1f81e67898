#pragma once
#include <cstdint>
#include <string>

// One conversation as a model. Conversation rows travel as the store's
// dictionaries; this shape is kept for screens that want a typed row.
struct ChatSession {
    std::string sessionId;
    std::string userId;
    std::string userName;
    std::string headerUrl;
    std::string lastMsgId;
    std::string lastMessage;
    int32_t state = 0;
    int32_t type = 0;
    int32_t direction = 0;
    int32_t unreadCount = 0;
    int64_t lastUpdateTime = 0;

    // The user name, or the user id while no name is set.
    const std::string& displayName() const { return userName.empty() ? userId : userName; }
};
