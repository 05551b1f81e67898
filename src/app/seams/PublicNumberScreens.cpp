/*
 * Serves the process-wide PublicNumberScreens from its seam slot, with defaults that build
 * PlaceholderScreen widgets. Each default keeps the identifiers it was given as Qt properties on
 * that screen. The robot chat is returned as a RobotChatScreen the caller owns; it wraps a
 * placeholder screen, and its sendMessage only logs the message type.
 */
#include "app/seams/PublicNumberScreens.h"

#include "app/seams/PlaceholderScreen.h"
#include "app/seams/SeamSlot.h"

#include "base/Logger.h"

#include <QPointer>

namespace {


// A robot chat before the public-account subsystem exists: it shows so and
// sends nothing.
class PlaceholderRobotChat : public RobotChatScreen {
public:
    PlaceholderRobotChat(const std::string& robotJid, const std::string& name)
        : screen_(new PlaceholderScreen("PublicNumberRobotVC", QString::fromStdString(name))) {
        screen_->setProperty("robotJId", QString::fromStdString(robotJid));
    }
    // screen_ is a QPointer, so this returns null once the screen widget has been destroyed.
    toolkit::ViewController* screen() override { return screen_; }
    void sendMessage(const std::string&, const std::string&, int32_t msgType) override {
        // Only the type is logged; the text and info never leave this object.
        BLOG(Info, "no robot chat to send a message of type " << msgType);
    }

private:
    QPointer<PlaceholderScreen> screen_;
};

}  // namespace

PublicNumberScreens& PublicNumberScreens::shared() { return seamSlot<PublicNumberScreens>().get(); }
void PublicNumberScreens::install(std::unique_ptr<PublicNumberScreens> screens) { seamSlot<PublicNumberScreens>().install(std::move(screens)); }

std::unique_ptr<RobotChatScreen> PublicNumberScreens::makeRobotChat(const std::string& robotJid, const std::string&,
                                                                   const std::string& name) {
    return std::make_unique<PlaceholderRobotChat>(robotJid, name);
}

toolkit::ViewController* PublicNumberScreens::makePublicNumberVC() {
    // Both screens are fixed-title placeholders; only the card also records which account it
    // stands for.
    return new PlaceholderScreen("PublicNumberVC", QString::fromUtf8("公众号"));
}

toolkit::ViewController* PublicNumberScreens::makePublicNumberCardVC(const std::string& jid, const std::string&,
                                                                     bool notConcern) {
    auto* screen = new PlaceholderScreen("PublicNumberCardVC", QString::fromUtf8("公众号"));
    screen->setProperty("jid", QString::fromStdString(jid));
    // notConcern is kept as given, so a caller can tell a card for a not-followed account from one
    // for a followed account.
    screen->setProperty("notConcern", notConcern);
    return screen;
}
