// The main tabs: selection by "kNotifySelectTab", the chat tab's unread
// badge from the store, the connection overlay following the work state,
// and the global search of users and groups with the result opening its
// chat above the tabs.
#include "AppTestSupport.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/ChatScreens.h"
#include "app/seams/MainTabView.h"
#include "app/seams/PlaceholderScreen.h"
#include "app/tabs/CustomTabBarButton.h"
#include "app/tabs/SearchDisplayController.h"
#include "app/tabs/SearchResultCell.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/controls/SearchBar.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/ImSettingsKeys.h"
#include "im/manager/KX_IMManager.h"
#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationBar.h"
#include "toolkit/screens/NavigationItem.h"
#include "toolkit/screens/Window.h"

#include "base/AppHome.h"
#include "base/NotificationCenter.h"

#include <QLabel>
#include <QPointer>

#include <filesystem>
#include <memory>

namespace {

// Each test starts on the main tabs, inside a navigation controller that is the window's root,
// over a fresh store holding two users, two groups and three messages from lina.
class ZarvoMainVCTest : public apptest::AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        // The store is opened and filled before the tabs are made, so the tabs read these rows
        // when they load.
        store_ = IMDataManager::shareInstanceWihtDBPath(home_->path() + "/data.dat");
        // The domain is the one the message and group ids below are written with.
        store_->setDomain("zarvo.local");
        store_->bulkInsertUserInfos(base::Value::array(
            {{{"U", "zhangwei"}, {"N", "张伟"}, {"D", "研发部"}}, {{"U", "lina"}, {"N", "李娜"}, {"D", "产品部"}}}));
        store_->insertGroupName("product@conference.zarvo.local", std::string("产品讨论组"));
        store_->insertGroupName("ops@conference.zarvo.local", std::string("Ops Team"));
        // Three messages, M0 to M2, from lina; the chat tab's badge counts them as 3.
        for (int i = 0; i < 3; ++i)
            store_->insertMessageWihtMsgId("M" + std::to_string(i), std::string("lina@zarvo.local"),
                                           std::string("lina@zarvo.local"), std::string("me@zarvo.local"),
                                           std::string("你好"), 0, 1, 0, 1, 1700000000 + i, 0);
        main_ = new ZarvoMainVC;
        nav_ = new ZarvoNavController(main_);
        window()->setRootViewController(nav_);
        // Settling lets the tabs lay out and make their first reads before any test looks.
        driver.settle();
    }
    void TearDown() override {
        // The store is closed before the base teardown runs.
        store_->closeDataBase();
        AppScreenTest::TearDown();
    }
    // The number label on the first tab's button, the chat tab.
    QLabel* badge() { return main_->tabBar()->buttonAtIndex(0)->badgeNumberLabel(); }
    // Sets the bar's text and hands the change to the display controller as typing would, then
    // lets 0.2 s of the virtual clock pass before the results are read.
    void search(const QString& text) {
        main_->mySearchDisplayController()->searchBar()->setText(text);
        main_->mySearchDisplayController()->searchBarTextDidChange(main_->mySearchDisplayController()->searchBar(), text);
        driver.advance(0.2);
    }
    // User names come first, then group names, each in the order the controller holds them; a row
    // without a Name adds an empty string.
    QStringList resultNames() {
        QStringList names;
        for (const auto& row : main_->searchResults()) names << QString::fromStdString(row.value("Name", ""));
        for (const auto& row : main_->searchGroupResults()) names << QString::fromStdString(row.value("Name", ""));
        return names;
    }

    std::shared_ptr<IMDataManager> store_;
    ZarvoMainVC* main_ = nullptr;
    ZarvoNavController* nav_ = nullptr;
};

TEST_F(ZarvoMainVCTest, ShowsTheChatTabWithItsUnreadBadgeAndTheConnectionOverlay) {
    EXPECT_EQ(main_->tabBar()->selectedIndex(), 0u);
    EXPECT_TRUE(main_->tabView(0)->isVisible());
    EXPECT_FALSE(main_->tabView(1)->isVisible());
    EXPECT_TRUE(badge()->isVisible());
    EXPECT_EQ(badge()->text(), "3");

    // The overlay follows the work state: shown at state 1 and hidden at state 3; state 0 is put
    // back at the end of the test.
    KX_IMManager::sharedInstance()->setAppWorkState(1);
    driver.settle();
    EXPECT_TRUE(main_->isLoadingViewShown());
    KX_IMManager::sharedInstance()->setAppWorkState(3);
    driver.settle();
    EXPECT_FALSE(main_->isLoadingViewShown());
    EXPECT_TRUE(driver.find("globalSearchBar")->isVisible());
    qttest::ScreenDriver::savePng(window(), "main-tabs");
    // No label on the screen may have its text cut off.
    EXPECT_TRUE(driver.clippedTexts().isEmpty()) << driver.clippedTexts().join("\n").toStdString();

    // Reading the messages elsewhere: the badge follows the count.
    for (int i = 0; i < 3; ++i) store_->updateMsgState(16, "M" + std::to_string(i));
    // After the store marks all three messages read, the post prompts a new count, and the wait
    // allows the badge to hide some time after the post.
    base::NotificationCenter::defaultCenter().post(ImNotifications::kMsgNotReadCountChange);
    ASSERT_TRUE(apptest::waitUntil([&] { return !badge()->isVisible(); }));
    KX_IMManager::sharedInstance()->setAppWorkState(0);
}

