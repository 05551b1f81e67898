// The main tabs: selection by "kNotifySelectTab", the chat tab's unread
// badge from the store, the connection overlay following the work state,
// and the global search of users and groups with the result opening its
// chat above the tabs.
#include "AppTestSupport.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/MainTabView.h"
#include "app/seams/PlaceholderScreen.h"
#include "app/tabs/CustomTabBarButton.h"
#include "app/tabs/SearchDisplayController.h"
#include "app/tabs/SearchResultCell.h"
#include "app/tabs/ZarvoMainVC.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "store/IMDataManager.h"

#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationBar.h"
#include "toolkit/screens/NavigationItem.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include <QLabel>

namespace {

class ZarvoMainVCTest : public apptest::AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        store_ = IMDataManager::shareInstanceWihtDBPath(home_->path() + "/data.dat");
        store_->setDomain("zarvo.local");
        store_->bulkInsertUserInfos(base::Value::array(
            {{{"U", "zhangwei"}, {"N", "张伟"}, {"D", "研发部"}}, {{"U", "lina"}, {"N", "李娜"}, {"D", "产品部"}}}));
        store_->insertGroupName("product@conference.zarvo.local", std::string("产品讨论组"));
        store_->insertGroupName("ops@conference.zarvo.local", std::string("Ops Team"));
        for (int i = 0; i < 3; ++i)
            store_->insertMessageWihtMsgId("M" + std::to_string(i), std::string("lina@zarvo.local"),
                                           std::string("lina@zarvo.local"), std::string("me@zarvo.local"),
                                           std::string("你好"), 0, 1, 0, 1, 1700000000 + i, 0);
        main_ = new ZarvoMainVC;
        nav_ = new ZarvoNavController(main_);
        window()->setRootViewController(nav_);
        driver.settle();
    }
    void TearDown() override {
        store_->closeDataBase();
        AppScreenTest::TearDown();
    }
    QLabel* badge() { return main_->tabBar()->buttonAtIndex(0)->badgeNumberLabel(); }
    void search(const QString& text) {
        main_->mySearchDisplayController()->searchBar()->setText(text);
        main_->mySearchDisplayController()->searchBarTextDidChange(main_->mySearchDisplayController()->searchBar(), text);
        driver.advance(0.2);
    }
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

    KX_IMManager::sharedInstance()->setAppWorkState(1);
    driver.settle();
    EXPECT_TRUE(main_->isLoadingViewShown());
    KX_IMManager::sharedInstance()->setAppWorkState(3);
    driver.settle();
    EXPECT_FALSE(main_->isLoadingViewShown());
    EXPECT_TRUE(driver.find("globalSearchBar")->isVisible());
    qttest::ScreenDriver::savePng(window(), "main-tabs");

    // Reading the messages elsewhere: the badge follows the count.
    for (int i = 0; i < 3; ++i) store_->updateMsgState(16, "M" + std::to_string(i));
    base::NotificationCenter::defaultCenter().post(ImNotifications::kMsgNotReadCountChange);
    ASSERT_TRUE(apptest::waitUntil([&] { return !badge()->isVisible(); }));
    KX_IMManager::sharedInstance()->setAppWorkState(0);
}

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
    for (const auto& c : cases) {
        search(c.text);
        EXPECT_EQ(resultNames(), c.found) << c.text.toStdString();
    }
    // The group list is read once per screen: a group joined later is not found.
    store_->insertGroupName("late@conference.zarvo.local", std::string("新群"));
    search("新群");
    EXPECT_TRUE(resultNames().isEmpty());
}

TEST_F(ZarvoMainVCTest, ChoosingAResultOpensItsChatAboveTheTabsAndEndsTheSearch) {
    std::vector<base::Value> selected;
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        ZarvoMainVC::kNotifySelectTab, [&](const base::Notification& n) { selected.push_back(n.object); });
    ASSERT_TRUE(driver.tap("globalSearchBar"));
    main_->mySearchDisplayController()->setActive(true, false);
    search("l");
    toolkit::TableView* results = main_->mySearchDisplayController()->searchResultsTableView();
    ASSERT_TRUE(results->isVisible());
    ASSERT_GE(results->numberOfRowsInSection(0), 1);
    qttest::ScreenDriver::savePng(window(), "main-tabs-search");
    auto* cell = static_cast<SearchResultCell*>(results->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->isGroup());
    main_->didSelectRowAtIndexPath(*results, {0, 0});
    driver.advance(0.5);
    ASSERT_EQ(nav_->viewControllers().size(), 2);
    auto* chat = qobject_cast<PlaceholderScreen*>(nav_->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->kind(), "ImChatVC");
    EXPECT_EQ(chat->property("userId").toString(), "lina@zarvo.local");
    EXPECT_FALSE(main_->mySearchDisplayController()->isActive());
    EXPECT_EQ(selected, std::vector<base::Value>{0});
    base::NotificationCenter::defaultCenter().removeObserver(token);
}

}  // namespace
