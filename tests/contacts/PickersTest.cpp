// The forwarding picker through the shell's seam (forwarding, sharing
// without a message, search by pinyin, cancel, the friend and group pickers
// it pushes), the group list in both its modes, and the friend picker.
#include "ContactsTestSupport.h"

#include "contacts/friends/FriendListCell.h"
#include "contacts/groups/GroupListVC.h"
#include "contacts/groups/GroupListVCDelegate.h"
#include "contacts/groups/UIGroupViewCell.h"
#include "contacts/pickers/ContactSelectionViewController.h"
#include "contacts/pickers/FriendListSelectionVC.h"
#include "contacts/pickers/FriendListSelectionVCDelegate.h"
#include "contacts/pickers/UserListVC.h"
#include "contacts/tree/UserListView.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/ChatScreens.h"
#include "app/seams/ContactSelection.h"
#include "app/seams/ContactsScreens.h"
#include "app/seams/PlaceholderScreen.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/controls/SearchBar.h"
#include "im/manager/KX_IMManager.h"
#include "im/model/Message.h"
#include "store/IMDataManager.h"

#include "toolkit/lists/TableView.h"
#include "base/NotificationCenter.h"
#include "toolkit/screens/Window.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QPointer>

#include <algorithm>
#include <functional>

namespace {

// A chat screen that opens the picker and keeps it as the chat screens do:
// the handle goes with the screen.
class Opener : public ZarvoViewController {
public:
    // The opener owns the picker handle, so the handle is destroyed with this screen. present()
    // assigns a new one on each call, which drops any earlier handle.
    std::unique_ptr<ContactSelection> picker;
};

// What the QR card screen or the red-packet overlay would be.
class ShareTarget : public QObject, public ContactSelectionViewControllerDelegate {
public:
    // Records the pushed chat's userId property, or an empty string for a null chat. It also
    // snapshots the picker's selection info inside the callback, so `info` shows what was set
    // before the delegate heard.
    void contactSelectionViewControllerChatVC(ContactSelection& picker, toolkit::ViewController* chat) override {
        chats.push_back(chat ? chat->property("userId").toString().toStdString() : "");
        info = picker.getSelectInfoDic();
    }
    // Works like the chat callback but reads groupID. A group choice lands in `groups` and never
    // in `chats`.
    void contactSelectionViewControllerGroupChatVC(ContactSelection& picker, toolkit::ViewController* chat) override {
        groups.push_back(chat ? chat->property("groupID").toString().toStdString() : "");
        info = picker.getSelectInfoDic();
    }
    // Each callback appends, so these vectors show how many times the delegate was called and in
    // what order. `info` keeps only the last snapshot.
    std::vector<std::string> chats;
    std::vector<std::string> groups;
    base::Value info;
};

// Chat screens that note what their conversation holds when they load,
// which is what their first page shows.
class LoadWatchingChatScreens : public ChatScreens {
public:
    // The callback gets the userId the screen was made for. It runs when that screen loads, not
    // when the factory makes it.
    explicit LoadWatchingChatScreens(std::function<void(const std::string&)> loaded) : loaded_(std::move(loaded)) {}
    toolkit::ViewController* makeChatVC(const std::string& userId, const std::string& name) override {
        // userId is captured by value, so each screen reports its own conversation. The factory
        // itself is captured through `this`.
        auto* screen = new Screen(QString::fromStdString(name), [this, userId] { loaded_(userId); });
        // The tests read this property to tell which conversation the top screen shows, as
        // ShareTarget does for the delegate.
        screen->setProperty("userId", QString::fromStdString(userId));
        return screen;
    }

private:
    // Named "ImChatVC" through PlaceholderScreen so that stack() and the objectName checks treat
    // it like the real chat screen.
    class Screen : public PlaceholderScreen {
    public:
        Screen(const QString& title, std::function<void()> loaded)
            : PlaceholderScreen("ImChatVC", title), loaded_(std::move(loaded)) {}
        // The base load runs first and the callback after it. The callback is where the test reads
        // the store, so what it sees is what the chat's first page would hold.
        void viewDidLoad() override {
            PlaceholderScreen::viewDidLoad();
            loaded_();
        }

