#pragma once
#include "app/seams/ChatScreens.h"

// The one-to-one chat screen as the shell opens it (search, URL links, the
// conversation list): an ImChatVC of the peer, of the "Chat" kind.
class SingleChatScreens : public ChatScreens {
public:
    toolkit::ViewController* makeChatVC(const std::string& userId, const std::string& name) override;
};
