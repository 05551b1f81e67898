// My files, signed in through prosody: every stored file message grouped by
// day, the status of what the file transfers really downloaded, opening,
// deleting (the message and a downloaded copy that is a plain file only),
// and the pick mode that sends files again into a chat.
#include "ProfileTestSupport.h"

#include "profile/ZarvoProfileScreens.h"
#include "profile/files/FileManagerCell.h"
#include "profile/files/FileManagerViewController.h"
#include "profile/files/FileMessageFacts.h"

#include "media/preview/ZarvoFilePreviewVC.h"

#include "chat/seams/ChatCompanions.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/categories/NSDateCategory.h"
#include "im/file/FileMessageManager.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "store/IMDataManager.h"

#include "toolkit/lists/TableView.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"
#include "base/VirtualClock.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <ostream>

namespace {

using profiletest::waitUntil;
namespace fs = std::filesystem;

// Builds the JSON body a file message carries: the file name, the size as display text and the
// server-relative address. The size passes through as text, so the list shows exactly what is
// given here, e.g. "15.00B".
std::string fileBody(const std::string& name, const std::string& size, const std::string& url)
{
    return PayloadJson::write({{"FileName", name}, {"FileSize", size}, {"HttpUrl", url}});
}

// Fixture signed in as alice through the prosody login base. Each test stores file messages of
// type 5 straight into the store and then opens the list.
class FileManagerTest : public profiletest::ProfileLoginTest {
protected:
    void SetUp() override
    {
        ProfileLoginTest::SetUp();
        // Returns before logging in when the base setup skipped or failed, since loginAlice needs
        // the server the base starts.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(loginAlice()) << prosody_->logTail();
        // The download folder is where the list looks for copies and what deletion removes from; a
        // missing folder becomes "" here and the next assertion rejects it.
        folder_ = KX_IMManager::sharedInstance()->getDownloadFilePath().value_or("");
        ASSERT_FALSE(folder_.empty());
        // Message dates are offsets from now_, which comes from the test clock: now_ - 60 falls in
        // today's section, now_ - 86400 in yesterday's.
        now_ = static_cast<int64_t>(clock->now());
    }

    // Addresses on the test server's domain; room() is a conference address, so messages to it
    // count as group messages.
    std::string bob() const { return "bob@" + domain_; }
    std::string room() const { return "team@conference." + domain_; }
    std::string me() const { return "alice@" + domain_; }

    // Inserts a message of type 5, the type getMsgsForMsgType(5) later counts. Direction 1 is
    // received and 0 sent; the status argument follows the direction, 0 for a received file and 2
    // for a sent one.
    void addFile(const std::string& id, const std::string& conversation, const std::string& from, const std::string& to,
                 const std::string& body, int direction, int64_t date)
    {
        IMDataManager::shareInstance()->insertMessageWihtMsgId(id, conversation, from, to, body, 0, 5, direction == 1 ? 0 : 2,
                                                               direction, date, 0);
    }
    // Normal mode pushes the list onto the main navigation. Pick mode sets select, target and save
    // type first and then presents the list modally in its own navigation controller, so sending
    // or cancelling must dismiss it (checked through presentedViewController becoming null).
    FileManagerViewController* openFiles(bool pick = false, const std::string& target = {}, int saveType = 1)
    {
        showMainTabs();
        auto* files = new FileManagerViewController;
        if (pick) {
            files->setIsSelect(true);
            files->setUserId(target);
            files->setMessageSaveType(saveType);
            main_->presentViewController(new ZarvoNavController(files), false);
        } else {
            navigation()->pushViewController(files, false);
        }
        // Lets the list load its messages and lay out before callers read sections or cells.
        driver.settle();
        return files;
    }
    // Scrolls the row to the middle and settles so it is laid out on screen before its cell is
    // fetched; the cast gives null if that cell is not a FileManagerCell.
    FileManagerCell* cellAt(FileManagerViewController* files, int section, int row)
    {
        files->tableView()->scrollToRowAtIndexPath({section, row}, toolkit::TableView::ScrollPosition::Middle, false);
        driver.settle();
        return qobject_cast<FileManagerCell*>(files->tableView()->cellForRowAtIndexPath({section, row}));
    }

