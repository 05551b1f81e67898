#pragma once
#include <string>

namespace toolkit {
class NavigationController;
}

// Opens the chat with a user right above the main screen, on the chat tab
// (what the friend screens do once a friend is added or agreed to).
class FriendRequestChat {
public:
    FriendRequestChat() = delete;

    static void open(toolkit::NavigationController* navigation, const std::string& jid, const std::string& name);
};
