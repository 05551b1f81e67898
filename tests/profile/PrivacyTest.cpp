// The privacy settings, read and written through the IM manager over
// prosody (the service's privacy module): rows ticked from what the service
// holds, writes that tick their row only when accepted, the question
// editor, and a failed read that ticks nothing and says so.
#include "ProfileTestSupport.h"

#include "profile/privacy/FriendSettingViewController.h"
#include "profile/privacy/PrivacyQuestionEditor.h"
#include "profile/privacy/PrivacySettingCell.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/tabs/ZarvoMainVC.h"

#include "im/manager/KX_IMManager.h"

#include "toolkit/input/TextField.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/Window.h"

#include <QLabel>

#include <ostream>

namespace {

using profiletest::waitUntil;

// Collects the indexes of the rows whose isSelected flag is set, in row order; the result is empty
// when nothing is ticked or the data source is empty.
std::vector<int> ticked(const FriendSettingViewController& screen)
{
    std::vector<int> rows;
    for (size_t i = 0; i < screen.dataSource().size(); ++i)
        if (screen.dataSource()[i].isSelected) rows.push_back(static_cast<int>(i));
    return rows;
}

// Fixture whose setup is postponed: the service configuration differs per test, so each test calls
// start with its own configuration instead of relying on gtest's automatic SetUp.
class PrivacyTest : public profiletest::ProfileLoginTest {
protected:
    void start(const std::string& config)
    {
        // Stored before the base setup so the configuration is in place when that setup runs.
        prosodyConfig_ = config;
        ProfileLoginTest::SetUp();
        // A skipped or fatally failed base setup ends here, so login is not attempted; the test
        // bodies make the same check after start.
        if (IsSkipped() || HasFatalFailure()) return;
        // The tail of the service log is attached so a failed login shows the service's side.
        ASSERT_TRUE(loginAlice()) << prosody_->logTail();
    }
    // Left empty because gtest calls SetUp before the test body, before the configuration is
    // known.
    void SetUp() override {}
    // Pushes a fresh screen without animation and settles the driver, so its read of the settings
    // has been started when this returns.
    FriendSettingViewController* open()
    {
        showMainTabs();
        auto* screen = new FriendSettingViewController;
        screen->setOldNavHidden(true);
        navigation()->setNavigationBarHidden(true);
        navigation()->pushViewController(screen, false);
        driver.settle();
        return screen;
    }
    QWidget* row(FriendSettingViewController* screen, int index)
    {
        return screen->tableView()->cellForRowAtIndexPath({0, index});
    }
};

TEST_F(PrivacyTest, OpensWithTheQuestionModeAndTheLimitInForce)
{
    // Verify mode 2 and limit 1: rows 0 to 3 hold verify modes 3, 1, 2 and 0, and rows 5 to 7 hold
    // limits 2, 1 and 0, so rows 2 and 6 are expected.
    start("zarvo_privacy = { alice = { mode = 2, question = \"我的工号？\", answer = \"A123\", limit = 1 } }\n");
    if (IsSkipped() || HasFatalFailure()) return;
    FriendSettingViewController* screen = open();
    // The read is asynchronous, so the ticks are polled instead of checked once.
    ASSERT_TRUE(waitUntil([&] { return ticked(*screen) == std::vector<int>{2, 6}; }));
    EXPECT_FALSE(navigation()->isNavigationBarHidden());
    EXPECT_EQ(screen->title(), QString::fromUtf8("隐私设置"));
    auto* question = qobject_cast<PrivacySettingCell*>(row(screen, 2));
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->descLabel()->isVisible());
    EXPECT_EQ(question->descLabel()->text(), QString::fromUtf8("我的工号？"));
    EXPECT_EQ(question->accessoryType(), toolkit::TableViewCell::Accessory::DisclosureIndicator);
    EXPECT_TRUE(driver.openAlerts().empty());
    qttest::ScreenDriver::savePng(window(), "profile_privacy");

    // The question row opens the editor with the current question and answer.
    ASSERT_TRUE(driver.tap(row(screen, 2)));
    // Gives the tap's push time to finish before the top screen is inspected.
    driver.advance(0.5);
    auto* editor = qobject_cast<PrivacyQuestionEditor*>(navigation()->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->questionField()->text(), QString::fromUtf8("我的工号？"));
    EXPECT_EQ(editor->answerField()->text(), QString::fromUtf8("A123"));
    // Leaving by the back button sends nothing.
    navigation()->popViewControllerAnimated(false);
    driver.settle();
    // Returning without Done leaves both ticks as they were read.
    EXPECT_EQ(ticked(*screen), (std::vector<int>{2, 6}));
}