    private:
        std::function<void()> loaded_;
    };
    std::function<void(const std::string&)> loaded_;
};

class PickersTest : public contactstest::ContactsScreenTest {
protected:
    // Sets up two users with one message each (bob at 9:00, lina at 8:00) and two groups. Only the
    // product group gets a message and the stored member alice, so only it has a recent row of its
    // own.
    void SetUp() override {
        ContactsScreenTest::SetUp();
        addUser("bob", "包博");
        addUser("lina", "李娜");
        addMessage(jid("bob"), "b1", "你好", contactstest::todayAt(9, 0));
        addMessage(jid("lina"), "l1", "在吗", contactstest::todayAt(8, 0));
        addGroup("product@conference.localhost", "产品讨论组");
        addGroup("ops@conference.localhost", "Ops Team");
        addGroupMessage("product@conference.localhost", "bob", "g1", "开会", contactstest::todayAt(7, 0));
        store().insertGroupMember(base::Value{{"name", "alice"}, {"jid", jid("alice")}, {"affiliation", "member"}},
                                  std::string("product@conference.localhost"));
        // The main tabs must be up before the opener is pushed, so the stack reads main screen
        // then linaChat.
        main_ = showMainTabs();
        // The conversation with lina is open above the main screen.
        opener_ = new Opener;
        // This object name lets stack() tell the opener apart from the "ImChatVC" screen that a
        // forward or share pushes.
        opener_->setObjectName("linaChat");
        navigation_->pushViewController(opener_, false);
        driver.settle();
    }
    // Message and delegate are set on a fresh seam picker before its screen is presented. A null
    // message means sharing: the tests then expect the delegate to hear the choice instead of a
    // copy being sent. The screen gets its own ZarvoNavController so the friend and group pickers
    // can be pushed onto it.
    ContactSelectionViewController* present(std::shared_ptr<Message> message, ContactSelectionViewControllerDelegate* delegate) {
        opener_->picker = ContactsScreens::shared().makeContactSelection();
        opener_->picker->setMessage(std::move(message));
        opener_->picker->setDelegate(delegate);
        auto* screen = qobject_cast<ContactSelectionViewController*>(opener_->picker->screen());
        opener_->presentViewController(new ZarvoNavController(screen), false);
        driver.settle();
        return screen;
    }
    // Linear search of itemArray by XmppId. The index equals the table row. Returns -1 when the
    // jid is not among the recent rows.
    int recentRow(ContactSelectionViewController* picker, const std::string& jid) {
        for (size_t i = 0; i < picker->itemArray().size(); ++i)
            if (picker->itemArray()[i].value("XmppId", "") == jid) return static_cast<int>(i);
        return -1;
    }
    // Returns the object names of the main navigation stack, bottom to top. Right after SetUp this
    // is {"ZarvoMainVC", "linaChat"}.
    std::vector<std::string> stack() {
        std::vector<std::string> names;
        for (auto* screen : navigation_->viewControllers()) names.push_back(screen->objectName().toStdString());
        return names;
    }
    // Sets the text and then calls the delegate method directly, as typing would. The tests do not
    // rely on setText alone to start a search.
    void search(ContactSelectionViewController* picker, const QString& text) {
        picker->searchBar()->setText(text);
        picker->searchBarTextDidChange(picker->searchBar(), text);
    }

