/*
 * Fills the shell's contacts seam by building concrete screens and configuring each one before
 * handing it back. install registers a new instance with ContactsScreens. Each factory allocates a
 * new object and sets the root controller, user, delegate or transfer flag it needs.
 */
#include "contacts/ZarvoContactsScreens.h"

#include "contacts/card/FYViewController.h"
#include "contacts/pickers/ContactSelectionHandle.h"
#include "contacts/pickers/UserListVC.h"
#include "contacts/session/MessageHelperVC.h"
#include "contacts/session/SessionView.h"
#include "contacts/tree/UserListView.h"

void ZarvoContactsScreens::install() { ContactsScreens::install(std::make_unique<ZarvoContactsScreens>()); }

MainTabView* ZarvoContactsScreens::makeSessionView(ZarvoMainVC* root) {
    auto* view = new SessionView;
    view->setRootViewController(root);
    return view;
}

MainTabView* ZarvoContactsScreens::makeUserListView(ZarvoMainVC* root) {
    auto* view = new UserListView;
    view->setRootViewController(root);
    return view;
}

toolkit::ViewController* ZarvoContactsScreens::makeMessageHelperVC() { return new MessageHelperVC; }

bool ZarvoContactsScreens::isMessageHelperVC(const toolkit::ViewController* screen) const {
    // qobject_cast gives null both for a null screen and for any other class, so either case
    // answers false.
    return qobject_cast<const MessageHelperVC*>(screen) != nullptr;
}

toolkit::ViewController* ZarvoContactsScreens::makeUserCard(const std::string& userId, const base::Value& userInfo) {
    auto* card = new FYViewController;
    card->setUserId(userId);
    card->setUserInfo(userInfo);
    return card;
}

std::unique_ptr<ContactSelection> ZarvoContactsScreens::makeContactSelection() {
    return std::make_unique<ContactSelectionHandle>();
}

toolkit::ViewController* ZarvoContactsScreens::makeUserListVC(UserListVCDelegate* delegate, bool isTransfer) {
    auto* picker = new UserListVC;
    picker->setDelegate(delegate);
    picker->setIsTransfer(isTransfer);
    return picker;
}
