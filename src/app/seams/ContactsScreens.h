#pragma once
#include "base/Value.h"

#include <memory>
#include <string>

class ContactSelection;
class MainTabView;
class ZarvoMainVC;
namespace toolkit {
class ViewController;
}

// What the organisation-tree contact picker (UserListVC) tells its opener:
// the chosen person's bare JID.
class UserListVCDelegate {
public:
    virtual ~UserListVCDelegate() = default;
    virtual void selectContactWithJid(const std::string& jid) {}
};

// The screens of the conversations and contacts subsystem that the shell
// and the chat screens open: the chat and contacts tab views, the unread list, the user card and
// the contact picker. That subsystem installs its own; until then each
// stands as a placeholder saying nothing is there yet.
class ContactsScreens {
public:
    virtual ~ContactsScreens() = default;
    static ContactsScreens& shared();
    static void install(std::unique_ptr<ContactsScreens> screens);

    virtual MainTabView* makeSessionView(ZarvoMainVC* root);
    virtual MainTabView* makeUserListView(ZarvoMainVC* root);
    // The list of conversations with unread messages (MessageHelperVC).
    virtual toolkit::ViewController* makeMessageHelperVC();
    virtual bool isMessageHelperVC(const toolkit::ViewController* screen) const;
    // The user card (FYViewController) of a jid, with the stored row or null.
    virtual toolkit::ViewController* makeUserCard(const std::string& userId, const base::Value& userInfo);
    // The forward and share picker (ContactSelectionViewController); the
    // caller owns it until it presents the picker's screen.
    virtual std::unique_ptr<ContactSelection> makeContactSelection();
    // The organisation-tree contact picker (UserListVC) answering `delegate`
    // (held weakly); with `isTransfer` it closes itself after a choice and
    // offers Cancel. The caller presents it inside a ZarvoNavController.
    virtual toolkit::ViewController* makeUserListVC(UserListVCDelegate* delegate, bool isTransfer);
};
