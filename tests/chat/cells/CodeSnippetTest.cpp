// The code snippet cell and its viewer: heights, title and first lines,
// the menu, the page filled from the application's template (line anchors,
// escaped code, language and style), coloured by highlight.js in the web
// view with its scripts from the application's own files only.
#include "chat/cells/CellTestFixture.h"
#include "chat/cells/code/SourceCodePage.h"
#include "chat/cells/code/ZarvoSourceCodeCell.h"
#include "chat/cells/code/ZarvoSourceCodeVC.h"
#include "im/payloads/PayloadJson.h"
#include "toolkit/screens/NavigationController.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace celltest;

namespace {

// A three-line body in the JSON form with Code and CodeType; the bubble is expected to show only
// its first two lines.
const base::Value kSnippet = {{"Code", "int main() {\n  return 0;\n}"}, {"CodeType", "cpp"}};

// The result of a script run in the page, once it has answered.
QVariant evaluate(QWebEnginePage* page, const QString& script) {
    // Blocks until the page's callback fires or waitUntil's default 15 seconds pass. On time-out
    // the default, invalid QVariant comes back, which toInt reads as 0 and toString as empty.
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    waitUntil([&] { return done; });
    return result;
}

class CodeSnippet : public CellScreenTest {};

// Heights depend on the chat type: 90 for type 1 and 110 for type 2. A body that is not JSON, as
// in the second row, keeps its text and gets the title Source Code.
TEST_F(CodeSnippet, TheBubbleShowsTheLanguageAndTheFirstTwoLines) {
    const MessagePtr m = makeMessage(64, Message::kIncoming, Message::kReceived, PayloadJson::write(kSnippet));
    EXPECT_EQ(ZarvoSourceCodeCell::getCellHeightWihtMessage(*m, 1), 90);
    EXPECT_EQ(ZarvoSourceCodeCell::getCellHeightWihtMessage(*m, 2), 110);
    CellHostScreen* chat = showChat({m, makeMessage(64, Message::kMine, Message::kSent, "print('hi')")});
    auto* cell = chat->cellAt<ZarvoSourceCodeCell>(0);
    EXPECT_EQ(cell->titleLabel()->text(), "cpp");
    // Only the first two lines are shown, without the trailing newline.
    EXPECT_EQ(cell->codeLabel()->text(), "int main() {\n  return 0;");
    EXPECT_EQ(cell->captionLabel()->text(), QString::fromUtf8("代码段"));
    auto* plain = chat->cellAt<ZarvoSourceCodeCell>(1);
    EXPECT_EQ(plain->titleLabel()->text(), "Source Code");
    EXPECT_EQ(plain->codeLabel()->text(), "print('hi')");
}

// Copy puts the stored JSON body on the clipboard. Forward and delete reach the screen as events,
// recorded in order as pairs of kind and message.
TEST_F(CodeSnippet, TheMenuCopiesTheBodyForwardsTheCodeAndDeletesTheRow) {
    const MessagePtr m = makeMessage(64, Message::kIncoming, Message::kReceived, PayloadJson::write(kSnippet));
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<ZarvoSourceCodeCell>(0);
    cell->onMenuActionWithType(MenuImageView::kCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(m->message));
    cell->onMenuActionWithType(MenuImageView::kForward);
    cell->onMenuActionWithType(MenuImageView::kDelete);
    ASSERT_EQ(chat->events.size(), 2u);
    // The forwarded message is a new one: its body is the code alone, its extend information
    // carries the full JSON body, and its type stays the same.
    EXPECT_EQ(chat->events[0].second->message, "int main() {\n  return 0;\n}");
    EXPECT_EQ(chat->events[0].second->extendInformation, m->message);
    EXPECT_EQ(chat->events[0].second->messageType, 64);
    // Delete arrives as kind 3 with the row's own message, the same pointer.
    EXPECT_EQ(chat->events[1].first, 3);
    EXPECT_EQ(chat->events[1].second, m);
}

// Fills a bare template whose six placeholders are split by '|'. The code's HTML is escaped, and
// the literal [CODETYPE] inside the code stays as written, so values are put in once and not
// scanned again.
TEST(SourceCodePageFill, EveryLinePieceGetsAnAnchorAndTheCodeShowsLiterally) {
    const QString templ = "[CSSFILE]|[JSFILE]|[CODETYPE]|[CODESTYLE]|[CODELINENUMBER]|[CODETEXT]";
    const base::Value dic = {{"Code", "a<script>alert(1)</script>&\r\nb [CODETYPE]"}, {"CodeType", "x\"y"}};
    const QString page = SourceCodePage::fill(templ, dic, "qrc:/s.css", "qrc:/s.js");
    const QStringList parts = page.split('|');
    ASSERT_EQ(parts.size(), 6);
    EXPECT_EQ(parts[0], "qrc:/s.css");
    EXPECT_EQ(parts[1], "qrc:/s.js");
    EXPECT_EQ(parts[2], "x&quot;y");
    // No CodeStyle in the dictionary gives the white style.
    EXPECT_EQ(parts[3], "white");
    // A carriage return and a line feed are two separators: three pieces.
    EXPECT_EQ(parts[4].count("<a href=\"#L"), 3);
    // The last anchor is numbered 3 and links to #L3.
    EXPECT_TRUE(parts[4].endsWith("<a href=\"#L3\" id=\"L3\" rel=\"#L3\"><i class=\"icon-link\"></i>3</a>"));
    EXPECT_EQ(parts[5], "a&lt;script&gt;alert(1)&lt;/script&gt;&amp;\r\nb [CODETYPE]");

    // An empty code string still gets one anchor, while no code at all gives none.
    EXPECT_EQ(SourceCodePage::lineNumbers(QString()).count("<a "), 1);
    EXPECT_TRUE(SourceCodePage::lineNumbers(std::nullopt).isEmpty());
}

// Taps the bubble and lets the push animation run a second before expecting the viewer on top of
// the stack. The page reports the CodeType languare-cpp as data-language cpp.
TEST_F(CodeSnippet, TheViewerColoursTheCodeWithTheApplicationsOwnScripts) {
    const base::Value dic = {{"Code", "#include <stdio.h>\nint main(void) {\n  /* hi */ return 42; // <b>&\n}"},
                             {"CodeType", "languare-cpp"}};
    CellHostScreen* chat = showChat({makeMessage(64, Message::kIncoming, Message::kReceived, PayloadJson::write(dic))});
    ASSERT_TRUE(driver.tap(chat->cellAt<ZarvoSourceCodeCell>(0)->backView()));
    driver.advance(1);
    auto* viewer = qobject_cast<ZarvoSourceCodeVC*>(chat->navigationController()->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->title(), QString::fromUtf8("代码段"));
    ASSERT_TRUE(viewer->hasPage());
    ASSERT_TRUE(waitUntil([&] { return viewer->pageLoaded(); }, 30));
    QWebEnginePage* page = viewer->webView()->page();
    // The keyword spans are polled for up to 20 seconds after load. There are four line anchors
    // for the four code lines, and the comment's <b>& must survive as text, not markup.
    ASSERT_TRUE(waitUntil([&] { return evaluate(page, "document.querySelectorAll('.hljs-keyword').length").toInt() > 0; }, 20));
    EXPECT_EQ(evaluate(page, "document.body.getAttribute('data-language')").toString(), "cpp");
    EXPECT_EQ(evaluate(page, "document.body.className").toString(), "theme-light");
    EXPECT_EQ(evaluate(page, "document.querySelectorAll('.line-numbers a').length").toInt(), 4);
    EXPECT_EQ(evaluate(page, "document.querySelector('pre code').textContent.indexOf('// <b>&') >= 0").toBool(), true);
    // Only the page's own script is there, loaded from the application's files.
    EXPECT_EQ(evaluate(page, "Array.from(document.scripts).map(s => s.src).join(' ')").toString(),
              "qrc:/codeview/application.js");
    driver.settle();
    qttest::ScreenDriver::savePng(window_, "code_viewer");
}

// A body that is not JSON becomes Code with the default CodeType languare-objectivec. A CodeStyle
// of black should put theme-dark on the page body, which is polled for up to 20 seconds after
// load.
TEST_F(CodeSnippet, APlainBodyAndADarkStyle) {
    EXPECT_EQ(ZarvoSourceCodeCell::sourceCodeDic(*makeMessage(64, 1, 0, "plain text")),
              (base::Value{{"Code", "plain text"}, {"CodeType", "languare-objectivec"}}));
    const base::Value dark = {{"Code", "SELECT 1;"}, {"CodeType", "sql"}, {"CodeStyle", "black"}};
    CellHostScreen* chat = showChat({makeMessage(64, Message::kIncoming, Message::kReceived, PayloadJson::write(dark))});
    ASSERT_TRUE(driver.tap(chat->cellAt<ZarvoSourceCodeCell>(0)->backView()));
    driver.advance(1);
    auto* viewer = qobject_cast<ZarvoSourceCodeVC*>(chat->navigationController()->topViewController());
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(waitUntil([&] { return viewer->pageLoaded(); }, 30));
    ASSERT_TRUE(waitUntil([&] { return evaluate(viewer->webView()->page(), "document.body.className").toString() == "theme-dark"; }, 20));
    driver.settle();
    qttest::ScreenDriver::savePng(window_, "code_viewer_dark");
}

// Covers both directions, a plain body and a failed send, then writes the window to
// cells_code.png.
TEST_F(CodeSnippet, ReceivedAndSentSideBySide) {
    const base::Value swift = {{"Code", "func greet(name: String) -> String {\n  return \"Hello, \\(name)\"\n}"},
                               {"CodeType", "swift"}};
    const base::Value sql = {{"Code", "SELECT id, name\nFROM users\nWHERE active = 1;"}, {"CodeType", "sql"}};
    showChat({makeMessage(64, Message::kIncoming, Message::kReceived, PayloadJson::write(swift)),
              makeMessage(64, Message::kMine, Message::kSent, PayloadJson::write(sql)),
              makeMessage(64, Message::kIncoming, Message::kReceived, "echo \"plain body\""),
              makeMessage(64, Message::kMine, Message::kFailed, PayloadJson::write(kSnippet))});
    savePng("cells_code");
}

}  // namespace