// Four tabs, 0 to 3, and only integer indexes in range select one: 4 and -1 keep tab 3, and the
// string "2" keeps tab 1. The navigation bar is hidden only on tab 3. Each case starts from the
// tab the case before it left.
TEST_F(ZarvoMainVCTest, NotifySelectTabSelectsValidIndexesOnly) {
    struct Case {
        base::Value index;
        unsigned selected;
        bool barHidden;
    } cases[] = {{3, 3, true}, {4, 3, true}, {-1, 3, true}, {1, 1, false}, {"2", 1, false}, {0, 0, false}};
    for (const auto& c : cases) {
        base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, c.index);
        driver.settle();
        EXPECT_EQ(main_->tabBar()->selectedIndex(), c.selected) << c.index.dump();
        EXPECT_EQ(nav_->isNavigationBarHidden(), c.barHidden) << c.index.dump();
        EXPECT_TRUE(main_->tabView(c.selected)->isVisible());
    }
    // The me tab says nothing is there yet.
    base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 3);
    driver.settle();
    // Tab 3 shows its nothing-yet label.
    EXPECT_TRUE(main_->tabView(3)->findChild<QLabel*>("nothingYetLabel")->isVisible());
}

TEST_F(ZarvoMainVCTest, GlobalSearchFindsUsersThenGroupsByNameOrPinyin) {
    struct Case {
        QString text;
        QStringList found;
    } cases[] = {
        {"李", {"李娜"}},
        {"CHANPIN", {"产品讨论组"}},
        {"产品", {"产品讨论组"}},
        {"team", {"Ops Team"}},
        {"lina", {"李娜"}},
        {"", {}},
    };
    // Matches come by the Chinese name, by pinyin in any case ("CHANPIN"), by part of an English
    // name in any case ("team") or by the user id ("lina"); an empty text finds nothing.
    for (const auto& c : cases) {
        search(c.text);
        EXPECT_EQ(resultNames(), c.found) << c.text.toStdString();
    }
    // The group list is read once per screen: a group joined later is not found.
    store_->insertGroupName("late@conference.zarvo.local", std::string("新群"));
    // The groups were read when the screen loaded, so one inserted now is not found by its name.
    search("新群");
    EXPECT_TRUE(resultNames().isEmpty());
}

