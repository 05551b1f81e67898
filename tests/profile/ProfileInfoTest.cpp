// The profile screen and its avatar: rows by account kind, the web nickname
// through the field editor and the stand-in, and a new avatar picked in the
// photos library or taken with the camera (the media layer's screens),
// shown at once and uploaded through the IM manager.
#include "ProfileTestSupport.h"

#include "profile/info/IconCellTableViewCell.h"
#include "profile/info/InfoEditViewController.h"
#include "profile/info/MySelfInfoViewController.h"
#include "profile/me/MySelfView.h"

#include "media/camera/CameraViewController.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "media/preview/UIImagePickerBrowserVC.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/tabs/ZarvoMainVC.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "service/ServicePaths.h"

#include "toolkit/input/TextField.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include "media/platform/MediaSettings.h"

#include <QLabel>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QPainter>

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

// Each field the editor changes, accepted or refused by the service: the
// screen keeps what was typed (a refusal is not reported here), the web
// nickname goes to the service as it stands, and a talk count that is not a
// number reads as 0.
struct FieldEditCase {
    const char* name;
    unsigned type;
    const char* typed;
    int status;
    std::string webname;   // the screen's copy afterwards
    int64_t maxtalkcount;  // the screen's copy afterwards
    std::string sent;      // the web nickname the service was sent
    std::string kept;      // the web nickname the service holds afterwards
};

void PrintTo(const FieldEditCase& c, std::ostream* os) { *os << c.name; }

class ProfileFieldEdits : public ProfileInfoTest, public ::testing::WithParamInterface<FieldEditCase> {};

TEST_P(ProfileFieldEdits, ChangeTheScreensCopyAndSendTheWebNickname)
{
    const FieldEditCase& c = GetParam();
    if (c.status != 200)
        service_.setResponse("POST", ServicePaths::kSetPersonalInfo, StandInResponse::json("{}", c.status));
    MySelfInfoViewController* info = open();
    // The editor as the screen opens it for either field.
    auto* editor = new InfoEditViewController;
    editor->setType(c.type);
    editor->setPlaceholder(QString::fromStdString(
        PayloadJson::text(info->userInfoDic(), c.type == InfoEditViewController::kWebName ? "webname" : "maxtalkcount")));
    editor->setDelegate(info, info);
    navigation()->pushViewController(editor, false);
    driver.settle();
    EXPECT_EQ(editor->textField()->text(),
              QString::fromUtf8(c.type == InfoEditViewController::kWebName ? "小王客服" : "8"));
    editor->textField()->clear();
    if (*c.typed) ASSERT_TRUE(driver.type(editor->textField(), QString::fromUtf8(c.typed)));
    editor->onDone();
    driver.advance(0.5);
    EXPECT_EQ(navigation()->topViewController(), info);
    EXPECT_EQ(info->userInfoDic()["webname"], base::Value(c.webname));
    EXPECT_EQ(info->userInfoDic()["maxtalkcount"], base::Value(c.maxtalkcount));
    EXPECT_EQ(valueOf(info, "webName"), QString::fromStdString(c.webname));
    ASSERT_EQ(service_.requestCount(ServicePaths::kSetPersonalInfo), 1u);
    EXPECT_EQ(service_.requests(ServicePaths::kSetPersonalInfo).back().formValue("webname").value_or("?"), c.sent);
    service_.removeResponse("POST", ServicePaths::kSetPersonalInfo);
    EXPECT_EQ(KX_IMManager::sharedInstance()->getUserInfoForPirun()["webname"], base::Value(c.kept));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileFieldEdits,
    ::testing::Values(
        FieldEditCase{"WebNameAccepted", 0, "阿丽", 200, "阿丽", 8, "阿丽", "阿丽"},
        FieldEditCase{"WebNameEmptied", 0, "", 200, "", 8, "", ""},
        FieldEditCase{"WebNameRefused", 0, "阿丽", 500, "阿丽", 8, "阿丽", "小王客服"},
        FieldEditCase{"TalkCountNumber", 1, "12", 200, "小王客服", 12, "小王客服", "小王客服"},
        FieldEditCase{"TalkCountNotANumber", 1, "many", 200, "小王客服", 0, "小王客服", "小王客服"},
        FieldEditCase{"TalkCountRefused", 1, "20", 500, "小王客服", 20, "小王客服", "小王客服"}),
    [](const auto& info) { return std::string(info.param.name); });

// Where a new avatar comes from: the photos library (choice 0) or the camera
// (choice 1, its photo confirmed in the media layer's preview).
QColor meanColour(const QImage& image)
{
    const QImage small = image.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return small.pixelColor(0, 0);
}

struct AvatarCase {
    const char* name;
    int choice;
};

void PrintTo(const AvatarCase& c, std::ostream* os) { *os << c.name; }