    ZarvoMainVC* main_ = nullptr;
    QPointer<Opener> opener_;
};

TEST_F(PickersTest, ForwardingAnImageOpensTheChatAndSendsACopy) {
    auto image = std::make_shared<Message>();
    // Body, extra information and type are what the copy must carry. The id is set so that the
    // copy can be told apart by a different MsgId.
    image->message = R"({"FileUrl":"f/1.jpg","Width":80,"Height":60})";
    image->extendInformation = R"({"w":80})";
    image->messageType = 3;
    image->setMessageId("ORIGINAL");
    ContactSelectionViewController* picker = present(image, nullptr);
    EXPECT_EQ(picker->title(), "发送到");
    ASSERT_TRUE(driver.findByText("最近"));
    // Taps bob's recent row by its index in itemArray, which is its row in the table.
    ASSERT_TRUE(driver.tap(cellAt(picker->tableView(), recentRow(picker, jid("bob")))));
    // Advancing half a second lets the dismissal and the push finish.
    driver.advance(0.5);
    // The picker is gone, lina's chat too: bob's chat stands above the main screen.
    EXPECT_TRUE(window_->presentedViewControllers().isEmpty());
    // linaChat is gone from the stack. The forward replaces the opener's conversation rather than
    // pushing above it.
    EXPECT_EQ(stack(), (std::vector<std::string>{"ZarvoMainVC", "ImChatVC"}));
    EXPECT_EQ(topScreen()->property("userId").toString().toStdString(), jid("bob"));
    EXPECT_EQ(topScreen()->title(), "包博");
    // One new message with the same body, extra information and type.
    ASSERT_TRUE(waitUntil([&] { return store().getMgsListBySessionIdWithLimitWihtOffset(jid("bob"), 10, 0).size() >= 2; }));
    bool copied = false;
    for (const auto& row : store().getMgsListBySessionIdWithLimitWihtOffset(jid("bob"), 10, 0)) {
        // Only type-3 rows are checked, which skips bob's earlier text message. The copy must have
        // a new MsgId and MsgDirection 0.
        if (row.value("MsgType", 0) != 3) continue;
        copied = true;
        EXPECT_NE(row.value("MsgId", ""), "ORIGINAL");
        EXPECT_EQ(row.value("MsgDirection", -1), 0);
    }
    EXPECT_TRUE(copied);
}

TEST_F(PickersTest, TheChatOpenedForAForwardFindsTheCopyOnItsFirstPage) {
    std::vector<std::string> storedAtLoad;
    // Swaps in the watching chat factory so the test sees what the store holds at the moment bob's
    // chat loads.
    ChatScreens::install(std::make_unique<LoadWatchingChatScreens>([&](const std::string& userId) {
        for (const auto& row : store().getMgsListBySessionIdWithLimitWihtOffset(userId, 10, 0))
            storedAtLoad.push_back(row.value("Content", ""));
    }));
    // Restore's destructor puts back a default ChatScreens on every exit from the test, including
    // a failed ASSERT. Later tests therefore do not get the watcher.
    struct Restore {
        ~Restore() { ChatScreens::install(std::make_unique<ChatScreens>()); }
    } restore;
    auto text = std::make_shared<Message>();
    text->message = "转发的话";
    text->messageType = 1;
    text->setMessageId("ORIGINAL");
    ContactSelectionViewController* picker = present(text, nullptr);
    ASSERT_TRUE(driver.tap(cellAt(picker->tableView(), recentRow(picker, jid("bob")))));
    driver.advance(0.5);
    EXPECT_EQ(topScreen()->property("userId").toString().toStdString(), jid("bob"));
    // The copy's text must already be in the store when bob's chat loads, or its first page would
    // not show it.
    EXPECT_NE(std::find(storedAtLoad.begin(), storedAtLoad.end(), "转发的话"), storedAtLoad.end())
        << "the chat loaded before the copy was stored";
}

TEST_F(PickersTest, SharingWithoutAMessageHandsTheChatToTheDelegate) {
    ShareTarget target;
    ContactSelectionViewController* picker = present(nullptr, &target);
    // "li" matches lina alone among the users, so the single result is row 0.
    search(picker, "li");
    ASSERT_EQ(picker->searchResults().size(), 1u);
    picker->selectRow(0);
    driver.advance(0.5);
    EXPECT_EQ(target.chats, std::vector<std::string>{jid("lina")});
    // ShareTarget copies the info inside the callback. Equality here shows the picker filled
    // userId and isGroup before calling the delegate.
    EXPECT_EQ(target.info, (base::Value{{"userId", jid("lina")}, {"isGroup", false}}));
    // Sharing also pops linaChat and pushes the chat, as forwarding does.
    EXPECT_EQ(stack(), (std::vector<std::string>{"ZarvoMainVC", "ImChatVC"}));

    // A group: the delegate hears before the chat is pushed; its unread goes.
    Opener* again = new Opener;
    // The first opener was popped by the share. opener_ is a QPointer, so a new opener must be
    // pushed and stored before presenting again.
    navigation_->pushViewController(again, false);
    opener_ = again;
    driver.settle();
    // The same target is reused, so `chats` still holds lina while `groups` receives the group.
    picker = present(nullptr, &target);
    // Groups are among the recent rows, found by their jid like users.
    picker->selectRow(recentRow(picker, "product@conference.localhost"));
    driver.advance(0.5);
    EXPECT_EQ(target.groups, std::vector<std::string>{"product@conference.localhost"});
    EXPECT_EQ(target.info, (base::Value{{"userId", "product@conference.localhost"}, {"isGroup", true}}));
    EXPECT_EQ(topScreen()->objectName(), "ImGroupChatVC");
    EXPECT_EQ(topScreen()->title(), "产品讨论组");
}

TEST_F(PickersTest, SearchFindsGroupsByPinyinAndUsersAndShowsTheRecentOtherwise) {
    ContactSelectionViewController* picker = present(nullptr, nullptr);
    const int recent = picker->tableView()->numberOfRowsInSection(0);
    // Three recent rows: bob, lina and the product group, each of which has a message in the
    // fixture.
    EXPECT_EQ(recent, 3);
    // Lowercase pinyin, uppercase pinyin and the characters all find the same group, so group
    // matching ignores case.
    for (const QString& text : {QStringLiteral("chanpin"), QStringLiteral("CHANPIN"), QStringLiteral("产品")}) {
        search(picker, text);
        ASSERT_EQ(picker->searchGroupResults().size(), 1u) << text.toStdString();
        EXPECT_EQ(picker->searchGroupResults()[0].value("Name", ""), "产品讨论组");
        // Result rows leave out the pinyin key, even though the kept groups hold it, as the last
        // check shows.
        EXPECT_FALSE(picker->searchGroupResults()[0].contains("pinyin"));
    }
    // While the search finds only groups, the table shows that one group as a UIGroupViewCell.
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(qobject_cast<UIGroupViewCell*>(cellAt(picker->tableView(), 0)));
    // Both a query with no match and an empty query fall back to the recent rows, not an empty
    // table.
    search(picker, "zzz");
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), recent);
    search(picker, "");
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), recent);
    // The pinyin is kept with the groups once made.
    EXPECT_TRUE(picker->myGroups()[0].contains("pinyin"));
}