    // A real one-page document, so that the preview can show it.
    static std::string onePagePdf()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            // The writer and painter live in their own scope: ending the painter on the QPdfWriter
            // finishes the PDF into the buffer, so the bytes are read only after both are
            // destroyed.
            QPdfWriter writer(&buffer);
            QPainter painter(&writer);
            painter.drawText(QPointF(200, 200), QStringLiteral("Quarterly report"));
        }
        return bytes.toStdString();
    }

    // Absolute download folder of the signed-in account, set in SetUp.
    std::string folder_;
    // Current time in whole seconds on the test clock.
    int64_t now_ = 0;
};

TEST_F(FileManagerTest, ListsFilesByDayWithWhatWasDownloaded)
{
    // A received report the transfers download from the service's file server.
    accounts_->setFile("/file/f/abc/report.pdf", onePagePdf());
    // The account server serves the bytes at "/file/" + reportUrl; the download below joins the
    // same relative address to innerFileHost.
    const std::string reportUrl = "f/abc/report.pdf";
    // F1 (60 s ago) and F2 (30 s ago) fall today, F3 yesterday, F4 and F5 seven days back, giving
    // three sections.
    addFile("F1", bob(), bob(), me(), fileBody("report.pdf", "15.00B", reportUrl), 1, now_ - 60);
    addFile("F2", bob(), bob(), me(), fileBody("notes.txt", "2.00KB", "f/def/notes.txt"), 1, now_ - 30);
    addFile("F3", bob(), bob(), me(), fileBody("photo.png", "1.20MB", "f/ghi/photo.png"), 1, now_ - 86400);
    // Gives the room a display name, so the sent plan reads " 发给项目组" rather than the room's
    // address.
    IMDataManager::shareInstance()->insertGroupName(room(), std::string("项目组"));
    addFile("F4", room(), me(), room(), fileBody("plan.xlsx", "88.00KB", "f/jkl/plan.xlsx"), 0, now_ - 7 * 86400);
    // F5's body is not JSON; the list still shows it, named "旧版文件" with size "0.00B" (checked
    // below).
    addFile("F5", "carol@" + domain_, me(), "carol@" + domain_, "not json", 0, now_ - 7 * 86400 - 60);

    auto message = std::make_shared<Message>();
    message->setMessageId("F1");
    // Downloads F1 through the file layer, which writes report.pdf into the download folder; the
    // wait then polls until the copy exists, so the list opened next sees it as downloaded.
    FileMessageManager::shareInstance()->downLoadRemoteFile(
        KX_IMManager::sharedInstance()->innerFileHost() + "/" + reportUrl, message);
    const bool downloaded = waitUntil([&] { return fs::exists(folder_ + "/report.pdf"); });
    ASSERT_TRUE(downloaded);

    FileManagerViewController* files = openFiles();
    EXPECT_EQ(files->title(), QString::fromUtf8("我的文件"));
    // Sections older than yesterday are keyed by the date part of formattedDateDescription, the
    // text before its first space.
    const std::string weekAgo = NSDateCategory::formattedDateDescription(static_cast<double>(now_ - 7 * 86400));
    ASSERT_EQ(files->fileKeys(), (std::vector<std::string>{"今天", "昨天", weekAgo.substr(0, weekAgo.find(' '))}));
    // Inside a day the newest first.
    EXPECT_EQ(files->filesDic().at("今天")[0]->messageId(), "F2");

    // Row 0 is F2 (30 s old) and row 1 is F1 (60 s old). Nothing downloaded notes.txt, so it reads
    // "未下载".
    FileManagerCell* notes = cellAt(files, 0, 0);
    EXPECT_EQ(notes->statusLabel()->text(), QString::fromUtf8("未下载"));
    FileManagerCell* report = cellAt(files, 0, 1);
    EXPECT_EQ(report->nameLabel()->toolTip(), QString::fromUtf8("report.pdf"));
    EXPECT_EQ(report->sizeLabel()->text(), QString::fromUtf8("15.00B"));
    EXPECT_EQ(report->statusLabel()->text(), QString::fromUtf8("已下载"));
    // A received file's description ends with " 来自" and the sender's full address.
    EXPECT_TRUE(report->descLabel()->text().endsWith(QString::fromStdString(" 来自" + bob())));
    // Within section 2, F4 (7 × 86400 s old) comes before F5, which is 60 s older.
    FileManagerCell* plan = cellAt(files, 2, 0);
    EXPECT_EQ(plan->statusLabel()->text(), QString::fromUtf8("已发送"));
    EXPECT_TRUE(plan->descLabel()->text().endsWith(QString::fromUtf8(" 发给项目组"))) << plan->descLabel()->text().toStdString();
    FileManagerCell* old = cellAt(files, 2, 1);
    EXPECT_EQ(old->nameLabel()->toolTip(), QString::fromUtf8("旧版文件"));
    EXPECT_EQ(old->sizeLabel()->text(), QString::fromUtf8("0.00B"));
    // Ends with "carol", not carol's full address, so the text names the recipient without the
    // domain.
    EXPECT_TRUE(old->descLabel()->text().endsWith(QString::fromUtf8(" 发给carol")));
    // Scrolls back to the top so the saved picture starts at today's section.
    files->tableView()->setContentOffset(QPointF(0, 0));
    driver.settle();
    qttest::ScreenDriver::savePng(window(), "profile_my_files");

    // A tap opens the file's preview.
    ASSERT_TRUE(driver.tap(cellAt(files, 0, 1)));
    // Advances the virtual clock by half a second so the push to the preview completes.
    driver.advance(0.5);
    // The media layer's preview finds the same downloaded copy.
    auto* preview = qobject_cast<ZarvoFilePreviewVC*>(navigation()->topViewController());
    ASSERT_NE(preview, nullptr);
    // The preview reaches the Downloaded state and points at the same copy in the download folder,
    // not at a fresh download.
    EXPECT_EQ(preview->state(), ZarvoFilePreviewVC::State::Downloaded);
    EXPECT_TRUE(preview->filePath().endsWith(QStringLiteral("/report.pdf")));
}

