// The appearance screens: the dress-up menu, the font size slider and its
// sample pages, the colours screen with its picker and hexadecimal entry,
// and the background chooser with the built-in grid, the photos library and
// the camera (the media layer's screens); what each stores and what goes to
// the server copy through the stand-in.
#include "ProfileTestSupport.h"

#include "input/widgets/PageControl.h"

#include "profile/common/ColorPickerView.h"
#include "profile/common/TextInputAlert.h"
#include "profile/dressup/AppearanceSampleChatCell.h"
#include "profile/dressup/ChatBGImageSelectController.h"
#include "profile/dressup/ChatBubbleFontChangeViewController.h"
#include "profile/dressup/DefaultChatBGImageSelectController.h"
#include "profile/dressup/ImageDisplayCell.h"
#include "profile/dressup/ImagePickerController.h"
#include "profile/dressup/ZRDressUpController.h"
#include "profile/dressup/ZRFontSettingVC.h"
#include "profile/dressup/ZRSliderView.h"

#include "media/camera/CameraViewController.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "media/platform/MediaSettings.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/appearance/ChatBackground.h"
#include "general/appearance/ChatColors.h"
#include "general/appearance/ZRCommon.h"
#include "im/KX_DataController.h"
#include "im/manager/ImNotifications.h"
#include "service/ServicePaths.h"
#include "im/manager/KX_IMManager.h"
#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TextField.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"
#include "base/VirtualClock.h"

#include <QLabel>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QPainter>
#include <QPushButton>

#include <ostream>

namespace {

using profiletest::waitUntil;

base::Value storedFont() { return ZarvoUserCacheManager::shareInstance().appObjectForKey(ZRCommon::kCurrentFontInfo); }
base::Value storedColours() { return ZarvoUserCacheManager::shareInstance().appObjectForKey(ChatColors::kChatColorInfo); }

// Each test signs in as alice and shows the main tabs, so pushed screens land on the main
// navigation stack and leave() pops them.
class AppearanceTest : public profiletest::ProfileScreenTest {
protected:
    void SetUp() override
    {
        ProfileScreenTest::SetUp();
        signedInAs("alice");
        showMainTabs();
    }
    // What the last server copy of a key carried, parsed.
    base::Value serverCopy(const std::string& key)
    {
        // Requests are scanned in the order they were recorded. The first array entry whose key
        // matches is returned, and its value string is parsed a second time as JSON.
        for (const auto& request : service_.requests(ServicePaths::kSetPerson)) {
            const base::Value body = base::Value::parse(request.body, nullptr, false);
            // Bodies that are not JSON arrays are skipped; if no entry carries the key, the result
            // is null.
            if (!body.is_array()) continue;
            for (const auto& entry : body)
                if (entry.value("key", "") == key) return base::Value::parse(entry.value("value", ""), nullptr, false);
        }
        return nullptr;
    }
};

// ---- the menu

TEST_F(AppearanceTest, TheMenuListsTheThreeScreensAndFollowsTheFontSize)
{
    auto* menu = push(new ZRDressUpController);
    EXPECT_EQ(menu->title(), QString::fromUtf8("个性装扮"));
    // Four rows: the first is 15 high, the others are 40 at the default font size.
    EXPECT_EQ(menu->dataSource(), (std::vector<std::string>{"cap", "colorfulBubbles", "chatFont", "chatBG"}));
    EXPECT_DOUBLE_EQ(menu->tableView()->rectForRowAtIndexPath({0, 0}).height(), 15);
    EXPECT_DOUBLE_EQ(menu->tableView()->rectForRowAtIndexPath({0, 1}).height(), 40);
    qttest::ScreenDriver::savePng(window(), "profile_dress_up_menu");
    // The size is set and the font update notification is posted by hand. The menu must then grow
    // row 1 from 40 to 46 and give row 2's label a pixel size of 24.
    ZRCommon::sharedInstance().setCurrentFontSize(24);
    base::NotificationCenter::defaultCenter().post(ImNotifications::kNotificationCurrentFontUpdate);
    driver.settle();
    EXPECT_DOUBLE_EQ(menu->tableView()->rectForRowAtIndexPath({0, 1}).height(), 46);
    EXPECT_EQ(menu->tableView()->cellForRowAtIndexPath({0, 2})->textLabel()->font().pixelSize(), 24);

    // Row 1 opens the colours screen. Row 3 opens the background chooser for all chats ("Common")
    // with no preview picture.
    ASSERT_TRUE(driver.tap(menu->tableView()->cellForRowAtIndexPath({0, 1})));
    driver.advance(0.5);
    EXPECT_NE(qobject_cast<ChatBubbleFontChangeViewController*>(navigation()->topViewController()), nullptr);
    navigation()->popViewControllerAnimated(false);
    driver.settle();
    ASSERT_TRUE(driver.tap(menu->tableView()->cellForRowAtIndexPath({0, 3})));
    driver.advance(0.5);
    auto* chooser = qobject_cast<ChatBGImageSelectController*>(navigation()->topViewController());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->userID(), "Common");
    EXPECT_TRUE(chooser->previewImage().isNull());
}

