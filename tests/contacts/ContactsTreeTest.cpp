// The contacts tab and the organisation-tree picker over the tree the IM
// manager fetched from the stand-in: the entry buttons, departments opening
// and closing (shared by both screens), indentation, the user card from a
// person, the search by pinyin initials, the tree rebuilt for another user.
#include "ContactsTestSupport.h"

#include "contacts/card/FYViewController.h"
#include "contacts/common/UnreadBadge.h"
#include "contacts/pickers/UserListVC.h"
#include "contacts/tree/ArrowView.h"
#include "contacts/tree/ContactTreeLoader.h"
#include "contacts/tree/EntryButton.h"
#include "contacts/tree/UIBuddyItemCell.h"
#include "contacts/tree/UIBuddyTitleCell.h"
#include "contacts/tree/UserListView.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/ContactsScreens.h"
#include "app/tabs/SearchDisplayController.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/controls/SearchBar.h"
#include "general/markup/ChatFontSize.h"
#include "im/contacts/ZarvoContactDatasourceManager.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "service/ServicePaths.h"

#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationBar.h"

#include "base/GlobalQueue.h"
#include "base/NotificationCenter.h"

#include <QFontMetricsF>
#include <QLabel>

#include <cmath>
#include <thread>

namespace {

// The root holds alice. 研发部 holds 张伟, 李娜 and the sub-department 前端组 with 陈静. 市场部 holds bob, whose
// "N" is null and whose "W" is 包博.
const char* const kTree = R"({"D":"Zarvo","UL":[{"U":"alice","N":"Alice"}],"SD":[
  {"D":"研发部","UL":[{"U":"zhangwei","N":"张伟"},{"U":"lina","N":"李娜"}],
   "SD":[{"D":"前端组","UL":[{"U":"chenjing","N":"陈静"}],"SD":[]}]},
  {"D":"市场部","UL":[{"U":"bob","N":null,"W":"包博"}],"SD":[]}]})";

class ContactsTreeTest : public contactstest::ContactsScreenTest {
protected:
    // Each test starts with kTree fetched into the store, before any screen opens.
    void SetUp() override {
        ContactsScreenTest::SetUp();
        fetchTree(kTree);
    }
    void fetchTree(const std::string& tree) {
        im().setIsMerchant(true);
        service().setResponse("POST", ServicePaths::kGetDepInfo, StandInResponse::json(tree));
        ASSERT_TRUE(im().updateOrganizationalStructure());
    }
    UserListView* openTab() {
        main_ = showMainTabs();
        // Tab 1 is the contacts tab; its rows are built asynchronously, hence the wait.
        base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 1);
        auto* view = static_cast<UserListView*>(main_->tabView(1));
        EXPECT_TRUE(waitUntil([&] { return !view->treeRows().empty(); }));
        return view;
    }
    static std::vector<std::string> names(const std::vector<ZarvoDatasourceItemPtr>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row->nodeName);
        return out;
    }
    // -1 when no row has that name.
    int rowNamed(const std::vector<ZarvoDatasourceItemPtr>& rows, const std::string& name) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->nodeName == name) return static_cast<int>(i);
        return -1;
    }

    // Set by openTab or showMainTabs.
    ZarvoMainVC* main_ = nullptr;
};