class AvatarSources : public ProfileInfoTest, public ::testing::WithParamInterface<AvatarCase> {};

TEST_P(AvatarSources, ANewAvatarShowsAtOnceAndIsUploaded)
{
    MySelfInfoViewController* info = open();
    bool announced = false;
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kMyHeaderImgaeUpdate, [&announced](const base::Notification&) { announced = true; }, this);
    // A wide picture: the avatar is its centre square.
    QImage wide(900, 600, QImage::Format_RGB32);
    wide.fill(QColor(0x29, 0xB8, 0xE7));
    {
        QImage centre = profiletest::samplePicture(QColor(0xE9, 0x4B, 0x3C), 600);
        QPainter painter(&wide);
        painter.drawImage(150, 0, centre);
    }
    ASSERT_TRUE(wide.save(QString::fromStdString(libraryFolder() + "/me.png")));
    QImage seen;
    info->changeAvatar(GetParam().choice);
    if (GetParam().choice == 0) {
        ZRPHImagePickerController* picker = presentedPicker(info);
        ASSERT_NE(picker, nullptr) << "the photos picker";
        EXPECT_FALSE(picker->allowsMultipleSelection) << "one picture";
        ASSERT_TRUE(pickInLibrary(picker, "me.png", "profile_avatar_photo_picker"));
    } else {
        CameraViewController* camera = presentedCamera(info);
        ASSERT_NE(camera, nullptr) << "the camera, on the stand-in clip";
        toolkit::NavigationController* stack = camera->navigationController();
        ASSERT_TRUE(takePhoto([&] { return qobject_cast<UIImagePickerBrowserVC*>(stack->topViewController()); }));
        driver.advance(0.5);
        EXPECT_TRUE(info->photoData().isEmpty()) << "nothing before the photo is confirmed";
        seen = qobject_cast<UIImagePickerBrowserVC*>(stack->topViewController())->sourceImage();
        qttest::ScreenDriver::savePng(window(), "profile_avatar_camera_preview");
        ASSERT_TRUE(driver.tap(QStringLiteral("doneButton")));
    }
    driver.advance(0.5);
    EXPECT_EQ(info->presentedViewController(), nullptr) << "the picking screens go";
    ASSERT_FALSE(info->photoData().isEmpty());
    const QImage shown = QImage::fromData(info->photoData());
    EXPECT_EQ(shown.size(), QSize(240, 240));  // 120 points at scale 2
    auto* icon = qobject_cast<IconCellTableViewCell*>(info->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(icon, nullptr);
    if (GetParam().choice == 0) {
        // The library's picture, cut to its centre square: red corners, not blue.
        EXPECT_GT(icon->avatarView()->image().pixelColor(10, 10).red(), 200);
        EXPECT_LT(icon->avatarView()->image().pixelColor(10, 10).blue(), 100);
    } else {
        ASSERT_FALSE(seen.isNull());
        // The photo taken, cut to its centre square: the same colours on average.
        const int side = std::min(seen.width(), seen.height());
        const QColor want =
            meanColour(seen.copy((seen.width() - side) / 2, (seen.height() - side) / 2, side, side));
        const QColor got = meanColour(shown);
        EXPECT_NEAR(got.red(), want.red(), 12);
        EXPECT_NEAR(got.green(), want.green(), 12);
        EXPECT_NEAR(got.blue(), want.blue(), 12);
    }
    ASSERT_TRUE(waitUntil([&] { return announced; }, 20));
    EXPECT_EQ(service_.requestCount(ServicePaths::kHeadImageUpload), 1u);
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

INSTANTIATE_TEST_SUITE_P(Sources, AvatarSources,
                         ::testing::Values(AvatarCase{"PhotosLibrary", 0}, AvatarCase{"Camera", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileInfoTest, ACancelledPickOrNoCameraLeavesTheAvatar)
{
    MySelfInfoViewController* info = open();
    info->changeAvatar(0);
    driver.advance(0.5);
    ASSERT_TRUE(tapButtonIn(presentedPicker(info), QString::fromUtf8("取消")));
    driver.advance(0.5);
    EXPECT_EQ(info->presentedViewController(), nullptr);
    // Choice 2 does nothing; without a camera (no stand-in, no device) the
    // camera choice does nothing either.
    info->changeAvatar(2);
    MediaSettings::setCameraStandInVideo("");
    if (QMediaDevices::videoInputs().isEmpty()) info->changeAvatar(1);
    driver.advance(0.5);
    EXPECT_EQ(info->presentedViewController(), nullptr);
    EXPECT_TRUE(info->photoData().isEmpty());
    EXPECT_EQ(service_.requestCount(ServicePaths::kHeadImageUpload), 0u);
}

}  // namespace
