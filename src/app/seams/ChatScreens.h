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
    // After sign-in: keep a chat screen made ready while the program is idle,
    // for the next makeChatVC (a screen no conversation has used).
    virtual void prepareSpareChat() {}
    // At logout: the ready screen goes and no other is made until the next
    // prepareSpareChat.
    virtual void dropSpareChat() {}
    // The system-notice screen (ImSystemVC) of a notice conversation, titled
    // "系统消息" or "公告通知".
    virtual toolkit::ViewController* makeSystemVC(const std::string& userId, const std::string& title);
};
