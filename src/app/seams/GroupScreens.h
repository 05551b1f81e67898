#pragma once
#include <memory>
#include <string>

namespace toolkit {
class ViewController;
}

// The group chat screen (ImGroupChatVC), the group card (GroupCardVC) and
// the screens that start or join a group, of the group subsystem;
// placeholders until it installs its own.
class GroupScreens {
public:
    virtual ~GroupScreens() = default;
    static GroupScreens& shared();
    static void install(std::unique_ptr<GroupScreens> screens);

    virtual toolkit::ViewController* makeGroupChatVC(const std::string& groupId, const std::string& title);
    virtual toolkit::ViewController* makeGroupCardVC(const std::string& groupId);
    // Starting a group (GroupCreateVC, with no user set), joining one
    // (JoinGroupVC) and creating one with a member picker (CreatePgroupVC):
    // what the group list offers.
    virtual toolkit::ViewController* makeGroupCreateVC();
    virtual toolkit::ViewController* makeJoinGroupVC();
    virtual toolkit::ViewController* makeCreatePgroupVC();
};
