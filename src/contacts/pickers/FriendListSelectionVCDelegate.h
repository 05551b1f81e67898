#pragma once
#include <string>

// What the friend picker tells its opener: the chosen friend's bare JID.
class FriendListSelectionVCDelegate {
public:
    virtual ~FriendListSelectionVCDelegate() = default;
    virtual void selectContactWithJid(const std::string& jid) {}
};