TEST_F(ZarvoMainVCTest, ResultsShowCachedHeadImagesInColourForOnlineUsers) {
    // The IM manager's own look-ups: lina's head image in its image cache,
    // lina online and zhangwei offline by the service's presence list.
    auto manager = KX_IMManager::sharedInstance();
    // The last user id and the server setup give the manager the signed-in jid whose folder holds
    // the image cache.
    ZarvoUserCacheManager::shareInstance().setAppObject("me", ImSettingsKeys::kLastUserId);
    manager->setRemoteKey("K");
    manager->resetIP("127.0.0.1", 5222, "zarvo.local", serviceUrl("/api"), serviceUrl("/file"));
    // lina's row now names a head image file, which is looked up in that cache.
    store_->InsertOrUpdateUserInfos(base::Value::array({{{"U", "lina"}, {"N", "李娜"}, {"D", "产品部"}, {"H", "lina.png"}}}));
    // The image cache of the signed-in user's folder.
    const std::string images = base::AppHome::documents() + "/" + manager->getLastJid() + "/imageCache/";
    std::filesystem::create_directories(images);
    QImage red(90, 90, QImage::Format_RGB32);
    red.fill(QColor(0xE0, 0x20, 0x20));
    // A solid red 90 by 90 picture under that name, told apart from a default picture by its
    // colour.
    ASSERT_TRUE(red.save(QString::fromStdString(images + "lina.png")));
    service_.setResponse("POST", "/api/domain/get_user_status",
                         StandInResponse::json(R"({"ret":true,"data":[{"domain":"zarvo.local","ul":[{"u":"lina","o":"online"},{"u":"zhangwei","o":"offline"}]}]})"));
    // The presence list is fetched from the reply set just above, so lina counts as online before
    // the search runs.
    manager->updateUserStatus();
    ASSERT_EQ(manager->userOnlineStatus("lina@zarvo.local"), "online");

    ASSERT_TRUE(driver.tap("globalSearchBar"));
    // "n" matches both zhangwei and lina, so both users get a row.
    search("n");
    toolkit::TableView* results = main_->mySearchDisplayController()->searchResultsTableView();
    // The rows are found by name, not assumed to come in a fixed order.
    int linaRow = -1, zhangweiRow = -1;
    for (size_t i = 0; i < main_->searchResults().size(); ++i) {
        const std::string name = main_->searchResults()[i].value("Name", "");
        if (name == "李娜") linaRow = static_cast<int>(i);
        if (name == "张伟") zhangweiRow = static_cast<int>(i);
    }
    ASSERT_GE(linaRow, 0);
    ASSERT_GE(zhangweiRow, 0);
    qttest::ScreenDriver::savePng(window(), "main-tabs-search-heads");
    EXPECT_TRUE(driver.clippedTexts().isEmpty()) << driver.clippedTexts().join("\n").toStdString();
    // Samples the centre pixel of the head image widget in a row's cell.
    auto headColour = [&](int row) {
        auto* cell = static_cast<SearchResultCell*>(results->cellForRowAtIndexPath({0, row}));
        auto* head = cell->findChild<QWidget*>("searchResultHead");
        const QImage shot = head->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    };
    const QColor lina = headColour(linaRow);
    // The saved red is (224, 32, 32), so red above 180 and green under 80 mean the cached picture
    // is shown in its own colours.
    EXPECT_GT(lina.red(), 180);  // the cached picture, in colour
    EXPECT_LT(lina.green(), 80);
    const QColor zhangwei = headColour(zhangweiRow);
    // Equal channels mean grey: the default picture of the offline user.
    EXPECT_EQ(zhangwei.red(), zhangwei.green());  // the default picture, grey: offline
    EXPECT_EQ(zhangwei.green(), zhangwei.blue());
}

// The global search's bar is the platform's kind: whether a search ends by
// the search key or by leaving the field, an empty field shows its
// placeholder where it stood before the first search.
TEST_F(ZarvoMainVCTest, TheSearchPlaceholderStandsInTheSamePlaceAfterEverySearch) {
    auto* bar = qobject_cast<SearchBar*>(driver.find("globalSearchBar"));
    ASSERT_TRUE(bar);
    // Lets the bar's layout animation run its full time, then reads the field's alignment and
    // frame.
    const auto look = [&] {
        driver.advance(SearchBar::kLayoutDuration);
        return std::make_pair(bar->textField()->alignment(), toolkit::frame(bar->textField()));
    };
    const auto before = look();
    ASSERT_TRUE(driver.tap(bar->textField()));
    // Ending by the search key and ending by giving up focus must each bring back the layout read
    // before the first search.
    ASSERT_TRUE(driver.pressKey(bar->textField(), Qt::Key_Return));
    EXPECT_EQ(look(), before) << "after the search key";
    ASSERT_TRUE(driver.tap(bar->textField()));
    bar->resignFirstResponder();
    EXPECT_EQ(look(), before) << "after leaving the field";
}

// Each search reuses the rows of the last one: a row shows the result it is
// given now, never the one it showed before.
TEST_F(ZarvoMainVCTest, ARowShowsTheNewResultWhenTheSearchChanges) {
    ASSERT_TRUE(driver.tap("globalSearchBar"));
    // The display controller is made active so the results table is up and its rows are reused
    // from one search to the next.
    main_->mySearchDisplayController()->setActive(true, false);
    toolkit::TableView* results = main_->mySearchDisplayController()->searchResultsTableView();
    // The first row's name and description, or an empty list when the table has no row 0.
    auto firstRow = [&] {
        driver.settle();
        auto* cell = static_cast<SearchResultCell*>(results->cellForRowAtIndexPath({0, 0}));
        return cell ? QStringList{cell->nameLabel()->text(), cell->descLabel()->text()} : QStringList();
    };
    search("李");
    EXPECT_EQ(firstRow(), (QStringList{"李娜", "产品部"}));
    search("张");
    EXPECT_EQ(firstRow(), (QStringList{"张伟", "研发部"}));
    search("team");
    // A group row has an empty description.
    EXPECT_EQ(firstRow(), (QStringList{"Ops Team", ""}));
    qttest::ScreenDriver::savePng(window(), "main-tabs-search-again");
}