TEST_F(PickersTest, CancelClosesThePickerAndSendsNothing) {
    ShareTarget target;
    auto text = std::make_shared<Message>();
    text->message = "转发的内容";
    text->messageType = 1;
    ContactSelectionViewController* picker = present(text, &target);
    Q_UNUSED(picker);
    // The tap finds the cancel item by its object name.
    ASSERT_TRUE(driver.tap("cancelItem"));
    driver.advance(0.5);
    EXPECT_TRUE(window_->presentedViewControllers().isEmpty());
    // Unlike a choice, cancel leaves linaChat on the stack.
    EXPECT_EQ(stack(), (std::vector<std::string>{"ZarvoMainVC", "linaChat"}));
    EXPECT_TRUE(target.chats.empty());
    // Nothing was chosen, so the selection info stays the default empty Value.
    EXPECT_EQ(opener_->picker->getSelectInfoDic(), base::Value());
}

TEST_F(PickersTest, AChoiceInThePushedFriendPickerClosesTheWholePicker) {
    // Lina is stored as a friend so the pushed friend picker lists exactly one entry.
    store().insertFriendWithUserId("lina", jid("lina"), "李娜", std::string(), std::string("研发部"), std::string(),
                                   base::Value(), 1, 1);
    auto text = std::make_shared<Message>();
    text->message = "看看这个";
    text->messageType = 1;
    ContactSelectionViewController* picker = present(text, nullptr);
    ASSERT_TRUE(driver.tap(picker->friendsButton()));
    driver.advance(0.5);
    // The friend picker is pushed on the picker's own navigation controller, not on the main one.
    auto* friends = qobject_cast<FriendListSelectionVC*>(picker->navigationController()->topViewController());
    ASSERT_TRUE(friends);
    EXPECT_EQ(friends->friendList().size(), 1u);
    friends->selectRow(0);
    driver.advance(0.5);
    // A choice in the pushed friend picker dismisses the whole presented controller, not just the
    // friend screen.
    EXPECT_TRUE(window_->presentedViewControllers().isEmpty());
    EXPECT_EQ(topScreen()->property("userId").toString().toStdString(), jid("lina"));
}