TEST_F(PrivacyTest, AcceptedWritesTickTheirRowAndTheServiceKeepsThem)
{
    // With no configuration the expected ticks are rows 0 and 5, which by the row layout means
    // verify mode 3 and limit 2.
    start("");
    if (IsSkipped() || HasFatalFailure()) return;
    FriendSettingViewController* screen = open();
    ASSERT_TRUE(waitUntil([&] { return ticked(*screen) == std::vector<int>{0, 5}; }));
    ASSERT_TRUE(driver.tap(row(screen, 1)));
    // The ticks move at once after the tap; row 1 replaces row 0 in the verify group, while the
    // limit tick stays on row 5.
    EXPECT_EQ(ticked(*screen), (std::vector<int>{1, 5}));
    // The already ticked row again: sent again, kept.
    ASSERT_TRUE(driver.tap(row(screen, 1)));
    EXPECT_EQ(ticked(*screen), (std::vector<int>{1, 5}));
    ASSERT_TRUE(driver.tap(row(screen, 7)));
    // Row 7 replaces row 5 in the limit group; each group keeps a single tick.
    EXPECT_EQ(ticked(*screen), (std::vector<int>{1, 7}));
    // The spacer does nothing.
    ASSERT_TRUE(driver.tap(row(screen, 4)));
    // Row 4 is the spacer between the two groups.
    EXPECT_TRUE(driver.openAlerts().empty());

    // The question mode through its editor.
    ASSERT_TRUE(driver.tap(row(screen, 2)));
    driver.advance(0.5);
    auto* editor = qobject_cast<PrivacyQuestionEditor*>(navigation()->topViewController());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(driver.type(editor->questionField(), QString::fromUtf8("最喜欢的颜色？")));
    // Done with an empty answer brings up the alert checked below instead of leaving the editor.
    editor->onDoneClick();
    ASSERT_NE(driver.lastAlert(), nullptr);
    EXPECT_EQ(driver.lastAlert()->message, QString::fromUtf8("请输入答案内容。"));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("确定")));
    ASSERT_TRUE(driver.type(editor->answerField(), QString::fromUtf8("蓝色")));
    editor->onDoneClick();
    driver.advance(0.5);
    EXPECT_EQ(navigation()->topViewController(), screen);
    // The accepted question mode ticks row 2 and leaves the limit on row 7.
    EXPECT_EQ(ticked(*screen), (std::vector<int>{2, 7}));

    // A second opening reads what the service now holds.
    navigation()->popViewControllerAnimated(false);
    driver.settle();
    // A new controller is pushed directly rather than through open, so it makes its own read from
    // the service.
    auto* again = new FriendSettingViewController;
    navigation()->pushViewController(again, false);
    ASSERT_TRUE(waitUntil([&] { return ticked(*again) == std::vector<int>{2, 7}; }));
    EXPECT_EQ(again->dataSource()[2].question, "最喜欢的颜色？");
    EXPECT_EQ(again->dataSource()[2].answer, "蓝色");
}

TEST_F(PrivacyTest, ARefusedLimitKeepsThePreviousRowAndSaysSo)
{
    start("zarvo_privacy = { alice = { mode = 1, limit = 1 } }\n"
          "zarvo_privacy_refuse = { alice = { limit_writes = true } }\n");
    if (IsSkipped() || HasFatalFailure()) return;
    FriendSettingViewController* screen = open();
    ASSERT_TRUE(waitUntil([&] { return ticked(*screen) == std::vector<int>{1, 6}; }));
    ASSERT_TRUE(driver.tap(row(screen, 5)));
    EXPECT_EQ(ticked(*screen), (std::vector<int>{1, 6}));
    ASSERT_NE(driver.lastAlert(), nullptr);
    EXPECT_EQ(driver.lastAlert()->title, QString::fromUtf8("提示"));
    EXPECT_EQ(driver.lastAlert()->message, QString::fromUtf8("设置失败，请稍后再试。"));
    EXPECT_TRUE(driver.pressAlertButton(QString::fromUtf8("知道了")));
}

TEST_F(PrivacyTest, AFailedReadTicksNothingAndSaysSo)
{
    start("zarvo_privacy = { alice = { mode = 0, limit = 0 } }\n"
          "zarvo_privacy_refuse = { alice = { reads = true } }\n");
    if (IsSkipped() || HasFatalFailure()) return;
    FriendSettingViewController* screen = open();
    ASSERT_TRUE(waitUntil([&] { return !driver.openAlerts().empty(); }));
    EXPECT_EQ(driver.lastAlert()->message, QString::fromUtf8("读取隐私设置失败，请稍后再试。"));
    EXPECT_TRUE(ticked(*screen).empty());
}

// One call of applyReadSettings: verify carries the verify mode under "mode" or is empty when that
// read failed, limit is empty when its read failed, ticked lists the expected rows, and read is
// the expected return value.
struct ReadCase {
    const char* name;
    std::optional<base::Value> verify;
    std::optional<int32_t> limit;
    std::vector<int> ticked;
    bool read;
};

// Lets gtest print a case by its name.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadSettings : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadSettings, MarkOnlyTheKindsThatWereRead)
{
    // Eight rows shaped like the screen: rows 0 to 3 are verify modes, row 4 is the spacer, rows 5
    // to 7 are limits, each row with the mode it stands for.
    std::vector<PrivacySettingItem> rows;
    for (int i = 0; i < 8; ++i) {
        PrivacySettingItem item;
        item.isCap = i == 4;
        item.isVerifyMode = i < 4;
        item.isReceMsgSetting = i > 4;
        item.mode = std::vector<int>{3, 1, 2, 0, 0, 2, 1, 0}[static_cast<size_t>(i)];
        rows.push_back(item);
    }
    // By the cases below, true is returned only when both reads succeeded; a failed read still
    // lets the other group be ticked.
    EXPECT_EQ(FriendSettingViewController::applyReadSettings(rows, GetParam().verify, GetParam().limit), GetParam().read);
    std::vector<int> marked;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].isSelected) marked.push_back(static_cast<int>(i));
    EXPECT_EQ(marked, GetParam().ticked);
}

// BothRead with mode 3 and limit 2 ticks rows 0 and 5; VerifyFailed with limit 1 ticks only row 6;
// LimitFailed with mode 1 ticks only row 1.
INSTANTIATE_TEST_SUITE_P(Cases, ReadSettings,
                         ::testing::Values(ReadCase{"BothRead", base::Value{{"mode", 3}}, 2, {0, 5}, true},
                                           ReadCase{"NobodyRead", base::Value{{"mode", 0}}, 0, {3, 7}, true},
                                           ReadCase{"VerifyFailed", std::nullopt, 1, {6}, false},
                                           ReadCase{"LimitFailed", base::Value{{"mode", 1}}, std::nullopt, {1}, false},
                                           ReadCase{"BothFailed", std::nullopt, std::nullopt, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