TEST_F(ContactsTreeTest, DepartmentsOpenAndCloseWithTheirArrowAndIndent) {
    UserListView* view = openTab();
    EXPECT_EQ(navigation_->navigationBar()->title(), "通讯录");
    // The root row is named PirunStaff whatever its "D", and departments start closed.
    EXPECT_EQ(names(view->treeRows()), (std::vector<std::string>{"PirunStaff", "研发部", "市场部"}));
    // Tree rows live in section 1, with section 0 holding the entry row. Each row is scrolled into
    // view first because only a shown cell can be tapped. A tap toggles a department.
    auto open = [&](const std::string& name) {
        const int row = rowNamed(view->treeRows(), name);
        view->tableView()->scrollToRowAtIndexPath({1, row}, toolkit::TableView::ScrollPosition::None, false);
        ASSERT_TRUE(driver.tap(cellAt(view->tableView(), row, 1)));
        driver.advance(0.3);
    };
    open("研发部");
    EXPECT_EQ(names(view->treeRows()),
              (std::vector<std::string>{"PirunStaff", "研发部", "张伟", "李娜", "前端组", "市场部"}));
    open("前端组");
    EXPECT_EQ(names(view->treeRows()),
              (std::vector<std::string>{"PirunStaff", "研发部", "张伟", "李娜", "前端组", "陈静", "市场部"}));
    // After this the rows are PirunStaff, 研发部, 张伟, 李娜, 前端组, 陈静, 市场部 and 包博, hence the indexes 0,
    // 1, 2, 5 and 7 below.
    open("市场部");
    // Indentation by level: the root's arrow at 6 and name at 28, a first
    // department's at 28 and 50, its members from 60, a member of the third
    // level from 85.
    auto* root = qobject_cast<UIBuddyTitleCell*>(cellAt(view->tableView(), 0, 1));
    auto* research = qobject_cast<UIBuddyTitleCell*>(cellAt(view->tableView(), 1, 1));
    auto* zhang = qobject_cast<UIBuddyItemCell*>(cellAt(view->tableView(), 2, 1));
    auto* chen = qobject_cast<UIBuddyItemCell*>(cellAt(view->tableView(), 5, 1));
    auto* bob = qobject_cast<UIBuddyItemCell*>(cellAt(view->tableView(), 7, 1));
    ASSERT_TRUE(root && research && zhang && chen && bob);
    EXPECT_EQ(toolkit::frame(root->parentLayer()).x(), 6);
    EXPECT_EQ(toolkit::frame(root->nameLabel()).x(), 28);
    EXPECT_EQ(toolkit::frame(research->parentLayer()).x(), 28);
    EXPECT_EQ(toolkit::frame(research->nameLabel()).x(), 50);
    EXPECT_EQ(toolkit::frame(zhang->headerView()).x(), 60);
    EXPECT_EQ(toolkit::frame(chen->headerView()).x(), 85);
    EXPECT_EQ(bob->userName(), "包博");  // "W" when "N" is missing
    EXPECT_EQ(bob->jid(), jid("bob"));
    // Department rows are 38 high, person rows 60.
    EXPECT_EQ(view->tableView()->rectForRowAtIndexPath({1, 0}).height(), 38);
    EXPECT_EQ(view->tableView()->rectForRowAtIndexPath({1, 2}).height(), 60);
    // An open department's arrow is turned a quarter turn by the expanding transform; closed, it
    // goes back to 0.
    EXPECT_NEAR(research->parentLayer()->angle(), M_PI / 2, 1e-9);
    EXPECT_EQ(research->parentLayer()->lastTurn(), "expandingTransform");
    view->tableView()->setContentOffset(QPointF(0, 0));
    driver.settle();
    qttest::ScreenDriver::savePng(window_, "contacts-tree-open");

    // Closing a department closes its open sub-departments.
    open("研发部");
    // 前端组 and 陈静 go together with 张伟 and 李娜.
    EXPECT_EQ(names(view->treeRows()), (std::vector<std::string>{"PirunStaff", "研发部", "市场部", "包博"}));
    research = qobject_cast<UIBuddyTitleCell*>(cellAt(view->tableView(), 1, 1));
    ASSERT_TRUE(research);
    EXPECT_NEAR(research->parentLayer()->angle(), 0, 1e-9);
    // Reopening shows 前端组 closed, while 市场部 stays open.
    open("研发部");
    EXPECT_EQ(names(view->treeRows()),
              (std::vector<std::string>{"PirunStaff", "研发部", "张伟", "李娜", "前端组", "市场部", "包博"}));

    // The picker shows the same open departments.
    auto* picker = qobject_cast<UserListVC*>(ContactsScreens::shared().makeUserListVC(nullptr, true));
    ASSERT_TRUE(picker);
    main_->presentViewController(new ZarvoNavController(picker), false);
    driver.settle();
    EXPECT_EQ(names(picker->treeRows()), names(view->treeRows()));
    picker->goBack();
    driver.advance(0.5);

    // A person opens the user card.
    const int lina = rowNamed(view->treeRows(), "李娜");
    // Selecting a person pushes the user card for that person's jid.
    view->selectTreeRow(lina);
    driver.advance(0.5);
    auto* card = qobject_cast<FYViewController*>(topScreen());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->userId(), jid("lina"));
}

