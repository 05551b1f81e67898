// The friend list (its two groups, counts, order, badges and rebuilds), the
// search for new friends in the own domain and the second realm, and the
// tap-to-add header with the typed name checked before it becomes a JID.
#include "ContactsTestSupport.h"

#include "contacts/card/FYViewController.h"
#include "contacts/common/UnreadBadge.h"
#include "contacts/friends/AddIndexViewController.h"
#include "contacts/friends/AddSomeViewController.h"
#include "contacts/friends/FriendListCell.h"
#include "contacts/friends/FriendListViewController.h"
#include "contacts/friends/FriendTitleListCell.h"
#include "contacts/tree/ArrowView.h"

#include "app/navigation/ZarvoNavController.h"

#include "general/controls/SearchBar.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "service/ServicePaths.h"
#include "store/IMDataManager.h"

#include "toolkit/lists/TableView.h"

#include "base/NotificationCenter.h"

#include <QLabel>

#include <cmath>

namespace {

class FriendsTest : public contactstest::ContactsScreenTest {
protected:
    void SetUp() override {
        ContactsScreenTest::SetUp();
        showInNavigation(new ZarvoViewController);
    }
    // Stores the user first and then the friend row for its JID, with desc as the friend's
    // description. Mia is added without one.
    void addFriend(const std::string& user, const std::string& name, const std::string& desc = {}) {
        addUser(user, name);
        store().insertFriendWithUserId(user, jid(user), name, std::string(), desc, std::string(), base::Value(), 1, 1);
    }
    FriendListViewController* openList() {
        auto* list = new FriendListViewController;
        navigation_->pushViewController(list, false);
        driver.settle();
        return list;
    }
    // Lists the rows as the list holds them: group titles in brackets and friends by their stored
    // Name. One vector then shows both the order and which groups are open.
    std::vector<std::string> rowNames(FriendListViewController* list) {
        std::vector<std::string> out;
        for (const auto& item : list->dataSource())
            out.push_back(item->isParentNode ? "[" + item->name + "]" : item->contentValue.value("Name", ""));
        return out;
    }
};

// With no friends the list still has the friends title and the black-list title, and the friends
// title counts 0/0.
TEST_F(FriendsTest, AnEmptyListHasItsTwoTitles) {
    FriendListViewController* list = openList();
    EXPECT_EQ(rowNames(list), (std::vector<std::string>{"[好友]", "[黑名单]"}));
    auto* title = qobject_cast<FriendTitleListCell*>(cellAt(list->tableView(), 0));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->countLabel()->text(), "0/0");
    EXPECT_EQ(list->title(), "好友");
}

TEST_F(FriendsTest, FriendsOpenAndStayOpenAcrossARebuild) {
    addFriend("aaron", "Aaron", "研发部");
    addFriend("zoe", "Zoe", "市场部/品牌组/社交媒体运营小组/华东区域与华南区域联合项目");
    addFriend("mia", "Mia");
    // Twelve messages from Zoe give her unread badge a two-digit text.
    for (int i = 0; i < 12; ++i) addMessage(jid("zoe"), "z" + std::to_string(i), "hi", contactstest::todayAt(9, i));
    FriendListViewController* list = openList();
    auto* title = qobject_cast<FriendTitleListCell*>(cellAt(list->tableView(), 0));
    ASSERT_TRUE(title);
    // Nobody online: the store's order (name descending), counted 0 of 3.
    EXPECT_EQ(title->countLabel()->text(), "0/3");
    // Selecting the friends title opens the group. After 0.2 seconds its three friends sit between
    // the two titles, and the arrow has turned by π/2.
    list->selectRow(0);
    driver.advance(0.2);
    EXPECT_EQ(rowNames(list), (std::vector<std::string>{"[好友]", "Zoe", "Mia", "Aaron", "[黑名单]"}));
    EXPECT_TRUE(list->friendIsExpanded());
    // The title cell is fetched again because the rows have changed since the first lookup.
    title = qobject_cast<FriendTitleListCell*>(cellAt(list->tableView(), 0));
    EXPECT_NEAR(title->arrow()->angle(), M_PI / 2, 1e-9);
    auto* zoe = qobject_cast<FriendListCell*>(cellAt(list->tableView(), 1));
    auto* aaron = qobject_cast<FriendListCell*>(cellAt(list->tableView(), 3));
    ASSERT_TRUE(zoe && aaron);
    EXPECT_EQ(zoe->badge()->text(), "12");
    EXPECT_EQ(zoe->badge()->text().size(), 2);
    // Every friend row has a bottom line except the last one before the black-list title.
    EXPECT_TRUE(zoe->bottomLine()->isVisible());
    EXPECT_FALSE(aaron->bottomLine()->isVisible());  // the last friend
    // Zoe's row, with the long description and the badge, is expected to be taller than Aaron's.
    EXPECT_GT(list->tableView()->rectForRowAtIndexPath({0, 1}).height(),
              list->tableView()->rectForRowAtIndexPath({0, 3}).height());
    qttest::ScreenDriver::savePng(window_, "contacts-friends");

    // The black list turns its arrow and adds nothing.
    list->selectRow(4);
    driver.advance(0.2);
    EXPECT_EQ(list->dataSource().size(), 5u);
    EXPECT_TRUE(list->friendIsExpanded());
    // The friend sync's news rebuilds the rows, the friends open again.
    addFriend("bo", "Bo");
    // kFriendListUpdate rebuilds the rows from the store. Bo appears in the descending name order,
    // and the friends group is open again.
    base::NotificationCenter::defaultCenter().post(ImNotifications::kFriendListUpdate);
    driver.advance(0.2);
    EXPECT_EQ(rowNames(list), (std::vector<std::string>{"[好友]", "Zoe", "Mia", "Bo", "Aaron", "[黑名单]"}));
    // A friend opens the user card.
    list->selectRow(2);
    driver.advance(0.5);
    auto* card = qobject_cast<FYViewController*>(topScreen());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->userId(), jid("mia"));
}