// A file not downloaded yet opens its preview with the download hint laid
// out across the screen, its icon in the middle, no text cut off.
TEST_F(FileManagerTest, ThePreviewOfAFileNotDownloadedIsLaidOutToTheScreen)
{
    // No copy of this file exists, so its preview has to open in the not-downloaded state.
    addFile("F1", bob(), bob(), me(), fileBody("季度报告.pdf", "1.20MB", "f/abc/q3.pdf"), 1, now_ - 60);
    FileManagerViewController* files = openFiles();
    ASSERT_TRUE(driver.tap(cellAt(files, 0, 0)));
    driver.advance(0.5);
    auto* preview = qobject_cast<ZarvoFilePreviewVC*>(navigation()->topViewController());
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->state(), ZarvoFilePreviewVC::State::NotDownloaded);
    qttest::ScreenDriver::savePng(window(), "profile_my_files_preview");
    auto* icon = driver.find<QWidget>("fileIcon");
    ASSERT_NE(icon, nullptr);
    // Maps the icon's origin into window coordinates; its centre must sit at half the window's
    // width, e.g. x = 187 in a window 375 wide.
    const QRect onScreen(icon->mapTo(window(), QPoint(0, 0)), icon->size());
    EXPECT_EQ(onScreen.center().x(), window()->width() / 2);
    auto* hint = driver.find<QWidget>("hintLabel");
    ASSERT_NE(hint, nullptr);
    // The hint spans the whole preview width.
    EXPECT_EQ(hint->width(), preview->width());
    // clippedTexts lists texts that do not fit their labels; on failure they are printed one per
    // line.
    EXPECT_TRUE(driver.clippedTexts().isEmpty()) << driver.clippedTexts().join("\n").toStdString();
}

