// The file message cell and the file kinds: icons by extension, row heights,
// the state text (sent, downloaded, not downloaded) and its update when the
// preview has downloaded the file, the old-file form, the tap that opens the
// preview, copy, and where a peer's file link may put the file.
#include "chat/cells/CellTestFixture.h"
#include "chat/cells/file/FileIconTools.h"
#include "chat/cells/file/ZarvoFileCell.h"
#include "general/categories/UIImageBrom.h"
#include "general/platform/LocalizedStrings.h"
#include "im/payloads/FilePayload.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/NavigationController.h"

#include "base/NotificationCenter.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>

#include <filesystem>
#include <fstream>
#include <ostream>

using namespace celltest;

namespace {

// Serializes a FilePayload with name, display size and link to JSON; the size is display text,
// 1.20MB unless given.
std::string fileBody(const std::string& name, const std::string& link, const std::string& size = "1.20MB") {
    FilePayload file;
    file.fileName = name;
    file.fileSize = size;
    file.httpUrl = link;
    return file.toJson();
}

// One extension, the kind it must map to, and the icon expected for it; the name labels the case
// through PrintTo and the name generator below.
struct KindCase {
    const char* name;
    const char* extension;
    int kind;
    const char* icon;
};

// Makes gtest print the case by its name in failure messages instead of its raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class FileKind : public ::testing::TestWithParam<KindCase> {};

// Audio is left out of the icon check because its icon is drawn over a card, as the FileIcon test
// below shows.
TEST_P(FileKind, TheExtensionChoosesTheKindAndItsIcon) {
    const KindCase& c = GetParam();
    EXPECT_EQ(FileIconTools::getFileTypeByFileExtension(c.extension), c.kind);
    if (c.kind != FileIconTools::kAudio)
        EXPECT_EQ(FileIconTools::getFileIconWihtExtension(c.extension), UIImageBrom::imageWithName(c.icon));
}

// The cases show that matching ignores case (PDF), that cvs counts as a spreadsheet while xls is
// unknown, and that an empty extension falls back to unknown.
INSTANTIATE_TEST_SUITE_P(
    Extensions, FileKind,
    ::testing::Values(KindCase{"PdfInCapitals", "PDF", FileIconTools::kPdf, "chat_files_pdf.png"},
                      KindCase{"Docx", "docx", FileIconTools::kWord, "chat_files_word.png"},
                      KindCase{"Cvs", "cvs", FileIconTools::kSpreadsheet, "chat_files_excel.png"},
                      KindCase{"XlsIsUnknown", "xls", FileIconTools::kUnknown, "chat_files_unknow.png"},
                      KindCase{"NoExtension", "", FileIconTools::kUnknown, "chat_files_unknow.png"},
                      KindCase{"Jpeg", "jpeg", FileIconTools::kImage, "chat_files_image.png"},
                      KindCase{"Mp4", "mp4", FileIconTools::kVideo, "chat_files_video.png"},
                      KindCase{"Rar", "rar", FileIconTools::kArchive, "chat_files_zip.png"},
                      KindCase{"Mp3", "mp3", FileIconTools::kAudio, ""}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// The audio icon keeps the music card's size, but its pixels differ. Both are first converted to
// one format so the comparison is by pixels, not by storage format.
TEST(FileIcon, AudioCarriesThePlayMarkOverItsCard) {
    const QImage audio = FileIconTools::getFileIconWihtExtension("wav");
    const QImage card = UIImageBrom::imageWithName("chat_files_music.png");
    EXPECT_EQ(audio.size(), card.size());
    EXPECT_NE(audio.convertToFormat(QImage::Format_ARGB32), card.convertToFormat(QImage::Format_ARGB32));
}

class FileCell : public CellScreenTest {};

// The link's file= parameter names the saved file, so the local name is report.pdf, not the
// display name, while the upper-case .PDF display name still picks the pdf icon. A received bubble
// sits at (5, 5), 257 by 71, with its card 7 in; the sent card below sits at 0.
TEST_F(FileCell, ReceivedFilesSayWhetherTheyAreDownloadedAndFollowThePreview) {
    const std::string link = "upload/abc.pdf?file=file/report.pdf&FileName=file/report.pdf&name=r&msgid=F1";
    const MessagePtr m = makeMessage(5, Message::kIncoming, Message::kReceived, fileBody("报告.PDF", link), {}, "F1");
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<ZarvoFileCell>(0);
    EXPECT_EQ(chat->rowHeight(0), 90);
    EXPECT_EQ(ZarvoFileCell::getCellHeightWihtMessage(*m, 2), 110);
    EXPECT_EQ(cell->stateLabel()->text(), QString::fromStdString(LocalizedStrings::text("common_not_download")));
    EXPECT_EQ(cell->iconView()->image(), UIImageBrom::imageWithName("chat_files_pdf.png"));
    EXPECT_EQ(toolkit::frame(cell->backView()), QRectF(5, 5, 257, 71));
    EXPECT_EQ(toolkit::frame(cell->cardView()).left(), 7);

    // The preview keeps the file under the name its link gives; its
    // announcement shows the row downloaded without a reload.
    ASSERT_EQ(ZarvoFileCell::localFilePath(*m), downloadFolder() + "/report.pdf");
    // Writing the file alone does not change the label. A notification naming another message id
    // leaves it as it is, and only the one naming F1 turns it to downloaded.
    std::ofstream(downloadFolder() + "/report.pdf") << "%PDF-1.4";
    base::NotificationCenter::defaultCenter().post(ZarvoFileCell::kNotifyDownloadFileComplete, "another id");
    EXPECT_EQ(cell->stateLabel()->text(), QString::fromStdString(LocalizedStrings::text("common_not_download")));
    base::NotificationCenter::defaultCenter().post(ZarvoFileCell::kNotifyDownloadFileComplete, "F1");
    EXPECT_EQ(cell->stateLabel()->text(), QString::fromStdString(LocalizedStrings::text("common_already_download")));
}

// Each link names the parent folder, a hidden file, no name at all or a backslash path. Each one
// falls back to the message id plus the display name's extension, F-9.txt, inside the download
// folder.
TEST_F(FileCell, ALinkNamingAnotherFolderKeepsTheFileInTheDownloadFolderUnderTheMessageId) {
    for (const char* link : {"upload/x?file=file/..", "upload/..", "upload/.profile", "upload/", "upload/a\\b"}) {
        const MessagePtr m = makeMessage(5, Message::kIncoming, Message::kReceived, fileBody("a.txt", link), {}, "F-9");
        EXPECT_EQ(ZarvoFileCell::localFilePath(*m), downloadFolder() + "/F-9.txt") << link;
    }
}

// An empty JSON body gets the old-file label, a size of 0.00B and the unknown icon. The own row
// says Sent even though its state is failed, shows the failed mark, and puts its card at 0 rather
// than 7.
TEST_F(FileCell, AnOldBodyWithoutANameAndASentFile) {
    const MessagePtr old = makeMessage(5, Message::kIncoming, Message::kReceived, "{}");
    const MessagePtr sent = makeMessage(5, Message::kMine, Message::kFailed, fileBody("plan.xls", "upload/plan.xls"));
    CellHostScreen* chat = showChat({old, sent});
    auto* oldCell = chat->cellAt<ZarvoFileCell>(0);
    EXPECT_EQ(oldCell->fileNameLabel()->text(), QString::fromStdString(LocalizedStrings::text("common_old_file")));
    EXPECT_EQ(oldCell->sizeLabel()->text(), "0.00B");
    EXPECT_EQ(oldCell->iconView()->image(), UIImageBrom::imageWithName("chat_files_unknow.png"));
    auto* sentCell = chat->cellAt<ZarvoFileCell>(1);
    EXPECT_EQ(sentCell->stateLabel()->text(), QString::fromStdString(LocalizedStrings::text("common_sent")));
    EXPECT_TRUE(sentCell->msgSendFailedImageView()->isVisible());
    EXPECT_EQ(toolkit::frame(sentCell->cardView()).left(), 0);
}

// After the tap and one second of animation, the top screen carries the message id as a property.
// Copy puts the stored JSON on the clipboard, and withdraw reaches the screen as a single event of
// kind 4.
TEST_F(FileCell, ATapOpensThePreviewAndCopyCopiesTheBodyAsStored) {
    const MessagePtr m = makeMessage(5, Message::kIncoming, Message::kReceived, fileBody("a.zip", "upload/a.zip"));
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<ZarvoFileCell>(0);
    ASSERT_TRUE(driver.tap(cell->backView()));
    driver.advance(1);
    EXPECT_EQ(chat->navigationController()->topViewController()->property("messageId").toString(),
              QString::fromStdString(m->messageId()));
    cell->onMenuActionWithType(MenuImageView::kCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(m->message));
    cell->onMenuActionWithType(MenuImageView::kWithdraw);
    ASSERT_EQ(chat->events.size(), 1u);
    EXPECT_EQ(chat->events[0].first, 4);
}

TEST_F(FileCell, ReceivedAndSentSideBySide) {
    // A file named as the third row's link is written before the rows appear, so that row has a
    // local copy to find.
    std::ofstream(downloadFolder() + "/contract.docx") << "doc";
    showChat({makeMessage(5, Message::kIncoming, Message::kReceived, fileBody("季度报告.pdf", "upload/q.pdf", "2.31MB")),
              makeMessage(5, Message::kMine, Message::kSent, fileBody("设计稿.zip", "upload/d.zip", "18.40MB")),
              makeMessage(5, Message::kIncoming, Message::kReceived,
                          fileBody("contract.docx", "upload/contract.docx", "96.00KB")),
              makeMessage(5, Message::kMine, Message::kFailed, fileBody("会议录音.mp3", "upload/m.mp3", "4.02MB")),
              makeMessage(5, Message::kIncoming, Message::kReceived, "{}")});
    savePng("cells_file");
}

}  // namespace