// ---- the font size

struct StoredSizeCase {
    // stored is what the cache holds before the slider is built, tick is the index the marker must
    // stand on, and after is the cache content once the slider exists.
    const char* name;
    base::Value stored;  // null: nothing stored
    int tick;
    base::Value after;   // what is stored once the slider is built
};

void PrintTo(const StoredSizeCase& c, std::ostream* os) { *os << c.name; }

class SliderPlaces : public AppearanceTest, public ::testing::WithParamInterface<StoredSizeCase> {};

TEST_P(SliderPlaces, TheMarkerOnTheStoredSize)
{
    const StoredSizeCase& c = GetParam();
    // In the null case nothing is written, so the slider starts from an empty store.
    if (!c.stored.is_null()) ZarvoUserCacheManager::shareInstance().setAppObject({{"kCurrentFontSize", c.stored}}, ZRCommon::kCurrentFontInfo);
    ZRSliderView slider(QRectF(0, 0, 375, 170));
    EXPECT_EQ(slider.lastIndex(), c.tick);
    EXPECT_EQ(storedFont(), c.after);
    const QRectF track = slider.trackFrame();
    // The five ticks 0 to 4 split the track into quarters, so the marker centre sits at left +
    // tick x width / 4.
    EXPECT_NEAR(toolkit::frame(slider.marker()).center().x(), track.left() + c.tick * track.width() / 4, 0.01);
}

// The cases show where the slider moves the stored size and where it leaves it: nothing becomes
// 18.0 on tick 1, 23 becomes 22.0 on tick 3, and 25 becomes 24.0 on tick 4, while 16, 17, 26 and
// 12 stay as stored with the marker on tick 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderPlaces,
    ::testing::Values(StoredSizeCase{"NothingStored", nullptr, 1, {{"kCurrentFontSize", 18.0}}},
                      StoredSizeCase{"Small", 16, 0, {{"kCurrentFontSize", 16}}},
                      StoredSizeCase{"OddFromServer", 17, 0, {{"kCurrentFontSize", 17}}},
                      StoredSizeCase{"BetweenTicks", 23, 3, {{"kCurrentFontSize", 22.0}}},
                      StoredSizeCase{"AboveBig", 25, 4, {{"kCurrentFontSize", 24.0}}},
                      StoredSizeCase{"FarAbove", 26, 0, {{"kCurrentFontSize", 26}}},
                      StoredSizeCase{"BelowSmall", 12, 0, {{"kCurrentFontSize", 12}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppearanceTest, ATouchChoosesTheNearestTick)
{
    ZRSliderView slider(QRectF(0, 0, 375, 170));
    const double left = slider.trackFrame().left();
    const double step = slider.trackFrame().width() / 4;
    // indexForX picks the nearest tick, with the exact half-way point going to the higher one.
    // Points left of the track clamp to tick 0, and points more than half a step past the last
    // tick give -1.
    EXPECT_EQ(slider.indexForX(left), 0);
    EXPECT_EQ(slider.indexForX(left + step / 2), 1);  // half-way: the higher
    EXPECT_EQ(slider.indexForX(left + step / 2 - 1), 0);
    EXPECT_EQ(slider.indexForX(left - 25), 0);  // left of the first tick
    EXPECT_EQ(slider.indexForX(left + 4 * step + step / 2 - 1), 4);
    EXPECT_EQ(slider.indexForX(left + 4 * step + step / 2 + 1), -1);  // ignored
}

TEST_F(AppearanceTest, MovingTheSliderStoresAnnouncesAndLeavingCopiesItToTheServer)
{
    int announced = 0;
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kNotificationCurrentFontUpdate, [&announced](const base::Notification&) { ++announced; }, this);
    auto* screen = push(new ZRFontSettingVC);
    EXPECT_EQ(screen->title(), QString::fromUtf8("字体大小"));
    EXPECT_EQ(storedFont(), (base::Value{{"kCurrentFontSize", 18.0}}));
    EXPECT_FALSE(screen->isValueChanged());
    ZRSliderView* slider = screen->sliderView();
    const QRectF track = slider->trackFrame();
    const double chatHeightBefore = screen->chatTableView()->rectForRowAtIndexPath({0, 2}).height();
    // A tap at the fourth tick.
    ASSERT_TRUE(driver.tapAt(window(), slider->mapTo(window(), QPointF(track.left() + 3 * track.width() / 4, 85).toPoint())));
    EXPECT_EQ(slider->lastIndex(), 3);
    EXPECT_FLOAT_EQ(ZRCommon::sharedInstance().currentFontSize(), 22);
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(screen->isValueChanged());
    // The sample chat row on the same screen grows at once with the larger font.
    EXPECT_GT(screen->chatTableView()->rectForRowAtIndexPath({0, 2}).height(), chatHeightBefore);
    leave();
    // The server copy is sent only on leaving, and it carries the new size 22.0.
    ASSERT_TRUE(waitUntil([&] { return serverCopy("kCurrentFontInfo").is_object(); }));
    EXPECT_EQ(serverCopy("kCurrentFontInfo"), (base::Value{{"kCurrentFontSize", 22.0}}));
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));

    // A visit without a change sends nothing.
    service_.clearRequests();
    push(new ZRFontSettingVC);
    leave();
    waitUntil([] { return false; }, 0.3);
    EXPECT_EQ(service_.requestCount(ServicePaths::kSetPerson), 0u);
}