TEST_F(PickersTest, AChoiceInThePushedGroupListClosesTheWholePicker) {
    ContactSelectionViewController* picker = present(nullptr, nullptr);
    ASSERT_TRUE(driver.tap(picker->groupsButton()));
    driver.advance(0.5);
    auto* groups = qobject_cast<GroupListVC*>(picker->navigationController()->topViewController());
    ASSERT_TRUE(groups);
    // The groups by name: "Ops Team" before "产品讨论组"; alice is a stored
    // member of the second only.
    ASSERT_EQ(groups->myGroupListArray().size(), 2u);
    // Row 1 is the product group, where alice is a stored member. A chat opens rather than the
    // group card that non-members get.
    groups->selectRow(1);
    driver.advance(0.5);
    EXPECT_TRUE(window_->presentedViewControllers().isEmpty());
    EXPECT_EQ(topScreen()->objectName(), "ImGroupChatVC");
    EXPECT_EQ(topScreen()->property("groupID").toString(), "product@conference.localhost");
}

// A click on a picker's search field begins a search there: the press that
// gives the field its focus is not taken for a touch beside a field being
// edited, which would close it again.
TEST_F(PickersTest, EachPickersSearchFieldTakesWhatTheUserTypesAfterAClick) {
    // Taps the bar's "textField" child, then checks that the bar became first responder. It then
    // types into whatever widget holds Qt focus, so the text only reaches the bar if focus and
    // responder agree.
    const auto typesInto = [this](SearchBar* bar, const char* picker) {
        SCOPED_TRACE(picker);
        ASSERT_TRUE(bar);
        auto* field = bar->findChild<QWidget*>("textField");
        ASSERT_TRUE(field);
        ASSERT_TRUE(driver.tap(field));
        driver.settle();
        EXPECT_TRUE(bar->isFirstResponder());
        // keyClicks targets QApplication::focusWidget, so a click that left focus elsewhere would
        // leave the bar's text empty.
        QTest::keyClicks(QApplication::focusWidget(), "li");
        driver.settle();
        EXPECT_EQ(bar->text(), "li");
    };
    store().insertFriendWithUserId("lina", jid("lina"), "李娜", std::string(), std::string("研发部"), std::string(),
                                   base::Value(), 1, 1);
    ContactSelectionViewController* picker = present(nullptr, nullptr);
    typesInto(picker->searchBar(), "send to");
    ASSERT_TRUE(driver.tap(picker->friendsButton()));
    driver.advance(0.5);
    auto* friends = qobject_cast<FriendListSelectionVC*>(picker->navigationController()->topViewController());
    ASSERT_TRUE(friends);
    typesInto(friends->searchBar(), "friends");
    // The whole picker is dismissed before the user list is presented from the same opener.
    picker->navigationController()->dismissViewControllerAnimated(false);
    driver.settle();

    // The user list comes from the seam and gets its own navigation controller, like the send-to
    // picker.
    auto* users = qobject_cast<UserListVC*>(ContactsScreens::shared().makeUserListVC(nullptr, true));
    ASSERT_TRUE(users);
    opener_->presentViewController(new ZarvoNavController(users), false);
    driver.settle();
    typesInto(users->searchBar(), "people");
}

