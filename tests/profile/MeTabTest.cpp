// The me tab on the main tabs: its rows by user type with their heights at
// two font sizes, the header (avatar over the first row, name, signature
// from the service), the notification switch, the web name editor through
// the stand-in, the signature editor, and the screens its rows open.
#include "ProfileTestSupport.h"

#include "profile/info/InfoEditViewController.h"
#include "contacts/card/MySignatureViewController.h"
#include "contacts/common/LimitedTextView.h"
#include "profile/me/MySelfView.h"
#include "profile/privacy/FriendSettingViewController.h"
#include "profile/qrcode/QRCodeViewDisplayController.h"
#include "profile/common/TabNavigation.h"
#include "profile/settings/SettingViewController.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/navigation/ZarvoViewController.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/appearance/ZRCommon.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "service/ServicePaths.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/core/Screen.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TextField.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationBar.h"
#include "toolkit/screens/NavigationItem.h"

#include "base/NotificationCenter.h"

#include <QAbstractButton>
#include <QBackingStore>
#include <QImage>
#include <QLabel>

#include <set>
#include <ostream>

namespace {

using profiletest::waitUntil;

// Fixture without prosody: the account server serves alice's profile as a staff user with a web
// name, a department and maxtalkcount 8.
class MeTabTest : public profiletest::ProfileScreenTest {
protected:
    void SetUp() override
    {
        ProfileScreenTest::SetUp();
        signedInAs("alice");
        accounts_->setProfile("alice", {{"username", "alice"}, {"nickname", "Alice Wang"}, {"webname", "小王客服"},
                                        {"type", "staff"}, {"DescInfo", "售后服务部"}, {"maxtalkcount", 8}});
    }

    MySelfView* openMeTab()
    {
        showMainTabs();
        return selectMeTab();
    }
    // Uses EXPECT_NE instead of ASSERT_NE because ASSERT only works in functions returning void;
    // callers check for null themselves.
    MySelfView* selectMeTab()
    {
        base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 3);
        driver.settle();
        auto* me = qobject_cast<MySelfView*>(main_->tabView(3));
        EXPECT_NE(me, nullptr);
        return me;
    }
    // The window's pixels on screen, below the header's text (the clock above
    // may tick), are those of a picture of it: the avatar and the rows paint.
    void expectTheWindowShowsItsPicture(bool sameSize)
    {
        // repaint flushes pending painting into the backing store, whose device must be a QImage.
        // grab renders the widgets afresh, so equal pixels show that the screen holds what the
        // widgets paint.
        QWidget* screen = window();
        screen->repaint();
        QPaintDevice* device = screen->backingStore()->paintDevice();
        ASSERT_EQ(device->devType(), QInternal::Image);
        const QImage onScreen = static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32);
        const QImage picture = screen->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (sameSize) ASSERT_EQ(onScreen.size(), picture.size());
        const double scale = onScreen.devicePixelRatio();
        // The compared band starts 220 points down and is 390 points tall, scaled by the pixel
        // ratio: at ratio 2 that is pixel rows 440 to 1219.
        const QRect rows(0, static_cast<int>(220 * scale), onScreen.width(), static_cast<int>(390 * scale));
        EXPECT_TRUE(onScreen.copy(rows) == picture.copy(rows)) << "the window shows other pixels than its picture";
    }
    // The me tab selected on the tabs already shown, once it shows its user.
    MySelfView* selectMeTabWithItsUser()
    {
        // Returns null if the tab cannot be found; otherwise waits for the user id to load, then
        // lets half a second of animations finish.
        MySelfView* me = selectMeTab();
        if (!me) return nullptr;
        EXPECT_TRUE(waitUntil([&] { return !me->userId().empty(); }));
        driver.advance(0.5);
        return me;
    }
    // Stores the merchant cookie under kPirunCookieKey with q, v, t and the given type; the fetch
    // test below reads it back under "PirunCookie".
    static void setMerchantCookie(const std::string& type)
    {
        ZarvoUserCacheManager::shareInstance().setAppObject(base::Value{{"q", "Q"}, {"v", "V"}, {"t", "T"}, {"type", type}},
                                                             MySelfView::kPirunCookieKey);
    }
    // Returns the row index of key in the data source, or -1 when the row is absent.
    int rowOf(MySelfView* me, const std::string& key)
    {
        const auto& rows = me->dataSource();
        auto it = std::find(rows.begin(), rows.end(), key);
        return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
    }
    // Returns null when the row is absent; otherwise scrolls it into view and returns its cell.
    QWidget* showRow(MySelfView* me, const std::string& key)
    {
        const int row = rowOf(me, key);
        if (row < 0) return nullptr;
        me->tableView()->scrollToRowAtIndexPath({0, row}, toolkit::TableView::ScrollPosition::Middle, false);
        driver.settle();
        return me->tableView()->cellForRowAtIndexPath({0, row});
    }
};

