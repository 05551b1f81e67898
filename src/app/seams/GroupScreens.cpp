/*
 * Default group screens. Each returns a new PlaceholderScreen whose kind names the real screen and
 * whose title is the given title or a fixed caption. The chat and card screens carry the group id
 * as a property. shared and install go through the seam slot.
 */
#include "app/seams/GroupScreens.h"

#include "app/seams/PlaceholderScreen.h"
#include "app/seams/SeamSlot.h"

GroupScreens& GroupScreens::shared() { return seamSlot<GroupScreens>().get(); }
void GroupScreens::install(std::unique_ptr<GroupScreens> screens) { seamSlot<GroupScreens>().install(std::move(screens)); }

toolkit::ViewController* GroupScreens::makeGroupChatVC(const std::string& groupId, const std::string& title) {
    auto* screen = new PlaceholderScreen("ImGroupChatVC", QString::fromStdString(title));
    // The property names differ: the chat screen uses "groupID" and the card uses "groupId", so
    // readers must ask for the matching one.
    screen->setProperty("groupID", QString::fromStdString(groupId));
    return screen;
}

toolkit::ViewController* GroupScreens::makeGroupCardVC(const std::string& groupId) {
    auto* screen = new PlaceholderScreen("GroupCardVC", QString::fromUtf8("群名片"));
    screen->setProperty("groupId", QString::fromStdString(groupId));
    return screen;
}

toolkit::ViewController* GroupScreens::makeGroupCreateVC() {
    return new PlaceholderScreen("GroupCreateVC", QString::fromUtf8("发起群聊"));
}

toolkit::ViewController* GroupScreens::makeJoinGroupVC() {
    return new PlaceholderScreen("JoinGroupVC", QString::fromUtf8("加入群组"));
}

toolkit::ViewController* GroupScreens::makeCreatePgroupVC() {
    return new PlaceholderScreen("CreatePgroupVC", QString::fromUtf8("创建群组"));
}
