// The chat's table reaches under the input bar's top edge: its newest row
// must still stand whole above the bar, whatever kind of row it is, when the
// chat opens, after a message arrives and after one is sent.
#include "ChatScreenFixture.h"

#include "base/NotificationCenter.h"
#include "general/markup/PictureFetcher.h"
#include "service/ServicePaths.h"

#include "chat/single/ImChatVC.h"
#include "input/bar/IMTextBar.h"
#include "input/bar/JJTextView.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"

#include <QImage>

#include <string>

namespace chattest {
namespace {

class ChatLastRow : public ChatScreenTest {
protected:
    // How far the newest row's bottom stands above the bar's top edge
    // (negative: that much of it lies under the bar).
    double lastRowClearance() const {
        auto* table = chat_->tableView();
        const int last = static_cast<int>(chat_->messageList().size()) - 1;
        const QRectF row = table->rectForRowAtIndexPath(toolkit::IndexPath::forRow(last, 0));
        const double bottom = toolkit::frame(table).y() + row.bottom() - table->contentOffset().y();
        return toolkit::frame(chat_->textBar()).y() - bottom;
    }
    void storeHistory(int64_t start) {
        for (int i = 0; i < 25; ++i) storeMessage("h" + std::to_string(i), start + i * 10, i % 2);
    }
};

TEST_F(ChatLastRow, OpensWithTheNewestRowWholeAboveTheInputBar) {
    const struct {
        const char* kind;
        int type;
        const char* content;
    } kinds[] = {
        {"text", 1, "最后一句"},
        {"picture", 1, "[obj type=\"image\" value=\"pic/lake.jpg\" width=160 height=107 ]"},
        {"voice", 2, R"({"HttpUrl":"voice/x.amr","FileName":"x","Seconds":7,"filepath":""})"},
        {"time row", 101, " "},
        {"revoke notice", -1, "撤回的那句"},
    };
    int64_t date = now() - 50000;
    storeHistory(date);
    date += 1000;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const std::string id = std::string("last-") + k.kind;
        storeMessage(id, date++, 1, 16, k.type, k.content);
        openChat();
        ASSERT_TRUE(waitUntil([&] { return !chat_->messageList().empty() && chat_->messageList().back()->messageId() == id; }));
        ASSERT_GT(chat_->tableView()->contentSize().height(), chat_->tableView()->height());
        EXPECT_GE(lastRowClearance(), 0);
        if (k.type == -1) qttest::ScreenDriver::savePng(window_, "chat-opens-on-a-revoke-notice");
        leaveChat();
    }
}

TEST_F(ChatLastRow, ARowThatArrivesOrIsSentStandsWholeAboveTheInputBar) {
    storeHistory(now() - 50000);
    openChat();
    ASSERT_TRUE(waitUntil([&] { return chat_->messageList().size() == 20; }));
    ASSERT_TRUE(bobSays("bob writes", "B-1"));
    driver.advance(1);
    EXPECT_GE(lastRowClearance(), 0);

    ASSERT_TRUE(driver.type(chat_->textBar()->textView(), QString::fromUtf8("alice answers")));
    ASSERT_TRUE(driver.pressKey(chat_->textBar()->textView(), Qt::Key_Return));
    driver.advance(1);
    ASSERT_EQ(chat_->messageList().back()->message, "alice answers");
    EXPECT_GE(lastRowClearance(), 0);
}

// A picture bob sends reaches the chat, the table starts its scroll to the
// new row, and the picture comes in from the file server before the scroll
// has ended: the redraw it brings must not leave the row under the bar.
TEST_F(ChatLastRow, APictureThatComesInWhileTheTableScrollsToItStandsWholeAboveTheInputBar) {
    QImage photo(120, 360, QImage::Format_RGB32);
    photo.fill(QColor(0x3C8D4E));
    accounts_->setFile(std::string(ServicePaths::kFileRoot) + "/pic/tall.jpg", jpegOf(photo));
    int pictures = 0;
    base::NotificationCenter::defaultCenter().addObserver(
        PictureFetcher::kRefreshTableView, [&pictures](const base::Notification&) { ++pictures; }, this);
    storeHistory(now() - 50000);
    openChat();
    ASSERT_TRUE(waitUntil([&] { return chat_->messageList().size() == 20; }));
    driver.advance(1);
    ASSERT_TRUE(bobSays("[obj type=\"image\" value=\"pic/tall.jpg\" width=120 height=360 ]", "B-pic"));
    // The screens' clock stands still: the scroll is still under way when
    // the picture has been fetched.
    ASSERT_TRUE(waitUntil([&] { return pictures > 0; }));
    driver.advance(1);
    base::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_GE(lastRowClearance(), 0);
}

// A tall row arrives and the table starts its scroll to it; the next row
// comes before that scroll has ended: the table goes on to the new end.
TEST_F(ChatLastRow, ARowThatComesWhileTheTableScrollsToTheEndIsTakenThereToo) {
    storeHistory(now() - 50000);
    openChat();
    ASSERT_TRUE(waitUntil([&] { return chat_->messageList().size() == 20; }));
    driver.advance(1);
    ASSERT_TRUE(bobSays("一\n二\n三\n四\n五\n六\n七\n八\n九", "B-tall"));
    ASSERT_TRUE(bobSays("and one more line", "B-line"));
    driver.advance(1);
    EXPECT_GE(lastRowClearance(), 0);
}

}  // namespace
}  // namespace chattest
