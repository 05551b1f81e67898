#pragma once
#include <string>

// An optional listener of one room. Both operations are optional: the
// defaults do nothing.
class ChatRoomGroupDelegate {
public:
    virtual ~ChatRoomGroupDelegate() = default;
    // An ordinary room message: its body text and the sender's full room JID.
    virtual void onReceivedMessage(const std::string& text, const std::string& jid) {}
    // The user's own leave was confirmed.
    virtual void onChatroomQuited() {}
};
