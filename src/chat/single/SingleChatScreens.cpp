#include "chat/single/SingleChatScreens.h"

#include "chat/single/ImChatVC.h"

toolkit::ViewController* SingleChatScreens::makeChatVC(const std::string& userId, const std::string& name) {
    auto* chat = new ImChatVC;
    chat->setUserId(userId);
    chat->setName(name);
    chat->setStype("Chat");
    return chat;
}