TEST_F(AppearanceTest, TheSamplePagesAtTheSmallestAndTheLargestSize)
{
    // A few conversations for the second page.
    auto store = IMDataManager::shareInstanceWihtDBPath(home_->path() + "/data.dat");
    store->setDomain("localhost");
    store->bulkInsertUserInfos(base::Value::array({{{"U", "lina"}, {"N", "李娜"}}, {{"U", "zhangwei"}, {"N", "张伟"}}}));
    // Message dates follow the fixture's virtual clock: 2 minutes and 1 hour before now.
    const int64_t now = static_cast<int64_t>(clock->now());
    const struct {
        const char* id;
        const char* peer;
        const char* text;
        int64_t date;
    } rows[] = {{"S1", "lina@localhost", "明天的会议改到下午三点", now - 120},
                {"S2", "zhangwei@localhost", "报价单已经发给客户了", now - 3600}};
    for (const auto& row : rows) {
        store->insertMessageWihtMsgId(std::string(row.id), std::string(row.peer), std::string(row.peer),
                                      std::string("alice@localhost"), std::string(row.text), 0, 1, 0, 1, row.date, 0);
        KX_IMManager::sharedInstance()->addSessionByType(1, row.peer, std::string(row.id), row.date);
    }
    // The session list is filled asynchronously, so the test waits until both sessions are there
    // before showing the screen.
    ASSERT_TRUE(waitUntil([] { return KX_IMManager::sharedInstance()->getSessionList().size() == 2; }));
    // For each of the two sizes, both sample pages are captured: the chat on page 0 and the
    // session list on page 1.
    for (float size : {16.0f, 24.0f}) {
        ZRCommon::sharedInstance().setCurrentFontSize(size);
        auto* screen = push(new ZRFontSettingVC);
        const std::string name = "profile_font_size_" + std::to_string(static_cast<int>(size));
        qttest::ScreenDriver::savePng(window(), QString::fromStdString(name + "_chat"));
        screen->showPage(1);
        driver.advance(0.5);
        EXPECT_EQ(screen->currentPage(), 1);
        ASSERT_TRUE(waitUntil([&] { return screen->sessionDatasource().size() == 2; }));
        qttest::ScreenDriver::savePng(window(), QString::fromStdString(name + "_list"));
        leave();
    }
    // The store was opened at a path in the fixture's home, so it is closed before the test ends.
    store->closeDataBase();
}

// The sample pages turn under the pointer as under a finger: a drag to the
// left shows the conversation list and moves the dots, a drag back returns.
TEST_F(AppearanceTest, DraggingTheSamplePagesTurnsThemAndTheDotsFollow)
{
    auto* screen = push(new ZRFontSettingVC);
    auto* dots = driver.find<PageControl>("pageControl");
    ASSERT_NE(dots, nullptr);
    auto* sessions = driver.find<QWidget>("sampleSessionTable");
    ASSERT_NE(sessions, nullptr);
    const QPoint right = screen->mapTo(window(), QPoint(screen->width() - 40, 200));
    const QPoint left = screen->mapTo(window(), QPoint(40, 200));

    // A drag from near the right edge to near the left turns to page 1. The session table's left
    // edge then lines up with the screen's, and the dots follow.
    ASSERT_TRUE(driver.dragAt(window(), right, left));
    driver.advance(0.5);
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_EQ(dots->currentPage(), 1);
    EXPECT_EQ(sessions->mapTo(window(), QPoint(0, 0)).x(), screen->mapTo(window(), QPoint(0, 0)).x());

    ASSERT_TRUE(driver.dragAt(window(), left, right));
    driver.advance(0.5);
    EXPECT_EQ(screen->currentPage(), 0);
    EXPECT_EQ(dots->currentPage(), 0);
    leave();
}

