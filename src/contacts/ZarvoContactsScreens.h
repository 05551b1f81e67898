#pragma once
#include "app/seams/ContactsScreens.h"

// The conversations and contacts screens as the shell opens them: the chat
// tab (SessionView), the contacts tab (UserListView), the unread list, the
// user card, the forwarding picker and the organisation-tree picker.
class ZarvoContactsScreens : public ContactsScreens {
public:
    // Puts these screens into the shell's seam (the executable does, once,
    // before the main screen is made).
    static void install();

    MainTabView* makeSessionView(ZarvoMainVC* root) override;
    MainTabView* makeUserListView(ZarvoMainVC* root) override;
    toolkit::ViewController* makeMessageHelperVC() override;
    bool isMessageHelperVC(const toolkit::ViewController* screen) const override;
    toolkit::ViewController* makeUserCard(const std::string& userId, const base::Value& userInfo) override;
    std::unique_ptr<ContactSelection> makeContactSelection() override;
    toolkit::ViewController* makeUserListVC(UserListVCDelegate* delegate, bool isTransfer) override;
};