class GroupListTest : public contactstest::ContactsScreenTest {
protected:
    // Sets up three groups, one with a Latin name. Alice is a stored member of the product group
    // only; the others test the non-member path.
    void SetUp() override {
        ContactsScreenTest::SetUp();
        addGroup("product@conference.localhost", "产品讨论组");
        addGroup("ops@conference.localhost", "Ops Team");
        addGroup("sales@conference.localhost", "销售一部");
        store().insertGroupMember(base::Value{{"name", "alice"}, {"jid", jid("alice")}, {"affiliation", "member"}},
                                  std::string("product@conference.localhost"));
        main_ = showMainTabs();
        list_ = new GroupListVC;
        navigation_->pushViewController(list_, false);
        driver.settle();
    }
    // Each row is scrolled into view before its cell is read, so rows below the visible area are
    // read too.
    std::vector<std::string> shown() {
        std::vector<std::string> names;
        for (int i = 0; i < list_->tableView()->numberOfRowsInSection(0); ++i) {
            list_->tableView()->scrollToRowAtIndexPath({0, i}, toolkit::TableView::ScrollPosition::None, false);
            // The static_cast assumes every row of this list is a UIGroupViewCell.
            names.push_back(static_cast<UIGroupViewCell*>(cellAt(list_->tableView(), i))->userName());
        }
        return names;
    }
    void search(const QString& text) {
        list_->searchBar()->setText(text);
        list_->searchBarTextDidChange(list_->searchBar(), text);
        driver.settle();
    }
    // Scrolls to the top first so the section title is in place. Returns an empty QString when no
    // label named "sectionTitle" exists.
    QString header() {
        list_->tableView()->setContentOffset(QPointF(0, 0));
        driver.settle();
        auto* title = list_->findChild<QLabel*>("sectionTitle");
        return title ? title->text() : QString();
    }

    ZarvoMainVC* main_ = nullptr;
    GroupListVC* list_ = nullptr;
};

TEST_F(GroupListTest, SearchesByNameAndPinyinAndCountsEveryGroup) {
    EXPECT_EQ(list_->title(), "群组");
    // The Latin name comes first, then the two Chinese names.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Ops Team", "产品讨论组", "销售一部"}));
    EXPECT_EQ(header(), "我的群组(3)");
    search("CHANPIN");
    EXPECT_EQ(shown(), std::vector<std::string>{"产品讨论组"});
    // The header keeps counting every group, 3, while only one is shown.
    EXPECT_EQ(header(), "我的群组(3)");
    // Lowercase "team" finds "Ops Team", so name matching ignores case.
    search("team");
    EXPECT_EQ(shown(), std::vector<std::string>{"Ops Team"});
    search("xiaoshou");
    EXPECT_EQ(shown(), std::vector<std::string>{"销售一部"});
    // A touch in the top-right corner while typing clears the search.
    list_->searchBar()->becomeFirstResponder();
    list_->touchAt(QPointF(list_->width() - 40, 30));
    EXPECT_EQ(list_->searchBar()->text(), "");
    EXPECT_EQ(shown().size(), 3u);
}

// The search is typed into the field the user taps.
TEST_F(GroupListTest, ATapOnTheSearchFieldLetsTheUserTypeASearch) {
    auto* field = list_->searchBar()->findChild<QWidget*>("textField");
    ASSERT_TRUE(field);
    ASSERT_TRUE(driver.tap(field));
    driver.settle();
    EXPECT_TRUE(list_->searchBar()->isFirstResponder());
    QTest::keyClicks(QApplication::focusWidget(), "team");
    driver.settle();
    EXPECT_EQ(list_->searchBar()->text(), "team");
    EXPECT_EQ(shown(), std::vector<std::string>{"Ops Team"});
}