TEST_F(ZarvoMainVCTest, ChoosingAResultOpensItsChatAboveTheTabsAndEndsTheSearch) {
    std::vector<base::Value> selected;
    // Records every kNotifySelectTab posted while the test runs.
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        ZarvoMainVC::kNotifySelectTab, [&](const base::Notification& n) { selected.push_back(n.object); });
    ASSERT_TRUE(driver.tap("globalSearchBar"));
    main_->mySearchDisplayController()->setActive(true, false);
    // Users come before groups, so row 0 for "l" is lina, a user row.
    search("l");
    toolkit::TableView* results = main_->mySearchDisplayController()->searchResultsTableView();
    ASSERT_TRUE(results->isVisible());
    ASSERT_GE(results->numberOfRowsInSection(0), 1);
    qttest::ScreenDriver::savePng(window(), "main-tabs-search");
    EXPECT_TRUE(driver.clippedTexts().isEmpty()) << driver.clippedTexts().join("\n").toStdString();
    // The blurred backdrop lies below the search bar, which stays usable.
    QWidget* bar = driver.find("globalSearchBar");
    QWidget* blur = driver.find("searchBlurView");
    ASSERT_TRUE(blur);
    // The backdrop's top lies at or below the bar's bottom edge in window coordinates.
    EXPECT_GE(blur->mapTo(window(), QPoint(0, 0)).y(), bar->mapTo(window(), QPoint(0, bar->height())).y());
    EXPECT_TRUE(driver.isShown(bar));
    auto* cell = static_cast<SearchResultCell*>(results->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->isGroup());
    // The delegate method is called directly, and half a second on the clock lets the push run to
    // its end.
    main_->didSelectRowAtIndexPath(*results, {0, 0});
    driver.advance(0.5);
    // The tabs, with the chat screen above them.
    ASSERT_EQ(nav_->viewControllers().size(), 2);
    auto* chat = qobject_cast<PlaceholderScreen*>(nav_->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->kind(), "ImChatVC");
    EXPECT_EQ(chat->property("userId").toString(), "lina@zarvo.local");
    EXPECT_FALSE(main_->mySearchDisplayController()->isActive());
    // Exactly one tab selection was posted, for tab 0, the chat tab.
    EXPECT_EQ(selected, std::vector<base::Value>{0});
    // The observer captures selected by reference, so it must be removed before the vector goes
    // out of scope.
    base::NotificationCenter::defaultCenter().removeObserver(token);
}

// Counts what the tabs tell the shell's chat screens about the signed-in span.
class SpareCountingChatScreens : public ChatScreens {
public:
    // The counts are shared so the test can still read them after install has taken the screens
    // object.
    struct Counts {
        int prepared = 0;
        int dropped = 0;
    };
    explicit SpareCountingChatScreens(std::shared_ptr<Counts> counts) : counts_(std::move(counts)) {}
    void prepareSpareChat() override { ++counts_->prepared; }
    void dropSpareChat() override { ++counts_->dropped; }

private:
    std::shared_ptr<Counts> counts_;
};

TEST_F(ZarvoMainVCTest, TheTabsKeepAChatScreenReadyFromSignInToLogout) {
    auto counts = std::make_shared<SpareCountingChatScreens::Counts>();
    // Installing the counter before the tabs are made lets the new tabs' request be counted.
    ChatScreens::install(std::make_unique<SpareCountingChatScreens>(counts));
    // Signed in: the tabs load and ask for a ready chat screen, once.
    auto* signedIn = new ZarvoMainVC;
    window()->setRootViewController(new ZarvoNavController(signedIn));
    driver.settle();
    EXPECT_EQ(counts->prepared, 1);
    // (The fixture's own tabs went as these came.)
    const int droppedBefore = counts->dropped;
    // Logout: the tabs go, and the ready screen with them.
    QPointer<ZarvoMainVC> tabs = signedIn;
    // Replacing the root destroys the tabs, which the QPointer shows by turning null.
    window()->setRootViewController(new PlaceholderScreen("Login", "登录"));
    driver.settle();
    ASSERT_FALSE(tabs);
    EXPECT_EQ(counts->prepared, 1);
    // Exactly one drop is counted on top of any from the fixture's tabs, and no new request is
    // made.
    EXPECT_EQ(counts->dropped, droppedBefore + 1);
    // A plain ChatScreens is installed again so that later tests do not use the counter.
    ChatScreens::install(std::make_unique<ChatScreens>());
}

}  // namespace