// Back from a person's card the tree stays scrolled where it was; a tab
// change brings it back to its top under the global search, with the
// unread badges of now.
TEST_F(ContactsTreeTest, ComingBackFromACardKeepsTheTreeWhereItWas) {
    std::string people;
    // Twelve people, p0…p11, named 同事0…同事11, in one department: enough rows to scroll.
    for (int i = 0; i < 12; ++i)
        people += std::string(i ? "," : "") + R"({"U":"p)" + std::to_string(i) + R"(","N":"同事)" + std::to_string(i) + "\"}";
    fetchTree(R"({"D":"Zarvo","SD":[{"D":"销售部","UL":[)" + people + "]}]}");
    UserListView* view = openTab();
    toolkit::TableView* table = view->tableView();
    view->selectTreeRow(rowNamed(view->treeRows(), "销售部"));
    driver.settle();
    // Unanimated, so the offset is exactly 200 at once.
    table->setContentOffset(QPointF(0, 200), false);
    driver.settle();
    const double scrolled = table->contentOffset().y();
    ASSERT_EQ(scrolled, 200);
    const auto shown = table->indexPathsForVisibleRows();
    ASSERT_GE(shown.size(), 2u);
    // The last visible row may be cut off by the bottom edge, so the one before it is tapped.
    const int far = shown[shown.size() - 2].row;  // wholly shown
    ASSERT_EQ(view->treeRows()[static_cast<size_t>(far)]->nodeName.rfind("同事", 0), 0u);
    ASSERT_TRUE(driver.tap(cellAt(table, far, 1)));
    driver.advance(0.5);
    ASSERT_TRUE(qobject_cast<FYViewController*>(topScreen()));
    navigation_->popViewControllerAnimated(false);
    driver.settle();
    // Popping the card must not reset the scroll.
    EXPECT_EQ(table->contentOffset().y(), scrolled);
    EXPECT_EQ(navigation_->navigationBar()->title(), "通讯录");

    // Messages that came while the tree was out of sight show on their
    // sender's row once it is back in sight.
    table->setContentOffset(QPointF(0, 0), false);
    driver.settle();
    const int first = rowNamed(view->treeRows(), "同事0");
    auto* person = qobject_cast<UIBuddyItemCell*>(cellAt(table, first, 1));
    ASSERT_TRUE(person);
    EXPECT_FALSE(person->notReadNumButton()->isVisible());
    // While tab 0 is in front, two incoming messages from p0 are stored; back on tab 1, p0's badge
    // must read 2.
    base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 0);
    driver.settle();
    for (const char* id : {"n1", "n2"}) addMessage(jid("p0"), id, "在吗", 1700000000, 1, 0);
    base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 1);
    driver.settle();
    person = qobject_cast<UIBuddyItemCell*>(cellAt(table, first, 1));
    ASSERT_TRUE(person);
    EXPECT_TRUE(person->notReadNumButton()->isVisible());
    EXPECT_EQ(person->notReadNumButton()->text(), "2");

    // Scrolled down again, then a tab change away and back: the tree returns to its top with the
    // search bar as the table header.
    table->setContentOffset(QPointF(0, 200), false);
    for (int tab : {0, 1}) {
        base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, tab);
        driver.settle();
    }
    EXPECT_EQ(table->contentOffset().y(), 0);
    EXPECT_EQ(table->tableHeaderView(), main_->mySearchDisplayController()->searchBar());
}

