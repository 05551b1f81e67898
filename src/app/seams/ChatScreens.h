#pragma once
#include <memory>
#include <string>

namespace toolkit {
class ViewController;
}

// The one-to-one chat screen of the chat subsystem (ImChatVC, "Chat" type),
// opened by the global search and the conversation lists, and its
// system-notice screen; placeholders until that subsystem installs its own.
class ChatScreens {
public:
    virtual ~ChatScreens() = default;
    static ChatScreens& shared();
    static void install(std::unique_ptr<ChatScreens> screens);

    virtual toolkit::ViewController* makeChatVC(const std::string& userId, const std::string& name);
    // The system-notice screen (ImSystemVC) of a notice conversation, titled
    // "系统消息" or "公告通知".
    virtual toolkit::ViewController* makeSystemVC(const std::string& userId, const std::string& title);
};
