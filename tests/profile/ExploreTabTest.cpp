// The explore tab: its rows by user type and manager flag, heights that
// follow the font size, and what each row opens or runs.
#include "ProfileTestSupport.h"

#include "profile/common/ProfileSettings.h"
#include "profile/dressup/ZRDressUpController.h"
#include "profile/explore/ExploreView.h"
#include "profile/files/FileManagerViewController.h"
#include "profile/me/MySelfView.h"
#include "profile/me/ZRCommonCell.h"
#include "profile/qrcode/CodeCamera.h"
#include "profile/qrcode/ZCZBarViewController.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/PlaceholderScreen.h"
#include "app/tabs/ZarvoMainVC.h"
#include "app/web/ZarvoWebView.h"

#include "general/appearance/ZRCommon.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationItem.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include <QLabel>

#include <ostream>

namespace {

using profiletest::waitUntil;

// Holds one expected row list for each pairing of the merchant type and the manager flag, and name
// labels the case in test output. Rows are the keys that ExploreView::rowsFor returns, with
// repeated "Cap" keys between the groups.
struct ExploreRowsCase {
    const char* name;
    bool merchant;
    bool manager;
    std::vector<std::string> rows;
};

// gtest finds this PrintTo by argument lookup, so a failing case is printed by its name rather
// than as raw bytes of the struct.
void PrintTo(const ExploreRowsCase& c, std::ostream* os) { *os << c.name; }

class ExploreRows : public ::testing::TestWithParam<ExploreRowsCase> {};

// The whole ordered list is compared, so an added, missing or reordered key fails. In these cases,
// merchant inserts orderManager right after fileManager, and manager appends noticemanager and one
// more Cap.
TEST_P(ExploreRows, TheUserTypeAndTheManagerFlagChooseTheRows)
{
    const ExploreRowsCase& c = GetParam();
    EXPECT_EQ(ExploreView::rowsFor(c.merchant, c.manager), c.rows);
}

// The name generator turns each case's name into the test suffix, so the merchant case runs as
// Cases/ExploreRows.TheUserTypeAndTheManagerFlagChooseTheRows/Merchant.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExploreRows,
    ::testing::Values(
        ExploreRowsCase{"Ordinary", false, false,
                        {"Cap", "ScanCode", "zrDressUp", "fileManager", "Cap", "oneclickclear", "Cap", "clearSessionList", "Cap"}},
        ExploreRowsCase{"Merchant", true, false,
                        {"Cap", "ScanCode", "zrDressUp", "fileManager", "orderManager", "Cap", "oneclickclear", "Cap",
                         "clearSessionList", "Cap"}},
        ExploreRowsCase{"Manager", false, true,
                        {"Cap", "ScanCode", "zrDressUp", "fileManager", "Cap", "oneclickclear", "Cap", "clearSessionList",
                         "Cap", "noticemanager", "Cap"}}),
    [](const auto& info) { return std::string(info.param.name); });

class ExploreTabTest : public profiletest::ProfileScreenTest {
protected:
    // Selects tab index 2 by posting the notification rather than by a tap, and settles so the
    // selection is handled before the view is fetched. EXPECT_NE is used because gtest's ASSERT
    // macros need a void function, so a caller gets nullptr when the cast fails.
    ExploreView* openExplore()
    {
        showMainTabs();
        base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 2);
        driver.settle();
        auto* explore = qobject_cast<ExploreView*>(main_->tabView(2));
        EXPECT_NE(explore, nullptr);
        return explore;
    }
    // Turns a key into its cell: the key's position in rows() is its row index in section 0, so
    // "ScanCode" at index 1 gives cell {0, 1}. Returns nullptr when the key is absent, which lets
    // tests check that a row is not shown.
    QWidget* row(ExploreView* explore, const std::string& key)
    {
        const auto& rows = explore->rows();
        auto it = std::find(rows.begin(), rows.end(), key);
        if (it == rows.end()) return nullptr;
        return explore->tableView()->cellForRowAtIndexPath({0, static_cast<int>(it - rows.begin())});
    }
};

