#include "contacts/requests/FriendRequestChat.h"

#include "contacts/common/ContactsIm.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/ChatScreens.h"
#include "app/tabs/ZarvoMainVC.h"

#include "im/manager/KX_IMManager.h"

#include "base/NotificationCenter.h"

void FriendRequestChat::open(toolkit::NavigationController* navigation, const std::string& jid, const std::string& name) {
    if (auto manager = ContactsIm::manager()) manager->openChatSessionByUserId(jid, name);
    toolkit::ViewController* chat = ChatScreens::shared().makeChatVC(jid, name);
    base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 0);
    popToRootVCThenPush(navigation, chat, true);
}
