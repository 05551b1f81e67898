/*
 * Default screens of the conversations and contacts seam. The two tab views are
 * PlaceholderListViews with object names for lookup, tied to the main controller. The other
 * screens are PlaceholderScreens whose kind names the real screen. isMessageHelperVC recognises
 * the unread list by that kind alone, so it matches any placeholder of kind "MessageHelperVC",
 * such as those from makeMessageHelperVC. shared and install go through the seam slot.
 */
#include "app/seams/ContactsScreens.h"

#include "app/seams/ContactSelection.h"
#include "app/seams/MainTabView.h"
#include "app/seams/PlaceholderListView.h"
#include "app/seams/PlaceholderScreen.h"
#include "app/seams/SeamSlot.h"

#include <QPointer>

namespace {

// The picker before the contacts subsystem exists: a screen saying so, which
// never picks.
class PlaceholderContactSelection : public ContactSelection {
public:
    // The picker holds only a guarded pointer to its screen, which turns null if the screen is
    // destroyed after presenting. It ignores the message and the delegate, so getSelectInfoDic
    // stays null.
    PlaceholderContactSelection() : screen_(new PlaceholderScreen("ContactSelectionViewController", "选择联系人")) {}
    toolkit::ViewController* screen() override { return screen_; }
    void setMessage(std::shared_ptr<Message>) override {}
    void setDelegate(ContactSelectionViewControllerDelegate*) override {}
    base::Value getSelectInfoDic() const override { return nullptr; }

private:
    QPointer<PlaceholderScreen> screen_;
};


}  // namespace

ContactsScreens& ContactsScreens::shared() { return seamSlot<ContactsScreens>().get(); }
void ContactsScreens::install(std::unique_ptr<ContactsScreens> screens) { seamSlot<ContactsScreens>().install(std::move(screens)); }

MainTabView* ContactsScreens::makeSessionView(ZarvoMainVC* root) {
    // The chat tab passes true so the placeholder follows the IM work state and drives the
    // connection overlay; the contacts tab passes false and does not.
    auto* view = new PlaceholderListView("tab_title_chat", true);
    view->setObjectName("sessionView");
    view->setRootViewController(root);
    return view;
}

MainTabView* ContactsScreens::makeUserListView(ZarvoMainVC* root) {
    auto* view = new PlaceholderListView("tab_title_contact", false);
    view->setObjectName("userListView");
    view->setRootViewController(root);
    return view;
}

toolkit::ViewController* ContactsScreens::makeMessageHelperVC() {
    return new PlaceholderScreen("MessageHelperVC", "未读消息");
}

bool ContactsScreens::isMessageHelperVC(const toolkit::ViewController* screen) const {
    auto* placeholder = qobject_cast<const PlaceholderScreen*>(screen);
    return placeholder && placeholder->kind() == "MessageHelperVC";
}

toolkit::ViewController* ContactsScreens::makeUserCard(const std::string& userId, const base::Value&) {
    auto* screen = new PlaceholderScreen("FYViewController", QString::fromUtf8("详细资料"));
    screen->setProperty("userId", QString::fromStdString(userId));
    return screen;
}

std::unique_ptr<ContactSelection> ContactsScreens::makeContactSelection() {
    return std::make_unique<PlaceholderContactSelection>();
}

toolkit::ViewController* ContactsScreens::makeUserListVC(UserListVCDelegate*, bool) {
    return new PlaceholderScreen("UserListVC", QString::fromUtf8("通讯录"));
}
