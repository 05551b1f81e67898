#pragma once
#include "xmpp/stream/XMPPStream.h"

#include <string>

// A plain dialog with one peer: writes text messages from the user to it.
class XmppDialog {
public:
    XmppDialog() = default;
    XmppDialog(XMPPStreamPtr stream, std::string destUserId, std::string userId);

    // Nothing for an empty text; else a chat message with the text. Always true.
    bool sendMessage(const std::string& text);

private:
    XMPPStreamPtr xmppStream_;
    std::string destUserId_;
    std::string userId_;
};
