// What arrives while the chat is open: bob's messages through prosody are
// appended and marked read, the table follows them only while the user
// reads near the end (else the toast points down), the typing indicator
// follows the clock, and the unsent input survives leaving the chat.
#include "ChatScreenFixture.h"

#include "chat/single/ChatNewMessageToast.h"
#include "chat/single/ImChatVC.h"
#include "im/manager/ImSettingsKeys.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "input/bar/IMTextBar.h"
#include "input/bar/JJTextView.h"
#include "service/ServicePaths.h"
#include "service/StandInResponse.h"
#include "store/ZarvoUserCacheManager.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/platform/ApplicationState.h"
#include "xmpp/facade/XmppEventType.h"

#include <QApplication>
#include <QLabel>
#include <QWheelEvent>

namespace chattest {
namespace {

class ChatArrivals : public ChatScreenTest {
protected:
    // The distance from the visible bottom to the end of the content.
    double distanceToEnd() const {
        auto* table = chat_->tableView();
        return table->contentSize().height() - (table->contentOffset().y() + table->height());
    }
    // What the service tells of bob's presence, both ways the IM manager asks.
    void setBobOnline(bool online) {
        const std::string state = online ? "online" : "offline";
        service_.setResponse("POST", ServicePaths::kGetOnlineStatus,
                             StandInResponse::json(R"({"strids":[{"strid":"bob@localhost","o":")" + state + R"("}]})"));
        service_.setResponse(
            "POST", ServicePaths::kGetUserStatus,
            StandInResponse::json(R"({"ret":true,"data":[{"domain":"localhost","ul":[{"u":"bob","o":")" + state +
                                  R"("}]}]})"));
        im()->PirunGetUserStatus({kBob});
        ASSERT_EQ(im()->isUserOnline(std::string(kBob)), online);
    }
    // The peer's picture the screen keeps for his presence.
    QImage peerPicture() const {
        auto* view = chat_->findChild<toolkit::ImageView*>("peerHeadImageView");
        return view ? view->image() : QImage();
    }
    void openOnLongHistory() {
        const int64_t start = now() - 50000;
        for (int i = 0; i < 30; ++i) storeMessage("old" + std::to_string(i), start + i * 10, i % 2);
        openChat();
        ASSERT_TRUE(waitUntil([&] { return chat_->messageList().size() == 20; }));
    }
};