struct SessionRowsCase {
    const char* name;
    base::Value sessions;
    base::Value notice;
    // order lists the rows by XmppId as sampleSessionRows returns them, with the friend request
    // row named FriendNotify.
    std::vector<std::string> order;
};

void PrintTo(const SessionRowsCase& c, std::ostream* os) { *os << c.name; }

class SampleSessionRows : public ::testing::TestWithParam<SessionRowsCase> {};

TEST_P(SampleSessionRows, PinnedFirstAndTheFriendRequestByItsTime)
{
    const SessionRowsCase& c = GetParam();
    // The predicate marks only pinned@x as pinned.
    const auto rows = ZRFontSettingVC::sampleSessionRows(c.sessions, c.notice,
                                                         [](const std::string& jid) { return jid == "pinned@x"; });
    std::vector<std::string> order;
    for (const auto& row : rows) order.push_back(row.value("XmppId", ""));
    EXPECT_EQ(order, c.order);
}

base::Value sessionRow(const std::string& jid, int64_t time) { return {{"XmppId", jid}, {"MsgDateTime", time}, {"ChatType", 1}}; }

// A pinned row comes first even when older (100 before 300). The others and the friend request are
// ordered newest first by time, so a request at 200 falls between 300 and 50, 900 goes first and
// 10 goes last. States 0, 1 and 2 all keep the request row, and it stands alone when there are no
// sessions.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleSessionRows,
    ::testing::Values(
        SessionRowsCase{"NoRequest",
                        base::Value::array({sessionRow("a@x", 300), sessionRow("pinned@x", 100), sessionRow("b@x", 50)}),
                        nullptr,
                        {"pinned@x", "a@x", "b@x"}},
        SessionRowsCase{"RequestInTheMiddle",
                        base::Value::array({sessionRow("a@x", 300), sessionRow("pinned@x", 100), sessionRow("b@x", 50)}),
                        base::Value{{"Name", "Bob"}, {"State", 0}, {"LastUpdateTime", 200}},
                        {"pinned@x", "a@x", "FriendNotify", "b@x"}},
        SessionRowsCase{"RequestNewest",
                        base::Value::array({sessionRow("a@x", 300)}),
                        base::Value{{"Name", "Bob"}, {"State", 1}, {"LastUpdateTime", 900}},
                        {"FriendNotify", "a@x"}},
        SessionRowsCase{"RequestOldest",
                        base::Value::array({sessionRow("a@x", 300)}),
                        base::Value{{"Name", "Bob"}, {"State", 2}, {"LastUpdateTime", 10}},
                        {"a@x", "FriendNotify"}},
        SessionRowsCase{"OnlyTheRequest", base::Value::array(), base::Value{{"State", 0}, {"LastUpdateTime", 1}},
                        {"FriendNotify"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the colours

struct HexCase {
    const char* name;
    const char* text;
    // nullopt marks text that the parser must reject.
    std::optional<int64_t> colour;
};

void PrintTo(const HexCase& c, std::ostream* os) { *os << c.name; }

class HexEntry : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexEntry, SixHexadecimalDigitsWithOrWithoutTheirPrefix)
{
    EXPECT_EQ(ChatBubbleFontChangeViewController::parseHexColour(GetParam().text), GetParam().colour);
}

// Exactly six hexadecimal digits are accepted, in either case, with an optional lowercase 0x
// prefix. "0X", "#", five or seven digits, a blank inside, the prefix alone and empty text all
// give nullopt.
INSTANTIATE_TEST_SUITE_P(Cases, HexEntry,
                         ::testing::Values(HexCase{"Bare", "3cc97c", 0x3CC97C}, HexCase{"Prefixed", "0x3CC97C", 0x3CC97C},
                                           HexCase{"MixedCase", "0xaBcDeF", 0xABCDEF},
                                           HexCase{"UpperPrefix", "0X3CC97C", std::nullopt},
                                           HexCase{"PrefixAlone", "0x", std::nullopt},
                                           HexCase{"Empty", "", std::nullopt},
                                           HexCase{"NumberSign", "#3CC97C", std::nullopt},
                                           HexCase{"FiveDigits", "3CC97", std::nullopt},
                                           HexCase{"SevenDigits", "3CC97C0", std::nullopt},
                                           HexCase{"Blank", "3CC 97C", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppearanceTest, PickedColoursShowAtOnceAndOnlySavedOnesStayAndReachTheServer)
{
    auto* screen = push(new ChatBubbleFontChangeViewController);
    // With nothing stored, the screen starts from the defaults.
    EXPECT_TRUE(storedColours().is_null());
    EXPECT_EQ(screen->chatColorInfo(), ChatColors::defaults());
    // My bubble: the picker starts from the button's colour.
    ASSERT_TRUE(driver.tap("myBubbleColorBtn"));
    ColorPickerView* picker = screen->picker();
    ASSERT_NE(picker, nullptr);
    // The alpha byte is masked off, so only the button's RGB is compared with 3CC97C.
    EXPECT_EQ(picker->selectedColor().rgb() & 0xFFFFFF, 0x3CC97Cu);
    picker->setSelectedColor(QColor(0x12, 0x34, 0x56, 128));
    EXPECT_FALSE(screen->isSaved());
    // In the store at once, so the sample (and any chat) draws it.
    EXPECT_EQ(ChatColors::colour(ChatColors::Entry::MyBubble).colorHex, 0x123456);
    EXPECT_NEAR(ChatColors::colour(ChatColors::Entry::MyBubble).alpha, 128 / 255.0, 0.01);
    qttest::ScreenDriver::savePng(window(), "profile_chat_colours_picker");
    ASSERT_TRUE(driver.tap(QString::fromUtf8("保  存")));
    EXPECT_TRUE(screen->isSaved());
    EXPECT_TRUE(screen->isValueChange());
    // The "saving" overlay shows for its second.
    ASSERT_NE(driver.find("progressHUD"), nullptr);
    driver.advance(1.5);

    // A change after the save, then leaving unsaved: the saved colour stays.
    ASSERT_TRUE(driver.tap("otherFontColorBtn"));
    // This change after the save is in the store at once, but leaving without saving brings back
    // the saved 0x000000 while the saved bubble colour stays.
    screen->picker()->setSelectedColor(QColor(0xFF, 0, 0));
    EXPECT_EQ(ChatColors::colour(ChatColors::Entry::OtherFont).colorHex, 0xFF0000);
    leave();
    EXPECT_EQ(ChatColors::colour(ChatColors::Entry::OtherFont).colorHex, 0x000000);
    EXPECT_EQ(ChatColors::colour(ChatColors::Entry::MyBubble).colorHex, 0x123456);
    // The server copy carries only saved values: 0x123456 for the bubble and 0 for the other text.
    ASSERT_TRUE(waitUntil([&] { return serverCopy("kChatColorInfo").is_object(); }));
    EXPECT_EQ(serverCopy("kChatColorInfo")["kMyBubbleColor"]["colorHex"], 0x123456);
    EXPECT_EQ(serverCopy("kChatColorInfo")["kOtherFontColor"]["colorHex"], 0);
}

TEST_F(AppearanceTest, SampleRowsFollowTheTablesWidth)
{
    // On a real display the colours screen gets its size after its rows
    // were made: each row lays its message out again for the width it gets,
    // a sent message keeping to the right edge and every bubble inside it.
    push(new ChatBubbleFontChangeViewController);
    auto* table = driver.find<toolkit::TableView>("colourSampleTable");
    ASSERT_NE(table, nullptr);
    auto* sent = qobject_cast<AppearanceSampleChatCell*>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(sent, nullptr);
    ASSERT_FALSE(sent->nickLabel()->isVisible()) << "the first sample is a sent message";
    // The distance from the sent bubble's right edge to the cell's right edge is measured once. It
    // must stay the same at both widths, and every bubble must stay inside its row.
    const double gap = sent->width() - toolkit::frame(sent->bubble()).right();
    for (int width : {240, 375}) {
        table->resize(width, table->height());
        driver.settle();
        ASSERT_EQ(sent->width(), width);
        EXPECT_DOUBLE_EQ(sent->width() - toolkit::frame(sent->bubble()).right(), gap) << width;
        for (int row = 0; row < 3; ++row) {
            auto* cell = qobject_cast<AppearanceSampleChatCell*>(table->cellForRowAtIndexPath({0, row}));
            ASSERT_NE(cell, nullptr) << row;
            EXPECT_TRUE(QRectF(cell->rect()).contains(toolkit::frame(cell->bubble()))) << "row " << row << " at " << width;
        }
    }
}

TEST_F(AppearanceTest, HexEntryCancelAndResetOfTheColours)
{
    // A malformed stored entry shows as its default.
    ZarvoUserCacheManager::shareInstance().setAppObject(
        {{"kMyBubbleColor", {{"colorHex", "green"}}}, {"kOtherBubbleColor", {{"colorHex", 0xDDEEFF}, {"alpha", 1}}}},
        ChatColors::kChatColorInfo);
    auto* screen = push(new ChatBubbleFontChangeViewController);
    EXPECT_EQ(screen->colourButton(1002)->property("backgroundColor").value<QColor>(), QColor(0x3C, 0xC9, 0x7C));
    EXPECT_EQ(screen->colourButton(1000)->property("backgroundColor").value<QColor>(), QColor(0xDD, 0xEE, 0xFF));

    ASSERT_TRUE(driver.tap("otherBubbleColorBtn"));
    // The colour picked here, 0x102030, is what must survive the rejected entry below.
    screen->picker()->setSelectedColor(QColor(0x10, 0x20, 0x30, 100));
    ASSERT_TRUE(driver.tap("rgbInputButton"));
    auto* alert = qobject_cast<TextInputAlert*>(driver.lastAlert()->view.data());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QString::fromUtf8("请输入RGB颜色值"));
    // Parsed as in the HexEntry cases, "#ABCDEF" is rejected, so an error alert appears and the
    // picked colour stays.
    ASSERT_TRUE(driver.type(alert->textField(), QStringLiteral("#ABCDEF")));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("确定")));
    EXPECT_EQ(driver.lastAlert()->title, QString::fromUtf8("颜色设置出错"));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("我知道了！")));
    EXPECT_EQ(ChatColors::colour(ChatColors::Entry::OtherBubble).colorHex, 0x102030);

    ASSERT_TRUE(driver.tap("rgbInputButton"));
    alert = qobject_cast<TextInputAlert*>(driver.lastAlert()->view.data());
    // "0xabcdef" is accepted and stored with alpha 1, even though the picked colour before it had
    // an alpha of 100.
    ASSERT_TRUE(driver.type(alert->textField(), QStringLiteral("0xabcdef")));
    qttest::ScreenDriver::savePng(window(), "profile_chat_colours_hex");
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("确定")));
    // Typed colours always have full opacity.
    EXPECT_EQ(ChatColors::colour(ChatColors::Entry::OtherBubble), (ChatColors::Colour{0xABCDEF, 1}));

    // Cancel puts the saved colours back.
    ASSERT_TRUE(driver.tap(QString::fromUtf8("取  消")));
    // Cancel brings back the stored DDEEFF and hides the picker.
    EXPECT_EQ(ChatColors::colour(ChatColors::Entry::OtherBubble).colorHex, 0xDDEEFF);
    EXPECT_FALSE(screen->picker()->isVisible());

    // Reset writes the defaults at once, and alone sends nothing.
    ASSERT_TRUE(driver.tap("restoreColorsBtn"));
    // Reset writes the defaults straight to the store and clears the change flag. After leaving,
    // no server request is sent and the defaults remain.
    EXPECT_EQ(storedColours(), ChatColors::defaults());
    EXPECT_FALSE(screen->isValueChange());
    leave();
    waitUntil([] { return false; }, 0.3);
    EXPECT_EQ(service_.requestCount(ServicePaths::kSetPerson), 0u);
    EXPECT_EQ(storedColours(), ChatColors::defaults());
}

