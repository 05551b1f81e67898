// The unread list (rows, opening a conversation above the main screen, the
// row leaving once read), the simple conversation row, the group member
// display names and the shell's seam filled by this layer.
#include "ContactsTestSupport.h"

#include "contacts/card/FYViewController.h"
#include "contacts/common/UnreadBadge.h"
#include "contacts/groups/GroupNickNameHelper.h"
#include "contacts/session/MessageHelperVC.h"
#include "contacts/session/SessionCell.h"
#include "contacts/session/SessionCellV2.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/ContactSelection.h"
#include "app/seams/ContactsScreens.h"
#include "app/tabs/ZarvoMainVC.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "store/IMDataManager.h"

#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"

#include "base/NotificationCenter.h"

#include <QLabel>

namespace {

class UnreadListTest : public contactstest::ContactsScreenTest {};

TEST_F(UnreadListTest, ListsUnreadConversationsAndOpensThemOnTheChatTab) {
    addUser("bob", "包博");
    addUser("lina", "李娜");
    addMessage(jid("bob"), "b1", "新消息", contactstest::todayAt(9, 0));
    addMessage(jid("lina"), "l1", "看过了", contactstest::todayAt(8, 0), 1, 16);
    addGroupMessage("nocard@conference.localhost", "bob", "g1", "群里的消息", contactstest::todayAt(7, 0));
    ZarvoMainVC* main = showMainTabs();
    base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 1);
    driver.settle();
    toolkit::ViewController* helper = ContactsScreens::shared().makeMessageHelperVC();
    EXPECT_TRUE(ContactsScreens::shared().isMessageHelperVC(helper));
    navigation_->pushViewController(helper, false);
    driver.settle();
    auto* list = qobject_cast<MessageHelperVC*>(helper);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "未读消息");
    ASSERT_EQ(list->recentContactArray().size(), 2u);
    auto* group = static_cast<SessionCellV2*>(cellAt(list->tableView(), 1));
    ASSERT_TRUE(group);
    // A group the store has no card of shows its user part.
    EXPECT_EQ(group->nameText(), "nocard");
    EXPECT_EQ(group->previewText(), "包博:群里的消息");
    auto* bob = static_cast<SessionCellV2*>(cellAt(list->tableView(), 0));
    ASSERT_TRUE(driver.tap(bob));
    driver.advance(0.5);
    EXPECT_EQ(main->tabBar()->selectedIndex(), 0u);
    ASSERT_EQ(navigation_->viewControllers().size(), 2);
    EXPECT_EQ(topScreen()->objectName(), "ImChatVC");
    EXPECT_EQ(topScreen()->title(), "包博");
}

TEST_F(UnreadListTest, TheSimpleRowShowsMembersAndAnnouncements) {
    addUser("zhangwei", "张伟");
    auto* member = new SessionCell("Cell");
    member->resize(375, 60);
    member->setJid(jid("zhangwei"));
    member->setHasAtCell(true);
    member->setName("张伟");
    member->refreshUI();
    EXPECT_EQ(member->nameText(), "张伟");
    EXPECT_EQ(member->previewText(), "");
    EXPECT_EQ(member->timeText(), "");
    EXPECT_TRUE(member->badge()->isHidden());
    delete member;

    auto* group = new SessionCell("Cell");
    group->resize(375, 60);
    group->setIsGroup(true);
    group->setJid("product@conference.localhost");
    group->setName("产品讨论组");
    group->setInfoDic(base::Value{{"Content", "{}"}, {"NickName", "张伟"}, {"MsgType", 6}, {"MsgDirection", 1},
                                  {"MsgDateTime", contactstest::todayAt(9, 5)}});
    group->refreshUI();
    EXPECT_EQ(group->previewText(), "张伟更新了群公告");
    EXPECT_EQ(group->timeText(), "上午 09:05");
    EXPECT_TRUE(group->presenceMark()->isHidden());
    group->setInfoDic(base::Value{{"Content", "{}"}, {"NickName", "张伟"}, {"MsgType", 3}, {"MsgDirection", 1}});
    group->refreshUI();
    EXPECT_EQ(group->previewText(), "张伟:[图片]");
    delete group;
}

TEST_F(UnreadListTest, MemberNamesAreLookedUpOnceFound) {
    EXPECT_EQ(GroupNickNameHelper::getGroupMemberNickNameByVkoId(std::nullopt), std::nullopt);
    // Not known yet: the nick itself, asked again next time.
    EXPECT_EQ(GroupNickNameHelper::displayName("wangfang"), "wangfang");
    addUser("wangfang", "王芳");
    EXPECT_EQ(GroupNickNameHelper::displayName("wangfang"), "王芳");
    // By user id or JID too.
    EXPECT_EQ(GroupNickNameHelper::displayName(jid("wangfang")), "王芳");
    // Once found, kept for the life of the process.
    store().bulkInsertUserInfos(base::Value::array({{{"U", "wangfang"}, {"N", "王芳芳"}, {"D", ""}}}));
    EXPECT_EQ(GroupNickNameHelper::displayName("wangfang"), "王芳");
    // An empty name is not a name: nothing is kept.
    addUser("blank", "");
    EXPECT_EQ(GroupNickNameHelper::displayName("blank"), "blank");
}

TEST_F(UnreadListTest, TheSeamMakesTheCardAndThePickers) {
    addUser("lina", "李娜");
    toolkit::ViewController* card = ContactsScreens::shared().makeUserCard(jid("lina"), base::Value());
    auto* fy = qobject_cast<FYViewController*>(card);
    ASSERT_TRUE(fy);
    EXPECT_EQ(fy->userId(), jid("lina"));
    delete card;
    auto picker = ContactsScreens::shared().makeContactSelection();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->screen()->objectName(), "ContactSelectionViewController");
    EXPECT_EQ(picker->getSelectInfoDic(), base::Value());
    toolkit::ViewController* tree = ContactsScreens::shared().makeUserListVC(nullptr, false);
    EXPECT_EQ(tree->objectName(), "UserListVC");
    delete tree;
}

}  // namespace
