#pragma once
#include <memory>
#include <string>

namespace toolkit {
class ViewController;
}

// The robot chat screen of the public-account subsystem, as the URL handler
// uses it: a screen, and sending a text (type 1) or a menu action (type 6)
// as the user.
class RobotChatScreen {
public:
    virtual ~RobotChatScreen() = default;
    virtual toolkit::ViewController* screen() = 0;
    virtual void sendMessage(const std::string& text, const std::string& info, int32_t msgType) = 0;
};

// The robot chat (PublicNumberRobotVC) and the account card
// (PublicNumberCardVC); placeholders until that subsystem installs its own.
class PublicNumberScreens {
public:
    virtual ~PublicNumberScreens() = default;
    static PublicNumberScreens& shared();
    static void install(std::unique_ptr<PublicNumberScreens> screens);

    // The robot chat of a stored account; the caller pushes screen() and owns
    // the rest.
    virtual std::unique_ptr<RobotChatScreen> makeRobotChat(const std::string& robotJid,
                                                           const std::string& publicNumberId,
                                                           const std::string& name);
    // The card of an account; notConcern: not followed (the card offers to
    // follow and loads itself).
    // The list of followed accounts (PublicNumberVC), opened from the
    // conversation list and the contacts tab.
    virtual toolkit::ViewController* makePublicNumberVC();
    virtual toolkit::ViewController* makePublicNumberCardVC(const std::string& jid, const std::string& publicNumberId,
                                                            bool notConcern);
};
