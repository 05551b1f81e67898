/*
 * Enters the chat layer's classes in the catalogue, then installs the one-to-one chat screens
 * behind ChatScreens.
 */
#include "chat/ChatLayer.h"

#include "chat/base/ChatCellCatalog.h"
#include "chat/single/SingleChatScreens.h"

void ChatLayer::install() {
    ChatCellCatalog::enterAll();
    ChatScreens::install(std::make_unique<SingleChatScreens>());
}
