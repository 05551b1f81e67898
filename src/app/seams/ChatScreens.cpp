#include "app/seams/ChatScreens.h"

#include "app/seams/PlaceholderScreen.h"
#include "app/seams/SeamSlot.h"

namespace {
SeamSlot<ChatScreens>& slot() {
    static SeamSlot<ChatScreens> s;
    return s;
}
}  // namespace

ChatScreens& ChatScreens::shared() { return slot().get(); }
void ChatScreens::install(std::unique_ptr<ChatScreens> screens) { slot().install(std::move(screens)); }

toolkit::ViewController* ChatScreens::makeChatVC(const std::string& userId, const std::string& name) {
    auto* screen = new PlaceholderScreen("ImChatVC", QString::fromStdString(name));
    screen->setProperty("userId", QString::fromStdString(userId));
    return screen;
}