TEST_F(ExploreTabTest, ShowsItsRowsUnderItsTitleAndFollowsTheUserType)
{
    ExploreView* explore = openExplore();
    EXPECT_EQ(main_->navigationItem()->title(), QString::fromUtf8("发现"));
    // No merchant type has been stored yet, so the order row must not be there.
    EXPECT_EQ(row(explore, "orderManager"), nullptr);
    auto* scan = qobject_cast<ZRCommonCell*>(row(explore, "ScanCode"));
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->titleLabel()->text(), QString::fromUtf8("扫一扫"));
    EXPECT_TRUE(scan->topLine()->isVisible());
    EXPECT_EQ(scan->accessoryType(), toolkit::TableViewCell::Accessory::DisclosureIndicator);
    auto* files = qobject_cast<ZRCommonCell*>(row(explore, "fileManager"));
    // In this list fileManager is followed by a Cap, and its bottom line is checked to start at x
    // 0.
    EXPECT_EQ(files->bottomLine()->x(), 0);
    auto* read = qobject_cast<ZRCommonCell*>(row(explore, "oneclickclear"));
    EXPECT_EQ(read->accessoryType(), toolkit::TableViewCell::Accessory::None);
    // Writes a picture of the window under this name.
    qttest::ScreenDriver::savePng(window(), "profile_explore_tab");

    // Stores the merchant type under the cookie key, then posts the change notification. The same
    // explore pointer is reused afterwards, so the rows must rebuild in place without reopening
    // the tab.
    ZarvoUserCacheManager::shareInstance().setAppObject(base::Value{{"type", "merchant"}}, MySelfView::kPirunCookieKey);
    base::NotificationCenter::defaultCenter().post(MySelfView::kUserTypeInfoDidChangeNotification);
    driver.settle();
    auto* order = qobject_cast<ZRCommonCell*>(row(explore, "orderManager"));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->titleLabel()->text(), QString::fromUtf8("订单管理"));
}

TEST_F(ExploreTabTest, AFontChangeReloadsTheRowsAtTheNewHeight)
{
    ExploreView* explore = openExplore();
    // Row 1 is ScanCode, 50 high at the starting font size. With font size 24 it becomes 56, while
    // the Cap row 0 stays at 10.
    EXPECT_DOUBLE_EQ(explore->tableView()->rectForRowAtIndexPath({0, 1}).height(), 50);
    ZRCommon::sharedInstance().setCurrentFontSize(24);
    // The import after login posts it from its own queue.
    std::thread([] { base::NotificationCenter::defaultCenter().post(ImNotifications::kNotificationCurrentFontUpdate); })
        .join();
    // Runs pending work so that the reload started by the notification from the other thread has
    // happened before any height is measured.
    driver.settle();
    EXPECT_DOUBLE_EQ(explore->tableView()->rectForRowAtIndexPath({0, 1}).height(), 56);
    EXPECT_DOUBLE_EQ(explore->tableView()->rectForRowAtIndexPath({0, 0}).height(), 10);
    auto* scan = qobject_cast<ZRCommonCell*>(row(explore, "ScanCode"));
    // The new size reaches the row titles as pixel size, not only the row heights.
    EXPECT_EQ(scan->titleLabel()->font().pixelSize(), 24);
}

TEST_F(ExploreTabTest, RowsOpenTheScannerTheMenusAndTheOrderPage)
{
    // The service site is set before the tab opens. orderManagerUrl is checked to be that site
    // plus "/api/order/index.velko".
    ProfileSettings::setServiceWebSite(serviceUrl());
    ZarvoUserCacheManager::shareInstance().setAppObject(base::Value{{"type", "merchant"}}, MySelfView::kPirunCookieKey);
    ExploreView* explore = openExplore();

    // No camera here: the scanner says so first.
    CodeCamera::setFactory([](QRCodeReader::Kinds) { return std::unique_ptr<CodeCamera>(); });
    ASSERT_TRUE(driver.tap(row(explore, "ScanCode")));
    driver.advance(0.5);
    // The empty-camera stub is replaced with an empty factory once the scanner has been created.
    CodeCamera::setFactory({});
    auto* scanner = qobject_cast<ZCZBarViewController*>(main_->presentedViewController());
    ASSERT_NE(scanner, nullptr);
    EXPECT_EQ(scanner->codeType(), ZCZBarViewController::kQRCode);
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("知道了")));
    // Calls the cancel handler directly, while the camera test below taps the cancel button
    // instead.
    scanner->onCancelClick();
    driver.advance(0.5);
    EXPECT_EQ(main_->presentedViewController(), nullptr);

    ASSERT_TRUE(driver.tap(row(explore, "zrDressUp")));
    driver.advance(0.5);
    EXPECT_NE(qobject_cast<ZRDressUpController*>(navigation()->topViewController()), nullptr);
    // Pops without animation and settles, so the next tap lands on the explore row and not on the
    // pushed screen.
    navigation()->popViewControllerAnimated(false);
    driver.settle();

    ASSERT_TRUE(driver.tap(row(explore, "fileManager")));
    driver.advance(0.5);
    auto* files = qobject_cast<FileManagerViewController*>(navigation()->topViewController());
    ASSERT_NE(files, nullptr);
    EXPECT_FALSE(files->isSelect());
    navigation()->popViewControllerAnimated(false);
    driver.settle();

    ASSERT_TRUE(driver.tap(row(explore, "orderManager")));
    driver.advance(0.5);
    auto* page = qobject_cast<ZarvoWebView*>(navigation()->topViewController());
    ASSERT_NE(page, nullptr);
    // Only the URL that the view builds is compared, not what the web page loaded.
    EXPECT_EQ(ExploreView::orderManagerUrl(), serviceUrl("/api/order/index.velko"));
}