TEST_F(ContactsTreeTest, TheEntryButtonsSpreadOverTheRowWhenTheTabFirstShows) {
    // After signing in the list arrives while the message tab is in front:
    // the contacts tab lays its rows out hidden, and shows them later.
    main_ = showMainTabs();
    auto* view = static_cast<UserListView*>(main_->tabView(1));
    // The list-update notification arrives while tab 0 is in front, so the contacts view builds
    // its rows hidden.
    base::NotificationCenter::defaultCenter().post(ImNotifications::kUserListUpdate);
    ASSERT_TRUE(waitUntil([&] { return !view->treeRows().empty(); }));
    ASSERT_FALSE(view->isVisible());
    base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 1);
    driver.settle();
    ASSERT_TRUE(view->isVisible());

    // The table's viewport, the view and the entry strip share one width.
    const double width = view->tableView()->viewport()->width();
    EXPECT_EQ(width, view->width());
    QWidget* strip = view->findChild<QWidget*>("entryStrip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->width(), width);
    // Where a person sees the last button, a click opens its screen.
    const double gap = (width - 4 * 76) / 5;
    EXPECT_EQ(toolkit::frame(view->publicNumberBtn()), QRectF(gap + 3 * (76 + gap), 0, 76, 76));
    // The centre of the fourth button: its right edge is at width − gap, so its middle is 38 left
    // of that and 38 down.
    const QPoint seen = strip->mapTo(window_, QPointF(width - gap - 38, 38).toPoint());
    ASSERT_TRUE(driver.tapAt(window_, seen));
    driver.advance(0.5);
    EXPECT_EQ(topScreen()->objectName(), "PublicNumberVC");
}

