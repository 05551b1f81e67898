#pragma once
#include "im/model/Message.h"

#include <functional>

// A cell that shows the sending state of its own messages follows the
// server's receipt ("kXmppStreamDidSendMessage", object {"messageId"}) while
// it is on screen: a receipt for its message moves a state of 0 or 1 to 2
// (sent), and the cell lays itself out again whatever the state.
class SendAcknowledgement {
public:
    SendAcknowledgement() = delete;

    // Observes for `owner` (removed with the owner's other observers);
    // `current` gives the cell's message at the time of the receipt.
    static void observe(const void* owner, std::function<MessagePtr()> current, std::function<void()> redraw);
    // What the observer does for one receipt: true when it was the message's.
    static bool apply(const std::string& acknowledgedId, Message& message);
};
