#pragma once
#include <memory>
#include <string>

namespace toolkit {
class ViewController;
}

// The group chat screen (ImGroupChatVC) and the group card (GroupCardVC) of
// the group subsystem; placeholders until it installs its own.
class GroupScreens {
public:
    virtual ~GroupScreens() = default;
    static GroupScreens& shared();
    static void install(std::unique_ptr<GroupScreens> screens);

    virtual toolkit::ViewController* makeGroupChatVC(const std::string& groupId, const std::string& title);
    virtual toolkit::ViewController* makeGroupCardVC(const std::string& groupId);
};