TEST_F(FileManagerTest, DeletingRemovesTheMessageTheDownloadedCopyAndAnEmptyDay)
{
    // F1 today and F2 yesterday, so each day has one file and deleting it must also remove that
    // day's section.
    addFile("F1", bob(), bob(), me(), fileBody("a.txt", "1B", "f/1/a.txt"), 1, now_ - 60);
    addFile("F2", bob(), bob(), me(), fileBody("b.txt", "1B", "f/2/b.txt"), 1, now_ - 86400);
    // The temporary ofstream writes "a" and closes at the end of the statement, leaving a
    // plain-file copy of a.txt; b.txt is then made a directory.
    std::ofstream(folder_ + "/a.txt") << "a";
    // A folder where a copy would be is never removed.
    fs::create_directories(folder_ + "/b.txt");

    FileManagerViewController* files = openFiles();
    FileManagerCell* first = cellAt(files, 0, 0);
    // revealDelete(true) shows the row's delete button without a swipe gesture.
    first->revealDelete(true);
    driver.settle();
    ASSERT_TRUE(driver.tap(first->deleteButton()));
    driver.settle();
    EXPECT_FALSE(fs::exists(folder_ + "/a.txt"));
    // A removed message may come back from the store as null or as an empty array; either passes.
    EXPECT_TRUE(IMDataManager::shareInstance()->getMsgsByMsgId("F1").is_null() ||
                IMDataManager::shareInstance()->getMsgsByMsgId("F1").empty());
    // Today's section emptied and went away, leaving only "昨天".
    EXPECT_EQ(files->fileKeys(), (std::vector<std::string>{"昨天"}));

    // After the first deletion, yesterday's file is now section 0, row 0.
    FileManagerCell* second = cellAt(files, 0, 0);
    second->revealDelete(true);
    ASSERT_TRUE(driver.tap(second->deleteButton()));
    driver.settle();
    // The b.txt directory is still there: deletion removes a copy only when it is a plain file.
    EXPECT_TRUE(fs::is_directory(folder_ + "/b.txt"));
    EXPECT_TRUE(files->fileKeys().empty());
    // Both messages are gone, so the store holds no type-5 message.
    EXPECT_TRUE(KX_IMManager::sharedInstance()->getMsgsForMsgType(5).empty());
}

// One unsafe address: name labels the case in test names and output, and url becomes the message's
// HttpUrl, whose last path part would otherwise name the local copy (as f/abc/report.pdf names
// report.pdf above).
struct UnsafeNameCase {
    const char* name;
    std::string url;
};

// gtest calls PrintTo to describe a parameter in failure output; printing the name keeps the NUL
// case readable.
void PrintTo(const UnsafeNameCase& c, std::ostream* os) { *os << c.name; }

class UnsafeFileNames : public ::testing::TestWithParam<UnsafeNameCase> {};

// For each address, FileMessageFacts must resolve no local path under /tmp/downloads, so the
// message counts as not downloaded and there is nothing to remove.
TEST_P(UnsafeFileNames, NameNoCopyOutsideTheDownloadFolder)
{
    Message message;
    message.message = fileBody("x", "1B", GetParam().url);
    message.messageDirection = 1;
    const FileMessageFacts facts = FileMessageFacts::of(message, std::string("/tmp/downloads"));
    EXPECT_FALSE(facts.localPath.has_value());
    EXPECT_FALSE(facts.isDownloaded());
    EXPECT_FALSE(facts.removeLocalCopy());
}