TEST_F(ContactsTreeTest, TheEntryButtonsFollowTheFontSize) {
    UserListView* view = openTab();
    // Font size, then expected button side and title size: 18 gives 76 and 15, 16 gives 74 and 14,
    // 24 gives 82 and 18.
    struct Case {
        double font;
        double side;
        double title;
    } cases[] = {{18, 76, 15}, {16, 74, 14}, {24, 82, 18}};
    for (const auto& c : cases) {
        // The source returns the case's size; the font-update notification makes the view read it
        // again.
        ChatFontSize::setSource([&] { return c.font; });
        base::NotificationCenter::defaultCenter().post(ImNotifications::kNotificationCurrentFontUpdate);
        driver.settle();
        const double width = view->tableView()->viewport()->width();
        const double gap = (width - 4 * c.side) / 5;
        int k = 0;
        for (EntryButton* button : {view->friendBtn(), view->groupBtn(), view->notReadBtn(), view->publicNumberBtn()}) {
            EXPECT_EQ(toolkit::frame(button), QRectF(gap + k * (c.side + gap), 0, c.side, c.side)) << c.font;
            // The title size is read in points when the font has them, otherwise in pixels.
            EXPECT_EQ(button->font().pointSizeF() > 0 ? button->font().pointSizeF() : button->font().pixelSize(), c.title);
            // The title shows whole inside its row, below its icon.
            const double strip = view->findChild<QWidget*>("entryStrip")->height();
            // The title must fit below the icon and within both the strip's height and the
            // button's side.
            EXPECT_LE(button->titleTop() + QFontMetricsF(button->font()).height(), std::min(strip, c.side)) << c.font;
            EXPECT_GE(button->titleTop(), button->iconOrigin().y() + EntryButton::kIconSide) << c.font;
            ++k;
        }
        // The entry row's height stays the same at every font size.
        EXPECT_EQ(view->tableView()->rectForRowAtIndexPath({0, 0}).height(), UserListView::kEntryRowHeight);
    }
    qttest::ScreenDriver::savePng(window_, "contacts_entries_largest_font");
    EXPECT_EQ(view->friendBtn()->text(), "好友");
    EXPECT_EQ(view->groupBtn()->text(), "群组");
    EXPECT_EQ(view->notReadBtn()->text(), "未读消息");
    EXPECT_EQ(view->publicNumberBtn()->text(), "公众号");
    // Each opens its screen.
    struct Open {
        EntryButton* button;
        QString screen;
    } opens[] = {{view->friendBtn(), "FriendListViewController"}, {view->groupBtn(), "GroupListVC"},
                 {view->notReadBtn(), "MessageHelperVC"}, {view->publicNumberBtn(), "PublicNumberVC"}};
    // Each tap pushes a screen, checked by object name; popping back to the root readies the next
    // tap.
    for (const auto& o : opens) {
        ASSERT_TRUE(driver.tap(o.button));
        driver.advance(0.5);
        EXPECT_EQ(topScreen()->objectName(), o.screen);
        navigation_->popToRootViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(ContactsTreeTest, TheTreeIsBuiltOncePerUserAndAgainForAnother) {
    UserListView* view = openTab();
    const auto first = view->treeRows();
    EXPECT_EQ(ContactTreeLoader::builtFor(), jid("alice"));
    // The first sync's news comes from its own queue; the same user's tree
    // stays as it is.
    std::thread([] { base::NotificationCenter::defaultCenter().post(ImNotifications::kUserListUpdate); }).join();
    driver.settle();
    // A condition that holds at once, so this is one settle pass for whatever the post queued.
    ASSERT_TRUE(waitUntil([] { return true; }));
    EXPECT_EQ(view->treeRows(), first);
    // Another user signs in: his organisation replaces the old one.
    im().saveUserInfoWithName("carol", "secret");
    fetchTree(R"({"D":"Other","UL":[],"SD":[{"D":"客服部","UL":[{"U":"dave","N":"戴维"}],"SD":[]}]})");
    std::thread([] { base::NotificationCenter::defaultCenter().post(ImNotifications::kUserListUpdate); }).join();
    ASSERT_TRUE(waitUntil([&] { return view->treeRows() != first; }));
    // Only the new organisation's department sits under the root, and builtFor now names carol.
    EXPECT_EQ(names(view->treeRows()), (std::vector<std::string>{"PirunStaff", "客服部"}));
    EXPECT_EQ(ContactTreeLoader::builtFor(), jid("carol"));
}

TEST_F(ContactsTreeTest, ThePickerFindsPeopleByPinyinInitialsAndHandsOneOver) {
    struct Choices : UserListVCDelegate {
        std::vector<std::string> chosen;
        void selectContactWithJid(const std::string& jid) override { chosen.push_back(jid); }
    } choices;
    main_ = showMainTabs();
    auto* picker = qobject_cast<UserListVC*>(ContactsScreens::shared().makeUserListVC(&choices, true));
    main_->presentViewController(new ZarvoNavController(picker), false);
    ASSERT_TRUE(waitUntil([&] { return !picker->treeRows().empty(); }));
    // A department only opens.
    picker->selectRow(1);
    driver.settle();
    EXPECT_EQ(picker->treeRows().size(), 6u);
    EXPECT_TRUE(choices.chosen.empty());
    // The names' initials and pinyin find them.
    struct Search {
        QString text;
        std::vector<std::string> found;
    } searches[] = {{"zw", {jid("zhangwei")}}, {"LINA", {jid("lina")}}, {"chenj", {jid("chenjing")}}, {"nobody", {}}};
    for (const auto& s : searches) {
        picker->searchBar()->setText(s.text);
        // The search runs through the search bar delegate call, given the same text.
        picker->searchBarTextDidChange(picker->searchBar(), s.text);
        std::vector<std::string> found;
        for (const auto& row : picker->searchResults()) found.push_back(row.value("XmppId", ""));
        EXPECT_EQ(found, s.found) << s.text.toStdString();
    }
    // A search that finds nobody shows the tree; a touch then empties it.
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 6);
    ASSERT_TRUE(driver.tap(cellAt(picker->tableView(), 0)));
    EXPECT_EQ(picker->searchBar()->text(), "");
    // A person is handed over once, then the picker closes.
    picker->searchBar()->setText("zw");
    picker->searchBarTextDidChange(picker->searchBar(), "zw");
    // Row 0 of the results for zw is 张伟. The delegate gets his jid once, and the picker is
    // dismissed.
    picker->selectRow(0);
    EXPECT_EQ(choices.chosen, std::vector<std::string>{jid("zhangwei")});
    driver.advance(0.5);
    EXPECT_TRUE(window_->presentedViewControllers().isEmpty());
}

TEST_F(ContactsTreeTest, CancelClosesThePickerWithoutAnAnswer) {
    struct Choices : UserListVCDelegate {
        int calls = 0;
        void selectContactWithJid(const std::string&) override { ++calls; }
    } choices;
    main_ = showMainTabs();
    auto* picker = ContactsScreens::shared().makeUserListVC(&choices, true);
    main_->presentViewController(new ZarvoNavController(picker), false);
    driver.settle();
    // Cancel dismisses the picker without any delegate call.
    ASSERT_TRUE(driver.tap("cancelItem"));
    driver.advance(0.5);
    EXPECT_TRUE(window_->presentedViewControllers().isEmpty());
    EXPECT_EQ(choices.calls, 0);
}

}  // namespace