TEST_F(ExploreTabTest, WithoutACameraTheScannerSaysSoAndCanBeLeft)
{
    CodeCamera::setFactory([](QRCodeReader::Kinds) { return std::unique_ptr<CodeCamera>(); });
    ExploreView* explore = openExplore();
    QWidget* scanRow = row(explore, "ScanCode");
    ASSERT_NE(scanRow, nullptr);
    // Taps through window coordinates at the row's centre, so hit testing on the window is
    // exercised, unlike driver.tap on the widget.
    ASSERT_TRUE(driver.tapAt(window(), scanRow->mapTo(window(), scanRow->rect().center())));
    driver.advance(0.5);
    CodeCamera::setFactory({});
    auto* scanner = qobject_cast<ZCZBarViewController*>(main_->presentedViewController());
    ASSERT_NE(scanner, nullptr);
    ASSERT_NE(driver.lastAlert(), nullptr);
    EXPECT_EQ(driver.lastAlert()->message, QString::fromUtf8("无法使用摄像头，请检查设备或权限设置。"));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("知道了")));
    driver.advance(0.5);
    // Dismissing the alert leaves the scanner presented, and only the cancel button closes it.
    EXPECT_EQ(main_->presentedViewController(), scanner);
    ASSERT_TRUE(driver.tap(QString::fromUtf8("取消")));
    driver.advance(0.5);
    EXPECT_EQ(main_->presentedViewController(), nullptr);
}

TEST_F(ExploreTabTest, ClearingTheListEmptiesTheConversationsWithoutAsking)
{
    // The store lives under the fixture's home path. It gets one message M1 from bob to alice and
    // a session pointing at it.
    auto store = IMDataManager::shareInstanceWihtDBPath(home_->path() + "/data.dat");
    store->setDomain("localhost");
    store->insertMessageWihtMsgId("M1", std::string("bob@localhost"), std::string("bob@localhost"),
                                  std::string("alice@localhost"), std::string("你好"), 0, 1, 0, 1, 1700000000, 0);
    KX_IMManager::sharedInstance()->addSessionByType(1, "bob@localhost", std::string("M1"), 1700000000);
    // The test polls because the session list is only checked after waiting, not right after
    // addSessionByType.
    ASSERT_TRUE(waitUntil([] { return KX_IMManager::sharedInstance()->getSessionList().size() == 1; }));
    bool removed = false;
    // The observer is registered with this as owner, so it can be removed by that owner at the end
    // of the test.
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kNotificationSessionListRemove, [&removed](const base::Notification&) { removed = true; }, this);
    ExploreView* explore = openExplore();
    ASSERT_TRUE(driver.tap(row(explore, "clearSessionList")));
    EXPECT_TRUE(waitUntil([&] { return removed; }));
    EXPECT_TRUE(KX_IMManager::sharedInstance()->getSessionList().empty());
    // No alert may be open, so the clear row acts without a confirmation step.
    EXPECT_TRUE(driver.openAlerts().empty());
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    store->closeDataBase();
}

}  // namespace