TEST_F(FriendsTest, BadgeInsetsFollowTheDigits) {
    struct Case {
        int64_t count;
        QString text;
        double inset;
    } cases[] = {{0, "", 0}, {9, "9", 0}, {10, "10", 2}, {99, "99", 2}, {100, "99+", 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(UnreadBadge::textFor(c.count), c.text) << c.count;
        if (c.count) EXPECT_EQ(UnreadBadge::leftInsetFor(c.count), c.inset) << c.count;
    }
}

class FindFriendsTest : public FriendsTest {
protected:
    // Each search starts from the add index. A text brings up two rows, row 0 for the own domain
    // and row 1 for the second realm, and choosing one pushes the search screen.
    AddSomeViewController* searchIn(bool secondRealm, const QString& text) {
        auto* index = new AddIndexViewController;
        navigation_->pushViewController(index, false);
        driver.settle();
        EXPECT_EQ(index->tableView()->numberOfRowsInSection(0), 0);
        // After setText, the delegate method is called directly, so the screen handles the text as
        // if it had been typed.
        index->searchBar()->setText(text);
        index->searchBarTextDidChange(index->searchBar(), text);
        driver.settle();
        EXPECT_EQ(index->tableView()->numberOfRowsInSection(0), 2);
        EXPECT_TRUE(driver.findByText(QStringLiteral("找人(Zarvo)：%1").arg(text)));
        EXPECT_TRUE(driver.findByText(QStringLiteral("找人(Pirun)：%1").arg(text)));
        index->selectRow(secondRealm ? 1 : 0);
        driver.advance(0.5);
        auto* search = qobject_cast<AddSomeViewController*>(topScreen());
        EXPECT_TRUE(search);
        return search;
    }
    // The clock is not moved here, so each test decides whether the search pause has passed.
    void typeInto(AddSomeViewController* search, const QString& text) {
        search->searchBar()->setText(text);
        search->searchBarTextDidChange(search->searchBar(), text);
    }
};

TEST_F(FindFriendsTest, TheOwnDomainSearchRunsAfterAPauseAndTheHeaderKeepsItsText) {
    addUser("lina", "李娜");
    addUser("lin", "林");
    AddSomeViewController* search = searchIn(false, "li");
    EXPECT_FALSE(search->fromPirun());
    EXPECT_EQ(search->searchBar()->text(), "li");
    // The header that adds the typed name appears once the search bar has focus.
    search->searchBar()->becomeFirstResponder();
    driver.settle();
    ASSERT_TRUE(search->justDoItLabel());
    EXPECT_EQ(search->justDoItLabel()->text(), "点击加好友: li (用户名)");
    // In the own domain, results come only after a 0.11-second pause. Only lina matches "lina",
    // and the header keeps the text it first showed.
    typeInto(search, "lina");
    EXPECT_TRUE(search->searchResults().empty());  // not before the pause
    driver.advance(0.11);
    ASSERT_EQ(search->searchResults().size(), 1u);
    EXPECT_EQ(search->searchResults()[0].value("XmppId", ""), jid("lina"));
    EXPECT_EQ(search->justDoItLabel()->text(), "点击加好友: li (用户名)");
    // An empty text asks the store nothing.
    typeInto(search, "");
    driver.advance(0.11);
    EXPECT_TRUE(search->searchResults().empty());
    // A result opens the card to add the friend.
    typeInto(search, "lina");
    driver.advance(0.11);
    // Choosing a result pushes that user's card in add mode.
    search->selectRow(0);
    driver.advance(0.5);
    auto* card = qobject_cast<FYViewController*>(topScreen());
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isAddFriend());
    EXPECT_EQ(card->userId(), jid("lina"));
}

