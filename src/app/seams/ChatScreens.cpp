/*
 * Default chat and system-notice screens. Each makes a PlaceholderScreen titled with the given
 * name or title and tags it with a "userId" property. shared and install go through the
 * ChatScreens seam slot, so an installed subclass replaces both makers.
 */
#include "app/seams/ChatScreens.h"

#include "app/seams/PlaceholderScreen.h"
#include "app/seams/SeamSlot.h"

ChatScreens& ChatScreens::shared() { return seamSlot<ChatScreens>().get(); }
void ChatScreens::install(std::unique_ptr<ChatScreens> screens) { seamSlot<ChatScreens>().install(std::move(screens)); }

toolkit::ViewController* ChatScreens::makeChatVC(const std::string& userId, const std::string& name) {
    auto* screen = new PlaceholderScreen("ImChatVC", QString::fromStdString(name));
    screen->setProperty("userId", QString::fromStdString(userId));
    return screen;
}

toolkit::ViewController* ChatScreens::makeSystemVC(const std::string& userId, const std::string& title) {
    auto* screen = new PlaceholderScreen("ImSystemVC", QString::fromStdString(title));
    screen->setProperty("userId", QString::fromStdString(userId));
    return screen;
}