TEST_F(GroupListTest, OpenedFromTheContactsTabItsHeaderShowsWhole) {
    // The pushed list is popped first, so only the copy opened from the contacts tab is on screen.
    navigation_->popViewControllerAnimated(false);
    driver.settle();
    // Posting the tab notification with index 1 selects the contacts tab, whose group button
    // pushes the list.
    base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 1);
    driver.settle();
    auto* contacts = static_cast<UserListView*>(main_->tabView(1));
    ASSERT_TRUE(driver.tap(contacts->groupBtn()));
    driver.advance(0.5);
    auto* list = qobject_cast<GroupListVC*>(topScreen());
    ASSERT_NE(list, nullptr);
    auto* title = list->findChild<QLabel*>("sectionTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "我的群组(3)");
    // clippedTexts must be empty, meaning no label on screen, the header included, is cut off.
    EXPECT_TRUE(driver.clippedTexts().isEmpty()) << qPrintable(driver.clippedTexts().join("\n"));
}

TEST_F(GroupListTest, MembersGetTheChatOthersTheGroupCard) {
    list_->selectRow(0);  // Ops Team: no stored membership
    driver.advance(0.5);
    EXPECT_EQ(topScreen()->objectName(), "GroupCardVC");
    navigation_->popViewControllerAnimated(false);
    driver.settle();
    list_->selectRow(1);  // 产品讨论组
    driver.advance(0.5);
    EXPECT_EQ(topScreen()->objectName(), "ImGroupChatVC");
    EXPECT_EQ(topScreen()->property("groupID").toString(), "product@conference.localhost");
    // Opening a group chat from the list leaves the tab bar on the first tab.
    EXPECT_EQ(main_->tabBar()->selectedIndex(), 0u);
    // A search result opens its chat without the membership test.
    navigation_->popViewControllerAnimated(false);
    driver.settle();
    search("ops");
    list_->selectRow(0);
    driver.advance(0.5);
    EXPECT_EQ(topScreen()->objectName(), "ImGroupChatVC");
    EXPECT_EQ(topScreen()->title(), "Ops Team");
}

TEST_F(GroupListTest, FriendPickerSearchIgnoresCaseAndKeepsNamelessFriendsChoosable) {
    store().insertFriendWithUserId("lina", jid("lina"), "李娜", std::string(), std::string("研发部"), std::string(),
                                   base::Value(), 1, 1);
    // Anon's display name is empty, to check that a nameless friend is still listed and can be
    // chosen.
    store().insertFriendWithUserId("anon", jid("anon"), "", std::string(), std::string(), std::string(), base::Value(), 1, 1);
    struct Choices : FriendListSelectionVCDelegate {
        std::vector<std::string> chosen;
        void selectContactWithJid(const std::string& jid) override { chosen.push_back(jid); }
    } choices;
    auto* picker = new FriendListSelectionVC;
    picker->setDelegate(&choices);
    navigation_->pushViewController(picker, false);
    driver.settle();
    // Uppercase, lowercase and the Chinese character each give lina as the only result.
    for (const QString& text : {QStringLiteral("LINA"), QStringLiteral("lina"), QStringLiteral("李")}) {
        picker->searchBar()->setText(text);
        picker->searchBarTextDidChange(picker->searchBar(), text);
        ASSERT_EQ(picker->searchResults().size(), 1u) << text.toStdString();
        EXPECT_EQ(picker->searchResults()[0].value("XmppId", ""), jid("lina"));
    }
    picker->searchBar()->setText("zzz");
    picker->searchBarTextDidChange(picker->searchBar(), "zzz");
    // Unlike the send-to picker, a query with no match empties this table instead of falling back.
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 0);
    picker->searchBar()->setText("");
    picker->searchBarTextDidChange(picker->searchBar(), "");
    // An empty query shows both friends, the nameless one included.
    ASSERT_EQ(picker->tableView()->numberOfRowsInSection(0), 2);
    // The list order is not assumed, so anon's index is picked from the first entry.
    int anon = picker->friendList()[0].value("XmppId", "") == jid("anon") ? 0 : 1;
    picker->selectRow(anon);
    // The delegate hears the jid exactly once.
    EXPECT_EQ(choices.chosen, std::vector<std::string>{jid("anon")});
    // The picker neither pops nor closes itself.
    EXPECT_EQ(topScreen(), picker);
}

}  // namespace
