// The profile screen and its avatar: rows by account kind, the web nickname
// through the field editor and the stand-in, and a new avatar picked from a
// picture file, shown at once and uploaded through the IM manager.
#include "ProfileTestSupport.h"

#include "profile/info/IconCellTableViewCell.h"
#include "profile/info/InfoEditViewController.h"
#include "profile/info/MySelfInfoViewController.h"
#include "profile/me/MySelfView.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/tabs/ZarvoMainVC.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "service/ServicePaths.h"

#include "toolkit/input/TextField.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include <QLabel>

namespace {

using profiletest::waitUntil;

TEST(ProfileRows, AMerchantSeesTheWebNameBeforeTheQRCard)
{
    EXPECT_EQ(MySelfInfoViewController::rowsFor(false),
              (std::vector<std::string>{"cap", "headerImage", "cap", "nickName", "zarvoNum", "department", "cap", "myQrCode"}));
    EXPECT_EQ(MySelfInfoViewController::rowsFor(true),
              (std::vector<std::string>{"cap", "headerImage", "cap", "nickName", "zarvoNum", "department", "cap",
                                        "webName", "cap", "myQrCode"}));
}

class ProfileInfoTest : public profiletest::ProfileScreenTest {
protected:
    void SetUp() override
    {
        ProfileScreenTest::SetUp();
        signedInAs("alice");
        // A merchant: the me tab's profile fetch sets the flag the rows read.
        accounts_->setProfile("alice", {{"username", "alice"}, {"nickname", "Alice Wang"}, {"webname", "小王客服"},
                                        {"maxtalkcount", 8}, {"type", "merchant"}});
        KX_IMManager::sharedInstance()->setIsMerchant(true);
    }
    void TearDown() override
    {
        KX_IMManager::sharedInstance()->setIsMerchant(false);
        ProfileScreenTest::TearDown();
    }
    MySelfInfoViewController* open()
    {
        showMainTabs();
        // The me tab's first profile fetch has set the account's kind.
        EXPECT_TRUE(waitUntil([&] { return !qobject_cast<MySelfView*>(main_->tabView(3))->userId().empty(); }));
        auto* info = new MySelfInfoViewController;
        info->setUserId("alice@localhost");
        info->setUserInfo({{"UserId", "alice"}, {"DescInfo", "售后服务部"}});
        info->setUserName("Alice Wang");
        navigation()->pushViewController(info, false);
        driver.settle();
        return info;
    }
    QString valueOf(MySelfInfoViewController* info, const std::string& key)
    {
        const auto& rows = info->dataSource();
        const int row = static_cast<int>(std::find(rows.begin(), rows.end(), key) - rows.begin());
        auto* cell = info->tableView()->cellForRowAtIndexPath({0, row});
        return cell ? cell->detailTextLabel()->text() : QString();
    }
};

TEST_F(ProfileInfoTest, ShowsMyProfileAndEditsTheWebNickname)
{
    MySelfInfoViewController* info = open();
    EXPECT_EQ(info->title(), QString::fromUtf8("个人信息"));
    EXPECT_EQ(info->userInfoDic()["webname"], "小王客服");
    EXPECT_EQ(valueOf(info, "nickName"), QString::fromUtf8("Alice Wang"));
    EXPECT_EQ(valueOf(info, "zarvoNum"), QString::fromUtf8("alice"));
    EXPECT_EQ(valueOf(info, "department"), QString::fromUtf8("售后服务部"));
    EXPECT_EQ(valueOf(info, "webName"), QString::fromUtf8("小王客服"));
    // The first spacer is 10 points high, the later ones 20.
    EXPECT_DOUBLE_EQ(info->tableView()->rectForRowAtIndexPath({0, 0}).height(), 10);
    EXPECT_DOUBLE_EQ(info->tableView()->rectForRowAtIndexPath({0, 2}).height(), 20);
    EXPECT_DOUBLE_EQ(info->tableView()->rectForRowAtIndexPath({0, 1}).height(), 100);
    qttest::ScreenDriver::savePng(window(), "profile_info");

    ASSERT_TRUE(driver.tap(info->tableView()->cellForRowAtIndexPath({0, 7})));
    driver.advance(0.5);
    auto* editor = qobject_cast<InfoEditViewController*>(navigation()->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title(), QString::fromUtf8("昵称更改"));
    editor->textField()->clear();
    ASSERT_TRUE(driver.type(editor->textField(), QString::fromUtf8("阿丽")));
    editor->onDone();
    driver.advance(0.5);
    EXPECT_EQ(navigation()->topViewController(), info);
    EXPECT_EQ(service_.requests(ServicePaths::kSetPersonalInfo).back().formValue("webname"), "阿丽");
    EXPECT_EQ(valueOf(info, "webName"), QString::fromUtf8("阿丽"));
    // The service keeps it: the next reading shows it.
    EXPECT_EQ(KX_IMManager::sharedInstance()->getUserInfoForPirun()["webname"], "阿丽");
}

TEST_F(ProfileInfoTest, ANewAvatarShowsAtOnceAndIsUploaded)
{
    MySelfInfoViewController* info = open();
    bool announced = false;
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kMyHeaderImgaeUpdate, [&announced](const base::Notification&) { announced = true; }, this);
    const std::string file = home_->path() + "/me.png";
    ASSERT_TRUE(profiletest::samplePicture(QColor(0xE9, 0x4B, 0x3C), 600).save(QString::fromStdString(file)));
    info->changeAvatar(0);
    ASSERT_TRUE(waitUntil([] { return profiletest::openFilePicker() != nullptr; }));
    ASSERT_TRUE(profiletest::pickFile(file));
    ASSERT_FALSE(info->photoData().isEmpty());
    const QImage shown = QImage::fromData(info->photoData());
    EXPECT_EQ(shown.size(), QSize(240, 240));  // 120 points at scale 2
    auto* icon = qobject_cast<IconCellTableViewCell*>(info->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(icon, nullptr);
    EXPECT_GT(icon->avatarView()->image().pixelColor(10, 10).red(), 200);
    ASSERT_TRUE(waitUntil([&] { return announced; }, 20));
    EXPECT_EQ(service_.requestCount(ServicePaths::kHeadImageUpload), 1u);
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

}  // namespace