// ---- the backgrounds

TEST_F(AppearanceTest, ABuiltInPictureChosenFromTheMenuBecomesTheSharedPicture)
{
    // An empty preview and the "Common" user id make this the chooser for all chats, as opened
    // from the menu.
    auto* chooser = new ChatBGImageSelectController(QImage());
    chooser->setUserID("Common");
    push(chooser);
    EXPECT_EQ(chooser->title(), QString::fromUtf8("聊天背景"));
    EXPECT_EQ(chooser->scopeButton()->text(), QString::fromUtf8("将图片作为所有聊天界面背景"));
    qttest::ScreenDriver::savePng(window(), "profile_chat_background");
    ASSERT_TRUE(driver.tap(chooser->tableView()->cellForRowAtIndexPath({0, 1})));
    driver.advance(0.5);
    auto* grid = qobject_cast<DefaultChatBGImageSelectController*>(navigation()->topViewController());
    ASSERT_NE(grid, nullptr);
    // Only a chosen picture enables saving; opening the grid does not.
    EXPECT_FALSE(chooser->canSave());
    EXPECT_EQ(grid->tableView()->numberOfRowsInSection(0), 9);
    // Thumbnails in the screen's proportions.
    const QSizeF thumb = ImageDisplayCell::getImageSize();
    // The grid has nine rows of three thumbnails, each shaped like a 375x667 screen.
    EXPECT_NEAR(thumb.height() / thumb.width(), 667.0 / 375.0, 0.001);
    qttest::ScreenDriver::savePng(window(), "profile_chat_background_grid");
    auto* row = qobject_cast<ImageDisplayCell*>(grid->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->imageViews().size(), 3u);
    // A tap on the third thumbnail of row 1 returns to the chooser, shows the success alert and
    // sets the preview.
    ASSERT_TRUE(driver.tap(row->imageViews()[2]));
    driver.advance(0.5);
    EXPECT_EQ(navigation()->topViewController(), chooser);
    EXPECT_EQ(driver.lastAlert()->message, QString::fromUtf8("设置成功，快去查看吧~"));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("确定")));
    EXPECT_FALSE(chooser->previewImage().isNull());
    EXPECT_TRUE(chooser->canSave());
    // Picture mode is still off until the chooser is left.
    EXPECT_FALSE(ChatBackground::isPictureMode());
    qttest::ScreenDriver::savePng(window(), "profile_chat_background_chosen");
    leave();
    // On leaving, the shared picture is stored under chatBGImageFor_Common, which maps to itself,
    // and bob's chat is then looked up to that picture.
    EXPECT_EQ(ChatBackground::storedNames(), (base::Value{{"chatBGImageFor_Common", "chatBGImageFor_Common"}}));
    const auto lookup = ChatBackground::lookup("bob@localhost");
    EXPECT_TRUE(lookup.pictureMode);
    EXPECT_FALSE(lookup.picture.isNull());
}