TEST_F(ChatArrivals, APeersMessageIsAppendedAndMarkedRead) {
    openChat();
    ASSERT_TRUE(bobSays("你好 alice", "B-1"));
    const MessagePtr row = rowMessage("B-1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->message, "你好 alice");
    EXPECT_EQ(row->messageDirection, Message::kIncoming);
    // The time row the manager put before it came first.
    ASSERT_GE(rowOf("B-1"), 1);
    EXPECT_EQ(chat_->messageList()[rowOf("B-1") - 1]->messageType, 101);
    const auto mark = bob().waitFor(XmppEventReadState);
    ASSERT_TRUE(mark);
    EXPECT_NE((*mark)["infoStr"].get<std::string>().find("B-1"), std::string::npos);
    // A message of another conversation does not come in.
    EXPECT_EQ(chat_->messageList().size(), 2u);
}

TEST_F(ChatArrivals, TheTableFollowsNewRowsOnlyNearTheEndElseTheToastPointsDown) {
    openOnLongHistory();
    ASSERT_TRUE(bobSays("at the end", "B-1"));
    driver.advance(1);
    EXPECT_NEAR(distanceToEnd(), 0, 1);
    EXPECT_FALSE(chat_->toast() && chat_->toast()->isShowing());

    // Reading far up: the table stays, the toast shows above the bar.
    chat_->tableView()->setContentOffset(QPointF(0, 0));
    driver.settle();
    ASSERT_TRUE(bobSays("while reading up", "B-2"));
    driver.advance(1);
    EXPECT_EQ(chat_->tableView()->contentOffset().y(), 0);
    ASSERT_TRUE(chat_->toast());
    EXPECT_TRUE(chat_->toast()->isVisible());
    EXPECT_DOUBLE_EQ(chat_->toast()->opacity(), 1);
    EXPECT_EQ(toolkit::frame(chat_->toast()).bottom() + 10, toolkit::frame(chat_->textBar()).y());

    // Scrolling down near the end hides it; the next such message shows it again.
    chat_->tableView()->setContentOffset(QPointF(0, chat_->tableView()->contentSize().height()));
    driver.advance(1);
    EXPECT_FALSE(chat_->toast()->isVisible());
    chat_->tableView()->setContentOffset(QPointF(0, 0));
    ASSERT_TRUE(bobSays("again", "B-3"));
    driver.advance(1);
    EXPECT_TRUE(chat_->toast()->isVisible());
    // A tap on it goes to the end.
    ASSERT_TRUE(driver.tap(chat_->toast()));
    EXPECT_NEAR(distanceToEnd(), 0, 1);
}

TEST_F(ChatArrivals, TheMouseWheelOverTheToastScrollsTheTableUnderIt) {
    openOnLongHistory();
    chat_->tableView()->setContentOffset(QPointF(0, 0));
    driver.settle();
    ASSERT_TRUE(bobSays("while reading up", "B-1"));
    driver.advance(1);
    ASSERT_TRUE(chat_->toast() && chat_->toast()->isVisible());

    const QPoint at = chat_->toast()->rect().center();
    QWheelEvent down(at, chat_->toast()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(chat_->toast(), &down);
    driver.settle();
    EXPECT_GT(chat_->tableView()->contentOffset().y(), 0);
}

TEST_F(ChatArrivals, AnOwnMessageAlwaysScrollsToTheEnd) {
    openOnLongHistory();
    chat_->tableView()->setContentOffset(QPointF(0, 0));
    ASSERT_TRUE(driver.type(chat_->textBar()->textView(), QString::fromUtf8("我的回答")));
    ASSERT_TRUE(driver.pressKey(chat_->textBar()->textView(), Qt::Key_Return));
    driver.advance(1);
    EXPECT_EQ(chat_->messageList().back()->message, "我的回答");
    EXPECT_NEAR(distanceToEnd(), 0, 1);
    const auto received = bob().waitFor(XmppEventChatMsg);
    ASSERT_TRUE(received);
    EXPECT_EQ((*received)["msg"], "我的回答");
}

TEST_F(ChatArrivals, TheTypingIndicatorLastsFiveSecondsAfterTheLastNotice) {
    openChat();
    EXPECT_EQ(chat_->titleLabel()->text(), "Bob");
    bob().facade->sendTypingToUserId(kAlice);
    ASSERT_TRUE(waitUntil([&] { return chat_->titleLabel()->text() == QString::fromUtf8("对方正在输入..."); }));
    driver.advance(3);
    bob().facade->sendTypingToUserId(kAlice);
    // The second notice arrives (real time) while the virtual clock stands.
    waitUntil([] { return false; }, 1);
    driver.advance(4);
    EXPECT_EQ(chat_->titleLabel()->text(), QString::fromUtf8("对方正在输入..."));
    driver.advance(1.1);
    EXPECT_EQ(chat_->titleLabel()->text(), "Bob");
    // Another peer typing changes nothing.
    base::NotificationCenter::defaultCenter().post("kTyping", "carol@localhost");
    EXPECT_EQ(chat_->titleLabel()->text(), "Bob");
}

TEST_F(ChatArrivals, ThePeersPresenceIsReadOnOpeningAndAgainEveryTwoMinutes) {
    ASSERT_NO_FATAL_FAILURE(setBobOnline(true));
    openChat();
    EXPECT_TRUE(waitUntil([&] { return !peerPicture().allGray(); }));
    // Offline: greyed at the next refresh, not before.
    ASSERT_NO_FATAL_FAILURE(setBobOnline(false));
    driver.advance(ImChatVC::kPresenceSeconds - 1);
    EXPECT_FALSE(peerPicture().allGray());
    driver.advance(1);
    EXPECT_TRUE(waitUntil([&] { return peerPicture().allGray(); }));
    // Back online: the next appearance reads it at once.
    ASSERT_NO_FATAL_FAILURE(setBobOnline(true));
    leaveChat();
    openChat();
    EXPECT_TRUE(waitUntil([&] { return !peerPicture().allGray(); }));
}

TEST_F(ChatArrivals, UnsentInputIsKeptOnLeavingAndBackOnReturn) {
    openChat();
    ASSERT_TRUE(driver.type(chat_->textBar()->textView(), QString::fromUtf8("还没写完")));
    leaveChat();
    EXPECT_EQ(im()->getNotSendTextByJid(kBob)["text"], "还没写完");
    openChat();
    EXPECT_EQ(chat_->textBar()->plainText(), QString::fromUtf8("还没写完"));
    // Leaving with an empty input removes what was kept.
    chat_->textBar()->setText(QString());
    leaveChat();
    EXPECT_TRUE(im()->getNotSendTextByJid(kBob).is_null());
}

// Quitting the program with the chat open leaves the chat too: what is typed
// then is kept, not the draft the chat opened with.
TEST_F(ChatArrivals, QuittingWithTheChatOpenKeepsWhatIsTyped) {
    im()->setNotSendText("an older draft", base::Value::array(), kBob);
    openChat();
    chat_->textBar()->setText(QString());
    ASSERT_TRUE(driver.type(chat_->textBar()->textView(), QString::fromUtf8("退出前写的")));
    // The program tells its quit once per process: this test alone asks it.
    toolkit::ApplicationState::terminate();
    const base::Value kept = ZarvoUserCacheManager::shareInstance().userObjectForKey(ImSettingsKeys::kNotSendTextDic);
    EXPECT_EQ(PayloadJson::text(kept[kBob], "text"), "退出前写的");
}

}  // namespace
}  // namespace chattest
