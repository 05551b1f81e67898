// The file preview against the stand-in file server: downloading with
// progress, done, failed, cancelled and left (no partial file stays), the
// local name's checks, and a page for each kind of file.
#include "MediaSamples.h"
#include "PhotoLibraryFixture.h"

#include "media/controls/MediaButton.h"
#include "media/platform/MediaSession.h"
#include "media/players/MediaPlayer.h"
#include "media/players/ZarvoAudioPlayer.h"
#include "media/players/ZarvoMoviePlayer.h"
#include "media/preview/PdfDocumentView.h"
#include "media/preview/ZarvoFilePreviewVC.h"

#include "app/navigation/ZarvoNavController.h"
#include "im/model/Message.h"
#include "service/StandInService.h"

#include "toolkit/platform/UrlOpener.h"
#include "toolkit/screens/ViewController.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextBrowser>

#include <filesystem>
#include <fstream>

namespace file_preview_test {

// A download URL and the local name expected for it. nullopt means the name is refused.
struct NameCase {
    const char* name;
    const char* httpUrl;
    std::optional<std::string> local;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
class LocalNames : public ::testing::TestWithParam<NameCase> {};

// The file parameter wins over the path. It is percent-decoded before its last component is taken:
// "a%2Fb%2Fnotes%20v2.txt" becomes "a/b/notes v2.txt", then "notes v2.txt". An empty name, "..", a
// trailing slash or an embedded NUL gives nullopt.
TEST_P(LocalNames, ComeFromTheFileParameterOrTheLastComponentAndArePlain) {
    EXPECT_EQ(ZarvoFilePreviewVC::fileNamefromUrl(GetParam().httpUrl), GetParam().local);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, LocalNames,
    ::testing::Values(NameCase{"FileParameter", "file/get?file=2016/03/report.pdf&u=a", "report.pdf"},
                      NameCase{"LastComponent", "file/v2/abc123.pdf", "abc123.pdf"},
                      NameCase{"EncodedName", "file/get?file=a%2Fb%2Fnotes%20v2.txt", "notes v2.txt"},
                      NameCase{"EmptyParameter", "file/get?file=", std::nullopt},
                      NameCase{"DotDot", "file/get?file=../..", std::nullopt},
                      NameCase{"FolderOnly", "file/get?file=docs/", std::nullopt},
                      NameCase{"NulInside", "file/get?file=a%00b.txt", std::nullopt},
                      NameCase{"TrailingSlash", "file/v2/", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class FilePreview : public PhotoLibraryFixture {
protected:
    void SetUp() override {
        PhotoLibraryFixture::SetUp();
        ASSERT_TRUE(service.start());
        folder = dir.path().toStdString() + "/imageCache";
        MediaSession::setDownloadFolder(folder);
        MediaSession::setFileHost(service.url("/file"));
        window = makeWindow();
        toolkit::UrlOpener::clear();
    }
    // MediaSession's folder and host are reset before the base teardown. This keeps later tests
    // from using this test's folder or service.
    void TearDown() override {
        MediaSession::setDownloadFolder("");
        MediaSession::setFileHost("");
        PhotoLibraryFixture::TearDown();
    }
    // Serves `path` at /file/d/<name> and opens the preview of its message.
    ZarvoFilePreviewVC* open(const std::string& name, const std::string& served = {}, const char* type = "application/octet-stream") {
        if (!served.empty()) service.setResponse("GET", "/file/d/" + name, StandInResponse::file(served, type));
        auto message = std::make_shared<Message>();
        message->message = base::Value{{"HttpUrl", "d/" + name}, {"FileName", name}, {"FileSize", "12.5KB"}}.dump();
        auto* screen = new ZarvoFilePreviewVC;
        screen->setMessage(message);
        window->setRootViewController(new ZarvoNavController(screen));
        driver.settle();
        return screen;
    }
    // Waits in wall time: the waitUntil result is ignored, and the condition only turns true once
    // the time has passed.
    void settleFor(double seconds) {
        QElapsedTimer timer;
        timer.start();
        waitUntil([&] { return timer.elapsed() > seconds * 1000; });
    }
    bool downloaded(ZarvoFilePreviewVC* screen) {
        // True once the state leaves Downloading, whether the download finished or failed. Callers
        // check the state themselves.
        return waitUntil([&] { return screen->state() != ZarvoFilePreviewVC::State::Downloading; });
    }
    // Writes a two-page A5 PDF at 72 dpi: a title, twelve lines and a filled box, then a second
    // page. The download test expects pageCount() to be 2.
    std::string pdf() {
        const std::string path = media_samples::folder() + "/sample.pdf";
        QPdfWriter writer(QString::fromStdString(path));
        writer.setPageSize(QPageSize(QPageSize::A5));
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.setFont(QFont("DejaVu Sans", 20, QFont::Bold));
        painter.drawText(QRect(40, 40, 340, 40), "Quarterly report");
        painter.setFont(QFont("DejaVu Sans", 11));
        for (int i = 0; i < 12; ++i)
            painter.drawText(QRect(40, 100 + 24 * i, 340, 20), QString("Line %1 of the first page.").arg(i + 1));
        painter.fillRect(QRect(40, 420, 200, 120), QColor(41, 184, 231));
        writer.newPage();
        painter.drawText(QRect(40, 40, 340, 40), "Second page");
        painter.end();
        return path;
    }
    std::string textFile(const std::string& name, const std::string& content) {
        const std::string path = media_samples::folder() + "/" + name;
        // The temporary stream is closed at the end of the statement, so the file is complete when
        // the path is returned.
        std::ofstream(path) << content;
        return path;
    }

    StandInService service;
    std::string folder;
    toolkit::Window* window = nullptr;
};

// Pushed over a chat, as a file cell does, the screen is laid out only after
// it loads: the not-downloaded view is centred on the screen all the same.
TEST_F(FilePreview, ANotDownloadedFilePushedOverAChatIsCentred) {
    // The chat is a plain screen. The preview is pushed over it and lays itself out only after
    // loading.
    auto* nav = new ZarvoNavController(new toolkit::ViewController);
    window->setRootViewController(nav);
    driver.settle();
    auto message = std::make_shared<Message>();
    message->message = base::Value{{"HttpUrl", "d/minutes.txt"}, {"FileName", "minutes.txt"}, {"FileSize", "3KB"}}.dump();
    auto* screen = new ZarvoFilePreviewVC;
    screen->setMessage(message);
    nav->pushViewController(screen, false);
    driver.advance(1);
    for (const char* name : {"fileNameLabel", "hintLabel"}) {
        auto* label = screen->findChild<QWidget*>(name);
        ASSERT_TRUE(label) << name;
        // Both labels start at the window's left edge and span its full width, and no text is
        // clipped.
        EXPECT_EQ(label->mapTo(window, QPoint(0, 0)).x(), 0) << name;
        EXPECT_EQ(label->width(), window->width()) << name;
    }
    EXPECT_EQ(driver.clippedTexts(), QStringList());
    auto* icon = screen->findChild<QWidget*>("fileIcon");
    ASSERT_TRUE(icon);
    // The icon's centre sits at half the window's width.
    EXPECT_EQ(icon->mapTo(window, icon->rect().center()).x(), window->width() / 2);
    qttest::ScreenDriver::savePng(window, "media-file-preview-not-downloaded");
}

TEST_F(FilePreview, DownloadsShowsAndPostsWhenDone) {
    int posted = 0;
    // Counts completion notices. The observer is removed before the second half of the test.
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        ZarvoFilePreviewVC::kNotifyDownloadFileComplete, [&](const base::Notification&) { ++posted; });
    ZarvoFilePreviewVC* screen = open("report.pdf", pdf(), "application/pdf");
    EXPECT_EQ(screen->title(), QString::fromUtf8("文件预览"));
    EXPECT_EQ(screen->state(), ZarvoFilePreviewVC::State::NotDownloaded);
    EXPECT_TRUE(driver.isShown(driver.find("downLoadButton")));
    EXPECT_TRUE(driver.visibleTexts().contains(QString::fromUtf8("当前文件不支持在线浏览，请先下载文件。")));
    EXPECT_TRUE(driver.visibleTexts().contains("12.5KB"));

    // Holding the response keeps the screen in Downloading, so the cancel button and the picture
    // can be checked. Release then lets the download finish.
    service.hold("/file/d/report.pdf");
    ASSERT_TRUE(driver.tap("downLoadButton"));
    EXPECT_EQ(screen->state(), ZarvoFilePreviewVC::State::Downloading);
    EXPECT_TRUE(driver.isShown(driver.find("cancelDownButton")));
    qttest::ScreenDriver::savePng(window, "media-file-preview-downloading");
    service.release("/file/d/report.pdf");
    ASSERT_TRUE(downloaded(screen));
    EXPECT_EQ(screen->state(), ZarvoFilePreviewVC::State::Downloaded);
    // The bar runs on a 0–1000 scale and ends full.
    EXPECT_EQ(screen->progressView()->value(), 1000);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/report.pdf"));
    // Only the final name remains after the download; no .part file is left.
    EXPECT_FALSE(std::filesystem::exists(folder + "/report.pdf.part"));
    auto* pdfView = qobject_cast<PdfDocumentView*>(screen->viewer());
    ASSERT_TRUE(pdfView);
    EXPECT_EQ(pdfView->pageCount(), 2);
    EXPECT_TRUE(screen->hasFile()) << "a shown document may rotate";
    EXPECT_TRUE(driver.isShown(driver.find("deleteButton")));
    // The notice is posted once, possibly after the state changes, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return posted == 1; }));
    qttest::ScreenDriver::savePng(window, "media-file-preview-pdf");
    base::NotificationCenter::defaultCenter().removeObserver(token);

    // A second opening shows the file at once, without a request.
    const size_t before = service.requestCount("/file/d/report.pdf");
    ZarvoFilePreviewVC* again = open("report.pdf");
    EXPECT_EQ(again->state(), ZarvoFilePreviewVC::State::Downloaded);
    EXPECT_EQ(service.requestCount("/file/d/report.pdf"), before);
    // Delete removes the copy and the viewer.
    ASSERT_TRUE(driver.tap("deleteButton"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/report.pdf"));
    EXPECT_EQ(again->state(), ZarvoFilePreviewVC::State::NotDownloaded);
    EXPECT_EQ(again->viewer(), nullptr);
    EXPECT_TRUE(driver.isShown(driver.find("downLoadButton")));
}

// A reply of 404 and a service that is not there: the screen says so, is
// back where it was before the download, and the download button tries again.
TEST_F(FilePreview, AFailedDownloadSaysSoAndTheDownloadButtonTriesAgain) {
    const std::string notes = textFile("notes.txt", "the minutes");
    // Runs the same failure and retry once with a 404 reply and once with a host whose service
    // existed only inside the block.
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "service stopped" : "404");
        const std::string name = stopped ? "gone.txt" : "missing.txt";
        if (stopped) {
            // This service lives only until the end of the if block, so the host set here points
            // at a service that is no longer there when the download runs.
            StandInService gone;
            ASSERT_TRUE(gone.start());
            MediaSession::setFileHost(gone.url("/file"));
        } else {
            service.setResponse("GET", "/file/d/" + name, StandInResponse::json(R"({"error":"no such file"})", 404));
        }
        ZarvoFilePreviewVC* screen = open(name);
        ASSERT_TRUE(driver.tap("downLoadButton"));
        ASSERT_TRUE(downloaded(screen));
        driver.settle();
        // After a failure the screen returns to NotDownloaded, with no file or .part left and the
        // bar at 0.
        EXPECT_EQ(screen->state(), ZarvoFilePreviewVC::State::NotDownloaded);
        EXPECT_FALSE(std::filesystem::exists(folder + "/" + name));
        EXPECT_FALSE(std::filesystem::exists(folder + "/" + name + ".part"));
        ASSERT_TRUE(driver.lastAlert());
        EXPECT_EQ(driver.lastAlert()->message, QString::fromUtf8("文件下载失败，请稍后重试。"));
        if (stopped) qttest::ScreenDriver::savePng(window, "media-file-preview-download-failed");
        ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("确定")));
        driver.settle();
        EXPECT_FALSE(driver.isShown(driver.find("cancelDownButton")));
        EXPECT_TRUE(driver.isShown(driver.find("downLoadButton")));
        EXPECT_EQ(screen->progressView()->value(), 0);

        // Points the host back at the running service and serves notes.txt there. The same
        // screen's download button then succeeds.
        MediaSession::setFileHost(service.url("/file"));
        service.setResponse("GET", "/file/d/" + name, StandInResponse::file(notes, "text/plain"));
        ASSERT_TRUE(driver.tap("downLoadButton"));
        ASSERT_TRUE(downloaded(screen));
        EXPECT_EQ(screen->state(), ZarvoFilePreviewVC::State::Downloaded);
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/" + name));
    }
}

TEST_F(FilePreview, CancellingOrLeavingMidDownloadLeavesNoPartialFile) {
    const std::string big = media_samples::clip(3, 640, 480);
    ZarvoFilePreviewVC* screen = open("big.mp4", big, "video/mp4");
    // Held, so the cancel lands while the download is still running.
    service.hold("/file/d/big.mp4");
    ASSERT_TRUE(driver.tap("downLoadButton"));
    ASSERT_TRUE(driver.tap("cancelDownButton"));
    service.release("/file/d/big.mp4");
    driver.advance(0.5);
    // Per the existing comment, the write queue must run out before the folder is checked. Hence a
    // wall-clock wait as well as the advance.
    settleFor(0.8);  // the write queue runs out
    EXPECT_EQ(screen->state(), ZarvoFilePreviewVC::State::NotDownloaded);
    EXPECT_FALSE(std::filesystem::exists(folder + "/big.mp4"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/big.mp4.part"));

    // Download again: a complete file that plays in the movie player.
    ASSERT_TRUE(driver.tap("downLoadButton"));
    ASSERT_TRUE(downloaded(screen));
    // The retried download is byte-for-byte as long as the source clip.
    EXPECT_EQ(std::filesystem::file_size(folder + "/big.mp4"), std::filesystem::file_size(big));
    auto* movie = qobject_cast<ZarvoMoviePlayer*>(screen->viewer());
    ASSERT_TRUE(movie);
    EXPECT_TRUE(screen->hasFile());

    // Leaving during a download.
    std::filesystem::remove(folder + "/big.mp4");
    ZarvoFilePreviewVC* left = open("big.mp4");
    service.hold("/file/d/big.mp4");
    ASSERT_TRUE(driver.tap("downLoadButton"));
    EXPECT_EQ(left->state(), ZarvoFilePreviewVC::State::Downloading);
    // Replacing the root takes the screen away mid-download. Once the response is released,
    // neither the file nor its .part may remain.
    window->setRootViewController(new ZarvoNavController(new ZarvoViewController));
    driver.advance(0.5);
    service.release("/file/d/big.mp4");
    settleFor(0.8);
    EXPECT_FALSE(std::filesystem::exists(folder + "/big.mp4"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/big.mp4.part"));
}

TEST_F(FilePreview, ProgressWithoutALengthIsIndefinite) {
    ZarvoFilePreviewVC* screen = open("notes.txt", textFile("notes.txt", "hello"));
    screen->showProgress(500, 1000);
    EXPECT_EQ(screen->progressView()->maximum(), 1000);
    EXPECT_EQ(screen->progressView()->value(), 500);
    // A total of 0 sets the maximum to 0, which puts QProgressBar into its busy mode instead of
    // dividing by zero.
    screen->showProgress(500, 0);
    EXPECT_EQ(screen->progressView()->maximum(), 0) << "busy, not a division by zero";
}

TEST_F(FilePreview, ARefusedNameCannotBeDownloadedAndTheFolderStays) {
    auto message = std::make_shared<Message>();
    // "get?file=" carries an empty file parameter, which the name rules refuse. The screen then
    // has no path and its download button is disabled.
    message->message = R"({"HttpUrl":"d/get?file=","FileName":"x.txt","FileSize":"1B"})";
    auto* screen = new ZarvoFilePreviewVC;
    screen->setMessage(message);
    window->setRootViewController(new ZarvoNavController(screen));
    driver.settle();
    EXPECT_TRUE(screen->filePath().isEmpty());
    EXPECT_FALSE(driver.find("downLoadButton")->isEnabled());
    // With no path, deleting must leave the download folder itself in place.
    screen->onDeleteButton();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(FilePreview, TextSourceAndHtmlHavePagesOfTheirOwn) {
    ZarvoFilePreviewVC* text = open("main.cpp", textFile("main.cpp", "int main() {\n    return 0;\n}\n"));
    ASSERT_TRUE(driver.tap("downLoadButton"));
    ASSERT_TRUE(downloaded(text));
    // Source text is shown in a read-only QPlainTextEdit.
    auto* code = qobject_cast<QPlainTextEdit*>(text->viewer());
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->toPlainText().startsWith("int main()"));
    EXPECT_TRUE(code->isReadOnly());

    const std::string page = textFile(
        "page.html", "<html><body><h1>Hello</h1><script>document.title='ran'</script>"
                     "<img src=\"file:///etc/hostname\"><a href=\"https://example.invalid/\">link</a></body></html>");
    ZarvoFilePreviewVC* html = open("page.html", page, "text/html");
    ASSERT_TRUE(driver.tap("downLoadButton"));
    ASSERT_TRUE(downloaded(html));
    auto* browser = qobject_cast<QTextBrowser*>(html->viewer());
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->toPlainText().contains("Hello"));
    // Links in the HTML page neither navigate nor open outside the app.
    EXPECT_FALSE(browser->openLinks());
    EXPECT_FALSE(browser->openExternalLinks());
    EXPECT_TRUE(browser->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/hostname")).isNull())
        << "nothing outside the file is read";
}

TEST_F(FilePreview, AudioPlaysAtOnceAndIgnoresTaps) {
    ZarvoFilePreviewVC* screen = open("voice.m4a", media_samples::tone(3), "audio/mp4");
    ASSERT_TRUE(driver.tap("downLoadButton"));
    ASSERT_TRUE(downloaded(screen));
    auto* audio = qobject_cast<ZarvoAudioPlayer*>(screen->viewer());
    ASSERT_TRUE(audio);
    // The audio player starts at once, so it shows its stop images.
    EXPECT_TRUE(audio->showsStopImages()) << "playing at once";
    // No file that may rotate, so the screen stays in portrait.
    EXPECT_FALSE(screen->hasFile()) << "stays in portrait";
    // showUI brings the bar back.
    screen->showUI();
    EXPECT_FALSE(screen->navigationController()->isNavigationBarHidden());
}

TEST_F(FilePreview, OtherKindsOfferTheDesktopsApplicationAfterAsking) {
    ZarvoFilePreviewVC* screen = open("archive.zip", textFile("archive.zip", "PK\x03\x04 not really"));
    ASSERT_TRUE(driver.tap("downLoadButton"));
    ASSERT_TRUE(downloaded(screen));
    // A zip is downloaded but not viewable. The screen says so and still offers delete.
    EXPECT_EQ(screen->state(), ZarvoFilePreviewVC::State::NotViewable);
    EXPECT_TRUE(driver.visibleTexts().contains(QString::fromUtf8("当前文件暂不支持浏览。")));
    EXPECT_TRUE(driver.isShown(driver.find("deleteButton")));
    ASSERT_TRUE(driver.tap("openElsewhereButton"));
    // The first request is cancelled at the prompt, so UrlOpener records nothing.
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("取消")));
    EXPECT_TRUE(toolkit::UrlOpener::opened().isEmpty()) << "nothing opens without a yes";
    ASSERT_TRUE(driver.tap("openElsewhereButton"));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("打开")));
    ASSERT_EQ(toolkit::UrlOpener::opened().size(), 1);
    // After "open", exactly one local file URL is handed on: the downloaded copy in the folder.
    EXPECT_EQ(toolkit::UrlOpener::opened()[0].toLocalFile().toStdString(), folder + "/archive.zip");
}

}  // namespace file_preview_test