TEST_F(AppearanceTest, AChoiceForAllChatsReplacesEveryStoredPicture)
{
    KX_DataController& resources = KX_DataController::getInstance();
    auto* first = new ChatBGImageSelectController(profiletest::samplePicture(Qt::red));
    first->setUserID("bob@localhost");
    first->setIsFromChat(true);
    push(first);
    leave();
    // Leaving the first chooser stores bob's own picture under his key.
    EXPECT_TRUE(resources.getResourceData("chatBGImageFor_bob@localhost").has_value());

    auto* chooser = new ChatBGImageSelectController(profiletest::samplePicture(Qt::blue));
    chooser->setUserID("carol@localhost");
    chooser->setIsFromChat(true);
    push(chooser);
    // Twice confirmed: back where it began.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(driver.tap(chooser->scopeButton()));
        ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("确定")));
    }
    EXPECT_FALSE(chooser->useForAllUser());
    ASSERT_TRUE(driver.tap(chooser->scopeButton()));
    EXPECT_EQ(driver.lastAlert()->message, ChatBGImageSelectController::scopeMessage(false, true));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("确定")));
    EXPECT_TRUE(chooser->useForAllUser());
    EXPECT_EQ(chooser->scopeButton()->text(), QString::fromUtf8("将图片作为当前聊天界面背景"));
    leave();
    // Leaving with the for-all-chats scope removes bob's own picture and leaves only the Common
    // entry, so bob's lookup returns the blue picture.
    EXPECT_FALSE(resources.getResourceData("chatBGImageFor_bob@localhost").has_value());
    EXPECT_EQ(ChatBackground::storedNames(), (base::Value{{"chatBGImageFor_Common", "chatBGImageFor_Common"}}));
    // Bob's chat now shows the new shared picture.
    EXPECT_GT(ChatBackground::lookup("bob@localhost").picture.pixelColor(2, 2).blue(), 200);
}