// One user type's expected rows: the total and whether a privacy row appears.
struct RowsCase {
    const char* name;
    const char* type;
    size_t rows;
    bool privacy;
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class MeTabRows : public MeTabTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(MeTabRows, TheUserTypeChoosesThePrivacyRow)
{
    const RowsCase& c = GetParam();
    // rowsForUserType takes only whether the user is a merchant.
    const auto rows = MySelfView::rowsForUserType(std::string(c.type) == "merchant");
    EXPECT_EQ(rows.size(), c.rows);
    // A merchant gets 14 rows with no privacy row, a staff user 15 with one; both start with
    // userID, end with About, and have Logout third from the end.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "PrivacySettings"), c.privacy ? 1 : 0);
    EXPECT_EQ(rows.front(), "userID");
    EXPECT_EQ(rows.back(), "About");
    EXPECT_EQ(rows[rows.size() - 3], "Logout");
}

INSTANTIATE_TEST_SUITE_P(Cases, MeTabRows,
                         ::testing::Values(RowsCase{"Merchant", "merchant", 14, false},
                                           RowsCase{"Staff", "staff", 15, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeTabTest, AProfileFetchRewritesTheUserTypeAndTheRowsFollow)
{
    // Starts as a merchant; the served profile says staff.
    setMerchantCookie("merchant");
    MySelfView* me = openMeTab();
    // The fetch brings "staff": the cookie keeps q, v and t, takes the type,
    // and the privacy row comes.
    ASSERT_TRUE(waitUntil([&] { return rowOf(me, "PrivacySettings") >= 0; }));
    // The fetch keeps q, v and t in the cookie and replaces only the type.
    EXPECT_EQ(ZarvoUserCacheManager::shareInstance().appObjectForKey("PirunCookie"),
              (base::Value{{"q", "Q"}, {"v", "V"}, {"t", "T"}, {"type", "staff"}}));
    EXPECT_FALSE(KX_IMManager::sharedInstance()->isMerchant());
    EXPECT_EQ(me->userId(), "alice");
    EXPECT_EQ(me->nameLabel()->text(), QString::fromUtf8("Alice Wang"));

    accounts_->setProfile("alice", {{"username", "alice"}, {"nickname", "Alice Wang"}, {"type", "merchant"}});
    // After the profile turns to merchant, the header-update notification makes the tab fetch
    // again, and the privacy row drops out.
    base::NotificationCenter::defaultCenter().post(ImNotifications::kMyHeaderImgaeUpdate);
    ASSERT_TRUE(waitUntil([&] { return rowOf(me, "PrivacySettings") < 0; }));
    EXPECT_TRUE(KX_IMManager::sharedInstance()->isMerchant());
    EXPECT_EQ(me->dataSource().size(), 14u);
}

// Expected heights at one font size: valueRow for the value rows, aboutRow for About.
struct HeightCase {
    const char* name;
    float fontSize;
    double valueRow;
    double aboutRow;
};

void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.name; }

class MeTabHeights : public MeTabTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(MeTabHeights, RowsFollowTheChatFontSize)
{
    const HeightCase& c = GetParam();
    ZRCommon::sharedInstance().setCurrentFontSize(c.fontSize);
    MySelfView* me = openMeTab();
    // From 18 to 24 the value rows grow from 50 to 56 and About from 80 to 86, the same 6 points;
    // Logout stays at 40 and Cap at 10.
    for (const char* key : {"userID", "webName", "department", "myQrCode", "PrivacySettings", "msgNotify", "clearcache"})
        EXPECT_DOUBLE_EQ(MySelfView::rowHeight(key, c.fontSize), c.valueRow) << key;
    EXPECT_DOUBLE_EQ(MySelfView::rowHeight("About", c.fontSize), c.aboutRow);
    EXPECT_DOUBLE_EQ(MySelfView::rowHeight("Logout", c.fontSize), 40);
    EXPECT_DOUBLE_EQ(MySelfView::rowHeight("Cap", c.fontSize), 10);
    // The list asks exactly these.
    const int userRow = rowOf(me, "userID");
    // The table lays its rows out with the heights rowHeight returns.
    EXPECT_DOUBLE_EQ(me->tableView()->rectForRowAtIndexPath({0, userRow}).height(), c.valueRow);
    EXPECT_DOUBLE_EQ(me->tableView()->rectForRowAtIndexPath({0, rowOf(me, "About")}).height(), c.aboutRow);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeTabHeights,
                         ::testing::Values(HeightCase{"Standard18", 18, 50, 80}, HeightCase{"Largest24", 24, 56, 86}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeTabTest, HeaderShowsTheAvatarOverTheFirstRowAndTheSignatureFromTheService)
{
    // Serves alice's signature; its M field is the text the header shows.
    accounts_->load({{"signatures", {{"alice", {{"U", "alice"}, {"V", "3"}, {"M", "今天也要加油"}}}}}});
    MySelfView* me = openMeTab();
    ASSERT_TRUE(waitUntil([&] { return me->descLabel()->text() == QString::fromUtf8("今天也要加油"); }))
        << me->descLabel()->text().toStdString();
    EXPECT_TRUE(waitUntil([&] { return me->nameLabel()->text() == QString::fromUtf8("Alice Wang"); }));
    const QRectF avatar = toolkit::frame(me->avatarView());
    // The avatar's bottom at 225 + 85 = 310 lies below kHeaderHeight, so it overlaps the first
    // row.
    EXPECT_EQ(avatar, QRectF(20, 225, 85, 85));
    EXPECT_GT(avatar.bottom(), MySelfView::kHeaderHeight);
    EXPECT_TRUE(driver.isShown(me->avatarView()));
    driver.advance(0.5);
    qttest::ScreenDriver::savePng(window(), "profile_me_tab");
}

// The header runs under the window's status bar; scrolled up, neither the
// name, the avatar nor a row may stand under the clock there.
TEST_F(MeTabTest, NothingScrollsUnderTheStatusBarsClock)
{
    MySelfView* me = openMeTab();
    ASSERT_TRUE(waitUntil([&] { return me->nameLabel()->text() == QString::fromUtf8("Alice Wang"); }));
    // The tab starts at the window's top, so its header lies under the status bar.
    ASSERT_EQ(me->mapTo(window(), QPoint(0, 0)).y(), 0);
    toolkit::TableView* table = me->tableView();
    const double nameTop = toolkit::frame(me->nameLabel()).y();
    // Offsets 10 points before and after the name's top, and the whole content height, show cases
    // just before and after the name reaches the clock.
    for (const double offset : {nameTop - 10, nameTop + 10, table->contentSize().height()}) {
        SCOPED_TRACE(offset);
        table->setContentOffset(QPointF(0, offset));
        driver.settle();
        const QImage picture = me->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The strip's height in pixels is the status bar height times the pixel ratio, e.g. 20 × 2
        // = 40 rows; every pixel in it must share one colour.
        const int strip = static_cast<int>(toolkit::Screen::statusBarHeight() * picture.devicePixelRatio());
        std::set<QRgb> colours;
        for (int y = 0; y < strip; ++y)
            for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y));
        EXPECT_EQ(colours.size(), 1u) << "something shows under the clock";
        if (offset == nameTop + 10) qttest::ScreenDriver::savePng(window(), "profile_me_tab_scrolled_up");
    }
    // Back at the top the header itself shows there again.
    table->setContentOffset(QPointF(0, 0));
    driver.settle();
    // At the top the backing behind the status bar is hidden, so the header's own background
    // shows.
    EXPECT_FALSE(me->statusBarBacking()->isVisible());
}

TEST_F(MeTabTest, NoSignatureShowsTheEditHint)
{
    MySelfView* me = openMeTab();
    // Calls viewWillAppear directly; the served data has no signature, so once the user loads the
    // label shows the edit hint.
    me->viewWillAppear(true);
    ASSERT_TRUE(waitUntil([&] { return !me->userId().empty(); }));
    EXPECT_EQ(me->descLabel()->text(), QString::fromUtf8("编辑个性签名"));
}

struct StretchCase {
    const char* name;
    double offset;
    bool changes;
    // The expected background frame, read only when changes is true.
    QRectF frame;
};

void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

class HeaderStretch : public ::testing::TestWithParam<StretchCase> {};

TEST_P(HeaderStretch, PullingDownGrowsTheBackgroundAroundItsCentre)
{
    const StretchCase& c = GetParam();
    QRectF frame;
    // With width 320, pulling down 100 gives a 400-high frame starting at -100. The width scales
    // by 400 / 300 to 426.667 and is centred at (320 - 426.667) / 2 = -53.333; scrolling up or
    // pulling 0.1 changes nothing.
    EXPECT_EQ(MySelfView::headerBackgroundFrameForOffset(c.offset, 320, &frame), c.changes);
    if (!c.changes) return;
    EXPECT_NEAR(frame.x(), c.frame.x(), 0.01);
    EXPECT_NEAR(frame.y(), c.frame.y(), 0.01);
    EXPECT_NEAR(frame.width(), c.frame.width(), 0.01);
    EXPECT_NEAR(frame.height(), c.frame.height(), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeaderStretch,
                         ::testing::Values(StretchCase{"AtRest", 0, false, {}},
                                           StretchCase{"ScrolledUp", 120, false, {}},
                                           StretchCase{"PulledATenth", -0.1, false, {}},
                                           StretchCase{"PulledHundred", -100, true, {-53.333, -100, 426.667, 400}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MySelfViewTaps, TheSignatureEditorOpensRightOfTheAvatarNearTheSignatureOnly)
{
    // x 125 is rejected while 126 opens the editor; with the signature at 260, a tap at 241 opens
    // it but one at 239 does not.
    const double signatureTop = 260;
    EXPECT_FALSE(MySelfView::tapOpensSignatureEditor({125, 270}, signatureTop));
    EXPECT_TRUE(MySelfView::tapOpensSignatureEditor({126, 241}, signatureTop));
    EXPECT_FALSE(MySelfView::tapOpensSignatureEditor({126, 239}, signatureTop));
}

TEST_F(MeTabTest, TappingTheSignatureOpensItsEditorWhichSavesAndComesBack)
{
    MySelfView* me = openMeTab();
    ASSERT_TRUE(waitUntil([&] { return !me->userId().empty(); }));
    // Where a person sees "编辑个性签名", through the window system.
    QLabel* label = me->descLabel();
    // Taps 30 points into the signature label through the window, where the hint text is drawn.
    ASSERT_TRUE(driver.tapAt(window(), label->mapTo(window(), QPoint(30, label->height() / 2))));
    driver.advance(0.5);
    auto* editor = qobject_cast<MySignatureViewController*>(navigation()->topViewController());
    ASSERT_NE(editor, nullptr) << navigation()->topViewController()->objectName().toStdString();
    // It can be left: the bar with its back button shows.
    EXPECT_FALSE(navigation()->isNavigationBarHidden());
    ASSERT_TRUE(driver.isShown(driver.find<QWidget>("backButton")));
    qttest::ScreenDriver::savePng(window(), "profile_me_signature_editor");

    ASSERT_TRUE(driver.type(editor->textView(), "今天也要加油"));
    ASSERT_TRUE(driver.tap("doneButton"));
    driver.advance(0.5);
    // Done saves and pops back to the stack's root, where the tab hides the bar again.
    ASSERT_EQ(navigation()->topViewController(), navigation()->viewControllers().front());
    EXPECT_TRUE(navigation()->isNavigationBarHidden());
    EXPECT_TRUE(waitUntil([&] { return me->descLabel()->text() == QString::fromUtf8("今天也要加油"); }))
        << me->descLabel()->text().toStdString();
}

TEST_F(MeTabTest, TheNotificationSwitchIsOnUntilTheUserTurnsItOff)
{
    MySelfView* me = openMeTab();
    QWidget* row = showRow(me, "msgNotify");
    ASSERT_NE(row, nullptr);
    auto* toggle = row->findChild<QAbstractButton*>("notifySwitch");
    ASSERT_NE(toggle, nullptr);
    // The switch starts on; one tap turns notifications off and stores false under "NewMsgNotify".
    EXPECT_TRUE(toggle->isChecked());
    ASSERT_TRUE(driver.tap(toggle));
    EXPECT_FALSE(KX_IMManager::sharedInstance()->isNewMsgNotify());
    EXPECT_EQ(ZarvoUserCacheManager::shareInstance().appObjectForKey("NewMsgNotify"), base::Value(false));
}

TEST_F(MeTabTest, EditingTheWebNameSendsItAndShowsIt)
{
    MySelfView* me = openMeTab();
    // Waits until the profile's web name has loaded, so the editor opens prefilled.
    ASSERT_TRUE(waitUntil([&] { return me->userInfo().contains("webname"); }));
    ASSERT_TRUE(driver.tap(showRow(me, "webName")));
    driver.advance(0.5);
    auto* editor = qobject_cast<InfoEditViewController*>(navigation()->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title(), QString::fromUtf8("昵称更改"));
    EXPECT_EQ(editor->textField()->text(), QString::fromUtf8("小王客服"));
    EXPECT_FALSE(navigation()->isNavigationBarHidden());
    qttest::ScreenDriver::savePng(window(), "profile_field_editor");

    editor->textField()->clear();
    ASSERT_TRUE(driver.type(editor->textField(), QString::fromUtf8("王小明")));
    ASSERT_TRUE(driver.tap(QString::fromUtf8("完成")));
    driver.advance(0.5);
    // Done pops the editor back to the main tabs.
    EXPECT_EQ(navigation()->topViewController(), main_);
    ASSERT_TRUE(service_.waitForRequests(ServicePaths::kSetPersonalInfo, 1));
    const auto sent = service_.requests(ServicePaths::kSetPersonalInfo).front();
    // The request's webname form field carries the newly typed name.
    EXPECT_EQ(sent.formValue("webname").value_or(""), "王小明");
    auto* value = showRow(me, "webName")->findChild<QLabel*>("valueLabel");
    EXPECT_EQ(value->text(), QString::fromUtf8("王小明"));
}

TEST_F(MeTabTest, TheEditorsBackButtonChangesNothingAndARefusedChangeStaysOnScreen)
{
    MySelfView* me = openMeTab();
    ASSERT_TRUE(waitUntil([&] { return me->userInfo().contains("webname"); }));
    ASSERT_TRUE(driver.tap(showRow(me, "webName")));
    driver.advance(0.5);
    auto* editor = qobject_cast<InfoEditViewController*>(navigation()->topViewController());
    ASSERT_NE(editor, nullptr);
    editor->textField()->setText(QString::fromUtf8("不会保存"));
    // Popping without Done sends no request and leaves the stored web name as it was.
    navigation()->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_EQ(service_.requestCount(ServicePaths::kSetPersonalInfo), 0u);
    EXPECT_EQ(me->userInfo()["webname"], "小王客服");

    // The service refuses: the tab shows what was typed (nothing is reported
    // back), and the next fetch brings the service's value again.
    service_.setResponse("POST", ServicePaths::kSetPersonalInfo, StandInResponse::json("{}", 500));
    ASSERT_TRUE(driver.tap(showRow(me, "webName")));
    driver.advance(0.5);
    editor = qobject_cast<InfoEditViewController*>(navigation()->topViewController());
    ASSERT_NE(editor, nullptr);
    editor->textField()->setText(QString());
    // Calls onDone directly with an empty field; the tab takes the empty name even though the
    // service refuses it.
    editor->onDone();
    driver.advance(0.5);
    ASSERT_TRUE(service_.waitForRequests(ServicePaths::kSetPersonalInfo, 1));
    EXPECT_EQ(me->userInfo()["webname"], "");
    // A new fetch brings back the service's value.
    me->getUserInfo();
    EXPECT_TRUE(waitUntil([&] { return me->userInfo()["webname"] == "小王客服"; }));
}

TEST_F(MeTabTest, RowsOpenTheQRCardAndThePrivacySettings)
{
    MySelfView* me = openMeTab();
    ASSERT_TRUE(waitUntil([&] { return me->userId() == "alice"; }));
    ASSERT_TRUE(driver.tap(showRow(me, "myQrCode")));
    driver.advance(0.5);
    auto* card = qobject_cast<QRCodeViewDisplayController*>(navigation()->topViewController());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title(), QString::fromUtf8("我的二维码"));
    EXPECT_EQ(card->nameLabel()->text(), QString::fromUtf8("Alice Wang"));
    navigation()->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_TRUE(navigation()->isNavigationBarHidden());

    ASSERT_TRUE(driver.tap(showRow(me, "PrivacySettings")));
    driver.advance(0.5);
    auto* privacy = qobject_cast<FriendSettingViewController*>(navigation()->topViewController());
    ASSERT_NE(privacy, nullptr);
    // The privacy screen records that the tab's bar was hidden, while it shows the bar itself.
    EXPECT_TRUE(privacy->oldNavHidden());
    EXPECT_FALSE(navigation()->isNavigationBarHidden());
}

// The settings list, pushed from the me tab (whose bar is hidden) the way
// the tab pushes its screens: its title and back button show, and going back
// leaves the tab as it was.
TEST_F(MeTabTest, TheSettingsListPushedFromTheTabShowsItsBarAndCanBeLeft)
{
    MySelfView* me = openMeTab();
    ASSERT_NE(me, nullptr);
    ASSERT_TRUE(navigation()->isNavigationBarHidden());
    auto* settings = new SettingViewController;
    // Pushes the settings list through TabNavigation from the main tabs, which shows the bar for
    // the pushed screen.
    TabNavigation::push(main_, settings);
    driver.advance(0.5);
    ASSERT_EQ(navigation()->topViewController(), settings);
    EXPECT_FALSE(navigation()->isNavigationBarHidden());
    ASSERT_TRUE(driver.isShown(driver.find<QWidget>("backButton")));
    qttest::ScreenDriver::savePng(window(), "profile_me_settings_list");

    ASSERT_TRUE(driver.tap("backButton"));
    driver.advance(0.5);
    EXPECT_EQ(navigation()->topViewController(), navigation()->viewControllers().front());
    // Going back hides the bar again for the tab.
    EXPECT_TRUE(navigation()->isNavigationBarHidden());
}

}  // namespace

// A picture of the main tabs taken before the me tab was ever shown (the
// demonstration saves one at sign-in; the search's blurred backdrop is one)
// lays the hidden tab out: its rows and avatar must still paint on screen
// once the tab shows, as the window's backing store holds them.
TEST_F(MeTabTest, APictureOfTheMainTabsBeforeTheMeTabShowsLeavesItsRowsPaintingOnScreen)
{
    showMainTabs();
    // Saving a picture here lays out the me tab before it has ever been shown.
    qttest::ScreenDriver::savePng(window(), "profile_main_tabs_before_me");
    auto* me = selectMeTabWithItsUser();
    ASSERT_NE(me, nullptr);

    // The avatar and each visible cell must have updates enabled; otherwise they would paint into
    // pictures but not on screen.
    std::vector<QWidget*> shown = {me->avatarView()};
    for (toolkit::TableViewCell* cell : me->tableView()->visibleCells()) shown.push_back(cell);
    for (QWidget* widget : shown) EXPECT_TRUE(widget->updatesEnabled()) << widget->objectName().toStdString();

    expectTheWindowShowsItsPicture(true);
}

// A screen presented with a fade over the main tabs before the me tab was
// ever shown (the forwarding picker from a chat, say): once the tab shows,
// its avatar and rows paint on screen, not only in pictures.
TEST_F(MeTabTest, AScreenFadingInOverTheTabsLeavesTheMeTabPaintingOnScreen)
{
    showMainTabs();
    driver.advance(0.5);
    // Presents and dismisses a screen with a cross-dissolve before the me tab is first shown.
    auto* presented = new ZarvoNavController(new ZarvoViewController);
    presented->setModalTransitionStyle(toolkit::ViewController::TransitionStyle::CrossDissolve);
    main_->presentViewController(presented, true);
    driver.advance(1.0);
    presented->dismissViewControllerAnimated(true);
    driver.advance(1.0);
    auto* me = selectMeTabWithItsUser();
    ASSERT_NE(me, nullptr);

    // Every visible widget in the window must still accept updates after the fade.
    for (QWidget* widget : window()->findChildren<QWidget*>())
        if (widget->isVisible()) EXPECT_TRUE(widget->updatesEnabled()) << widget->objectName().toStdString();
    // Sizes are not compared here, only the band of rows.
    expectTheWindowShowsItsPicture(false);
    qttest::ScreenDriver::savePng(window(), "profile_me_tab_after_a_fade");
}