TEST_F(FindFriendsTest, TheHeaderOpensTheCardOfAValidNameOnly) {
    addUser("bob", "包博");
    // The search text is "bob smith", and the card expected from the header's add is jid("bob").
    AddSomeViewController* search = searchIn(false, "bob smith");
    search->searchBar()->becomeFirstResponder();
    driver.settle();
    search->addFriend();
    driver.advance(0.5);
    auto* card = qobject_cast<FYViewController*>(topScreen());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->userId(), jid("bob"));
    EXPECT_TRUE(card->isAddFriend());
    navigation_->popViewControllerAnimated(false);
    driver.settle();
    // Names that make no JID are refused with a message.
    for (const QString& typed : {QStringLiteral(""), QStringLiteral("@"), QStringLiteral("a/b"), QStringLiteral("x@evil")}) {
        // searchIn expects the index to offer two rows. The empty case therefore searches with a
        // space, then puts the empty text into the bar directly without calling the delegate.
        auto* other = searchIn(false, typed.isEmpty() ? QStringLiteral(" ") : typed);
        other->searchBar()->setText(typed);
        other->searchBar()->becomeFirstResponder();
        driver.settle();
        other->addFriend();
        ASSERT_TRUE(driver.lastAlert()) << typed.toStdString();
        // Each bad name (empty, a lone "@", one with "/", or one with its own "@" domain) gets the
        // same alert, and the search screen stays on top.
        EXPECT_EQ(driver.lastAlert()->message, "用户名无效。") << typed.toStdString();
        driver.pressAlertButton("确定");
        EXPECT_EQ(topScreen(), other);
        navigation_->popToRootViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(FindFriendsTest, TheSecondRealmIsSearchedOnAppearingAndOnTheSearchKey) {
    // The vcard search answers with Pete only for the keyword "pete". Any other keyword gets an
    // empty data array, and ret is true in both cases.
    service().setHandler("GET", ServicePaths::kSearchVcard, [](const RecordedRequest& r) {
        const std::string keyword = r.queryValue("keyword").value_or("");
        base::Value data = base::Value::array();
        if (keyword == "pete") data.push_back(base::Value{{"XmppId", "pete@zarvo.com"}, {"Name", "Pete"}, {"DescInfo", "外部伙伴"}});
        return StandInResponse::json(base::Value{{"ret", true}, {"data", data}}.dump());
    });
    AddSomeViewController* search = searchIn(true, "pete");
    // In the second realm the search runs as soon as the screen appears, so waiting for it to
    // finish yields Pete without any typing.
    ASSERT_TRUE(waitUntil([&] { return !search->isSearching() && search->searchResults().size() == 1; }));
    EXPECT_EQ(search->searchResults()[0].value("Name", ""), "Pete");
    ASSERT_TRUE(search->justDoItLabel());
    // The header follows the text; the results wait for the search key.
    typeInto(search, "nobody");
    EXPECT_EQ(search->justDoItLabel()->text(), "点击加好友: nobody (用户名)");
    driver.advance(0.2);
    EXPECT_EQ(search->searchResults().size(), 1u);
    // The search key sends "nobody", and the handler answers it with no rows.
    search->searchBarSearchButtonClicked(search->searchBar());
    ASSERT_TRUE(waitUntil([&] { return !search->isSearching() && search->searchResults().empty(); }));
    // The header's user is in the second realm's domain.
    typeInto(search, "pete");
    search->addFriend();
    driver.advance(0.5);
    auto* card = qobject_cast<FYViewController*>(topScreen());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->userId(), "pete@zarvo.com");
}

}  // namespace