TEST_F(AppearanceTest, LeavingWithoutAPictureRecordsTheNameAndClearsTheFile)
{
    // Stale data under the Common name must be cleared by a chooser that leaves without a picture.
    KX_DataController::getInstance().saveResourceWithFileName("chatBGImageFor_Common", "stale");
    push(new ChatBGImageSelectController(QImage()))->setUserID("Common");
    leave();
    EXPECT_TRUE(ChatBackground::isPictureMode());
    EXPECT_FALSE(KX_DataController::getInstance().getResourceData("chatBGImageFor_Common").has_value());
    const auto lookup = ChatBackground::lookup("bob@localhost");
    // Picture mode stays on with a null picture, so the chat draws no picture.
    EXPECT_TRUE(lookup.pictureMode);
    EXPECT_TRUE(lookup.picture.isNull());
}

// A photo for the chat's background, from the photos library (row 3) or the
// camera (row 5): shown on the picking screen's own stack with "使用", then
// previewed behind the chooser and stored when it closes.
struct BackgroundPhotoCase {
    const char* name;
    int row;
    // row is the chooser row that opens the source (3 for the photos library, 5 for the camera),
    // and png names the screenshot of the use screen.
    const char* png;
};

void PrintTo(const BackgroundPhotoCase& c, std::ostream* os) { *os << c.name; }