// Covers an empty last part, "." and "..", backslash separators, an embedded NUL (std::string with
// length 5 keeps the \0 that a C string would end at) and an empty address. The lambda names each
// instance by its name field.
INSTANTIATE_TEST_SUITE_P(Cases, UnsafeFileNames,
                         ::testing::Values(UnsafeNameCase{"EmptyLastPart", "f/abc/"}, UnsafeNameCase{"Dot", "f/abc/."},
                                           UnsafeNameCase{"DotDot", "f/abc/.."},
                                           UnsafeNameCase{"Backslash", "f/abc/..\\..\\etc"},
                                           UnsafeNameCase{"Nul", std::string("f/a\0b", 5)},
                                           UnsafeNameCase{"NoAddress", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileManagerTest, PickModeSendsTheTickedFilesInTheirOrder)
{
    // A is the newest (60 s), then B (120 s), then C (180 s), all today, so they are rows 0, 1 and
    // 2 of section 0.
    addFile("A", bob(), bob(), me(), fileBody("a.pdf", "1KB", "f/1/a.pdf"), 1, now_ - 60);
    addFile("B", bob(), bob(), me(), fileBody("b.pdf", "2KB", "f/2/b.pdf"), 1, now_ - 120);
    addFile("C", bob(), bob(), me(), fileBody("c.pdf", "3KB", "f/3/c.pdf"), 1, now_ - 180);
    std::vector<base::Value> posted;
    // Collects each type-5 message the send posts. The observer is registered with this as owner,
    // and removeObserver(this) at the end drops it before posted, which the lambda captures by
    // reference, goes out of scope.
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kNotificationMessageUpdate,
        [&posted](const base::Notification& note) {
            // Time rows come before a message when its conversation was quiet.
            if (PayloadJson::integer(note.userInfo["message"], "messageType") == 5) posted.push_back(note.userInfo["message"]);
        },
        this);
    const std::string carol = "carol@" + domain_;
    FileManagerViewController* files = openFiles(true, carol, 1);
    // Nothing ticked yet, so sending is disabled.
    EXPECT_FALSE(files->sendButton()->isEnabled());
    qttest::ScreenDriver::savePng(window(), "profile_my_files_pick");
    // Tick A, then C, then B; untick A.
    ASSERT_TRUE(driver.tap(cellAt(files, 0, 0)));
    EXPECT_TRUE(cellAt(files, 0, 0)->isCellSelected());
    EXPECT_TRUE(files->sendButton()->isEnabled());
    // Ticks C (row 2), then B (row 1), then unticks A, leaving C and B in selectArr in that order.
    ASSERT_TRUE(driver.tap(cellAt(files, 0, 2)));
    ASSERT_TRUE(driver.tap(cellAt(files, 0, 1)));
    ASSERT_TRUE(driver.tap(cellAt(files, 0, 0)));
    EXPECT_FALSE(cellAt(files, 0, 0)->isCellSelected());
    ASSERT_EQ(files->selectArr().size(), 2u);
    // Sending dismisses the presented list; the wait then needs at least two posts, and the next
    // assertion that exactly two came.
    ASSERT_TRUE(driver.tap(files->sendButton()));
    driver.advance(0.5);
    EXPECT_EQ(main_->presentedViewController(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return posted.size() >= 2; }));
    ASSERT_EQ(posted.size(), 2u);
    // C, then B, each a new message to carol with the same file description.
    EXPECT_EQ(PayloadJson::text(PayloadJson::parseObject(PayloadJson::text(posted[0], "message")), "FileName"), "c.pdf");
    EXPECT_EQ(PayloadJson::text(PayloadJson::parseObject(PayloadJson::text(posted[1], "message")), "FileName"), "b.pdf");
    const auto sent = KX_IMManager::sharedInstance()->getMsgsForMsgType(5);
    // Three received messages plus the two new sent ones make 5.
    EXPECT_EQ(sent.size(), 5u);
    for (const auto& m : sent) {
        // Only the sent messages (direction 0) are checked; each is addressed to carol.
        if (m->messageDirection == 0) EXPECT_EQ(m->to, carol);
    }
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

TEST_F(FileManagerTest, TheChatsFileItemOpensMyFilesToPickFromAndItsCancelLeaves)
{
    // The chat's "+" → file item asks the chat companions for the file list.
    addFile("A", bob(), bob(), me(), fileBody("a.pdf", "1KB", "f/1/a.pdf"), 1, now_ - 60);
    showMainTabs();
    // Installs the profile screens, then asks ChatCompanions for the file list the way a chat
    // does; reset runs before any assertion so it happens even when one fails.
    ZarvoProfileScreens::install();
    const std::string carol = "carol@" + domain_;
    // Arguments: the target carol, pick mode on and save type 1, matching openFiles(true, carol,
    // 1).
    auto* files = qobject_cast<FileManagerViewController*>(ChatCompanions::makeFileList(carol, true, 1));
    ChatCompanions::reset();
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(files->isSelect());
    main_->presentViewController(new ZarvoNavController(files), false);
    driver.settle();
    // The single file stored today gives one section.
    EXPECT_EQ(files->fileKeys().size(), 1u);
    // Cancel dismisses the presented list without sending.
    ASSERT_TRUE(driver.tap(QString::fromUtf8("取消")));
    driver.advance(0.5);
    EXPECT_EQ(main_->presentedViewController(), nullptr);
}

TEST_F(FileManagerTest, PickModeCancelsWithoutSending)
{
    addFile("A", bob(), bob(), me(), fileBody("a.pdf", "1KB", "f/1/a.pdf"), 1, now_ - 60);
    // Pick mode towards the room with save type 2; the ticked file is then abandoned through
    // cancel.
    FileManagerViewController* files = openFiles(true, room(), 2);
    ASSERT_TRUE(driver.tap(cellAt(files, 0, 0)));
    ASSERT_TRUE(driver.tap(QString::fromUtf8("取消")));
    driver.advance(0.5);
    EXPECT_EQ(main_->presentedViewController(), nullptr);
    // The store still holds only message A: nothing new was created.
    EXPECT_EQ(KX_IMManager::sharedInstance()->getMsgsForMsgType(5).size(), 1u);
}

}  // namespace