class BackgroundPhotos : public AppearanceTest, public ::testing::WithParamInterface<BackgroundPhotoCase> {};

TEST_P(BackgroundPhotos, APhotoIsShownOnThePickersStackThenUsed)
{
    // Upright: blue above, red below.
    QImage photo(300, 500, QImage::Format_RGB32);
    photo.fill(QColor(0x29, 0xB8, 0xE7));
    {
        QPainter painter(&photo);
        painter.fillRect(0, 250, 300, 250, QColor(0xE9, 0x4B, 0x3C));
    }
    // The photo is saved in the fixture's library folder so that the picker can find it by its
    // name.
    ASSERT_TRUE(photo.save(QString::fromStdString(libraryFolder() + "/photo.png")));
    auto* chooser = new ChatBGImageSelectController(QImage());
    chooser->setUserID("bob@localhost");
    chooser->setIsFromChat(true);
    push(chooser);
    ASSERT_TRUE(driver.tap(chooser->tableView()->cellForRowAtIndexPath({0, GetParam().row})));
    EXPECT_FALSE(chooser->canSave()) << "nothing is stored while the picker covers the chooser";
    toolkit::NavigationController* stack = nullptr;
    if (GetParam().row == 3) {
        ZRPHImagePickerController* picker = presentedPicker(chooser);
        ASSERT_NE(picker, nullptr) << "the photos picker";
        // The picker is limited to media type 1, matching the fixture's message about still images
        // only.
        EXPECT_EQ(picker->mediaTypes, std::vector<int>{1}) << "still images only";
        ASSERT_TRUE(pickInLibrary(picker, "photo.png", "profile_chat_background_picker"));
        stack = picker->navigation();
    } else {
        CameraViewController* camera = presentedCamera(chooser);
        ASSERT_NE(camera, nullptr) << "the camera, on the stand-in clip";
        stack = camera->navigationController();
        // takePhoto waits until the picker's own stack shows an ImagePickerController.
        ASSERT_TRUE(takePhoto([&] { return qobject_cast<ImagePickerController*>(stack->topViewController()); }));
    }
    driver.advance(0.5);
    auto* use = qobject_cast<ImagePickerController*>(stack->topViewController());
    ASSERT_NE(use, nullptr) << "the use screen, on the picker's own stack";
    const QImage shown = use->displayImageView()->image();
    // Only the library photo has a known size; it is shown at its full 300x500.
    if (GetParam().row == 3) EXPECT_EQ(shown.size(), photo.size());
    qttest::ScreenDriver::savePng(window(), GetParam().png);
    ASSERT_TRUE(tapButtonIn(stack, QString::fromUtf8("使用")));
    driver.advance(0.5);
    // The confirming alert closes the whole picker and enables saving on the chooser.
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("确定")));
    EXPECT_EQ(chooser->presentedViewController(), nullptr) << "the whole picker closes";
    EXPECT_TRUE(chooser->canSave());
    leave();
    const QImage stored = ChatBackground::lookup("bob@localhost").picture;
    // The stored background keeps the size of the picture shown on the use screen.
    EXPECT_EQ(stored.size(), shown.size());
    if (GetParam().row == 3) {
        EXPECT_GT(stored.pixelColor(150, 20).blue(), 200);
        EXPECT_GT(stored.pixelColor(150, 480).red(), 200);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, BackgroundPhotos,
                         ::testing::Values(BackgroundPhotoCase{"PhotosLibrary", 3, "profile_chat_background_photo"},
                                           BackgroundPhotoCase{"Camera", 5, "profile_chat_background_camera"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppearanceTest, WithoutACameraTheCameraRowDoesNothing)
{
    if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "this machine has a camera";
    MediaSettings::setCameraStandInVideo("");
    // The preview is a blue picture from the start, so the chooser can already save before the
    // camera row is tapped.
    auto* chooser = new ChatBGImageSelectController(profiletest::samplePicture(QColor(0x29, 0xB8, 0xE7)));
    chooser->setUserID("bob@localhost");
    chooser->setIsFromChat(true);
    push(chooser);
    ASSERT_TRUE(driver.tap(chooser->tableView()->cellForRowAtIndexPath({0, 5})));
    driver.advance(0.5);
    EXPECT_EQ(chooser->presentedViewController(), nullptr);
    EXPECT_TRUE(chooser->canSave());
    // The picture shown before is still applied when the chooser is left.
    leave();
    EXPECT_GT(ChatBackground::lookup("bob@localhost").picture.pixelColor(5, 5).blue(), 200);
}

}  // namespace
