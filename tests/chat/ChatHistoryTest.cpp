// The one-to-one chat opening on its history: the newest page, older pages
// pulled in above with the top row kept in place, a pull while a page loads
// ignored, read marks for exactly the received rows that were shown, what
// the history sync stores while the chat is open, and a long conversation
// laying out only the texts in sight.
#include "ChatScreenFixture.h"

#include "app/navigation/ZarvoNavController.h"
#include "chat/single/ImChatVC.h"
#include "chat/widgets/PullRefreshHeaderView.h"
#include "general/markup/TextCellCache.h"
#include "im/manager/KX_IMManager.h"
#include "im/manager/ImNotifications.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "xmpp/facade/XmppEventType.h"

#include "base/GlobalQueue.h"
#include "base/NotificationCenter.h"
#include "base/Value.h"

#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace chattest {
namespace {

class ChatHistory : public ChatScreenTest {
protected:
    // 45 read messages of bob, oldest first.
    void storeHistory(int count = 45) {
        const int64_t start = now() - 100000;
        for (int i = 0; i < count; ++i) storeMessage("h" + std::to_string(i), start + i * 10, 1);
    }
    // Texts "t0" (oldest) on, text i a short word and sentencesOf(i)
    // sentences: one to four lines. A one-line text is the height rows not
    // laid out yet hold.
    void storeTexts(int count, const std::function<int(int)>& sentencesOf) {
        const int64_t start = now() - 100000;
        const std::string sentence = "明天上午十点开会，记得带上新版设计稿。";
        for (int i = 0; i < count; ++i) {
            std::string text = "t" + std::to_string(i) + " ";
            for (int n = 0; n < sentencesOf(i); ++n) text += sentence;
            storeMessage("t" + std::to_string(i), start + i * 10, i % 2, 16, 1, text);
        }
    }
    std::string firstId() const { return chat_->messageList().front()->messageId(); }
    // Where a row stands on screen: its top less the table's offset.
    double screenY(int row) const {
        return chat_->tableView()->rectForRowAtIndexPath(toolkit::IndexPath::forRow(row, 0)).top() -
               chat_->tableView()->contentOffset().y();
    }
    bool pullAndWait() {
        chat_->refreshHeader()->triggerRefresh();
        return waitUntil([&] { return !chat_->isLoadingOlderPage(); });
    }
};

TEST_F(ChatHistory, OpensOnTheNewestPageAndPullsOlderOnesInAboveTheTopRow) {
    storeHistory();
    openChat();
    ASSERT_TRUE(waitUntil([&] { return chat_->messageList().size() == 20; }));
    EXPECT_EQ(firstId(), "h25");
    EXPECT_EQ(chat_->messageList().back()->messageId(), "h44");
    // The table shows the end of its content: the newest row, then the
    // footer spacer at its bottom edge.
    auto* table = chat_->tableView();
    EXPECT_NEAR(table->contentOffset().y() + table->height(), table->contentSize().height(), 1);

    const double topBefore = screenY(0);
    ASSERT_TRUE(pullAndWait());
    ASSERT_EQ(chat_->messageList().size(), 40u);
    EXPECT_EQ(firstId(), "h5");
    // The row that was on top ("h25", now row 20) stays, 30 points lower.
    EXPECT_EQ(chat_->messageList()[20]->messageId(), "h25");
    EXPECT_NEAR(screenY(20), topBefore + 30, 1);
    EXPECT_FALSE(chat_->refreshHeader()->isLoading());

    ASSERT_TRUE(pullAndWait());
    EXPECT_EQ(chat_->messageList().size(), 45u);
    EXPECT_EQ(firstId(), "h0");
    ASSERT_TRUE(pullAndWait());
    EXPECT_EQ(chat_->messageList().size(), 45u);
}

TEST_F(ChatHistory, APullAfterAJumpToTheTopKeepsTheTopRowInSightInPlace) {
    // One-line texts, then long ones from "t22": the page's first twelve
    // rows fill the table at its top, its last long ones at its end, and
    // two long rows between, passed over by the jump, were never laid out.
    storeTexts(30, [](int i) { return i >= 22 ? 3 : 0; });
    openChat();
    ASSERT_TRUE(waitUntil([&] { return chat_->messageList().size() == 20; }));
    chat_->tableView()->setContentOffset(QPointF(0, 0));
    driver.settle();
    ASSERT_LT(chat_->textLayoutCount(), 20u) << "rows passed over";
    const double topBefore = screenY(0);
    ASSERT_TRUE(pullAndWait());
    ASSERT_EQ(chat_->messageList().size(), 30u);
    EXPECT_NEAR(screenY(10), topBefore + 30, 1);
}

TEST_F(ChatHistory, APullWhileAPageLoadsIsIgnored) {
    storeHistory();
    openChat();
    ASSERT_TRUE(waitUntil([&] { return chat_->messageList().size() == 20; }));
    chat_->loadOlderPage();
    chat_->loadOlderPage();
    chat_->refreshHeader()->triggerRefresh();
    ASSERT_TRUE(waitUntil([&] { return !chat_->isLoadingOlderPage(); }));
    driver.settle();
    EXPECT_EQ(chat_->messageList().size(), 40u);
    std::set<std::string> ids;
    for (const auto& m : chat_->messageList()) EXPECT_TRUE(ids.insert(m->messageId()).second) << m->messageId();
}

TEST_F(ChatHistory, AMessageArrivingWhileTheFirstPageLoadsFollowsTheHistoryOnce) {
    storeHistory(3);
    // Bob's message is stored, and announced while the screen's first page
    // is still on its way (the page may or may not hold it).
    storeMessage("new", now(), 1, 0);
    auto arrived = std::make_shared<Message>();
    arrived->setMessageId("new");
    arrived->from = kBob;
    arrived->messageDirection = Message::kIncoming;
    arrived->messageType = 1;
    arrived->message = "text of new";
    arrived->messageDate = now();
    chat_ = new ImChatVC;
    chat_->setUserId(kBob);
    nav_->pushViewController(chat_, false);
    base::NotificationCenter::defaultCenter().post(
        ImNotifications::messageNotification(ImNotifications::kNotificationMessageUpdate, kBob, arrived));
    ASSERT_TRUE(waitUntil([&] { return chat_->messageList().size() >= 4; }));
    driver.settle();
    std::vector<std::string> ids;
    for (const auto& m : chat_->messageList()) ids.push_back(m->messageId());
    EXPECT_EQ(ids, (std::vector<std::string>{"h0", "h1", "h2", "new"}));
}

TEST_F(ChatHistory, MessagesTheHistorySyncStoresWhileTheChatIsOpenAreShown) {
    // After a reconnect the sync may store bob's messages before their live
    // copies come, which are then dropped as known: the open chat must still
    // show them.
    storeHistory(3);
    openChat();
    ASSERT_TRUE(waitUntil([&] { return chat_->messageList().size() == 3; }));
    accounts_->setUser("alice", base::Value{{"history", base::Value::array({ServiceAccounts::chatItem(
                                                             kBob, kAlice, "synced-1", "while you were away",
                                                             static_cast<double>(now() - 5), 1, false)})}});
    accounts_->install();
    auto manager = im();
    base::GlobalQueue::shared()->async([manager] { manager->updateOfflineMessages(); });
    ASSERT_TRUE(waitUntil([&] { return rowOf("synced-1") >= 0; }));
    driver.settle();
    std::vector<std::string> ids;
    for (const auto& m : chat_->messageList()) {
        if (m->messageType != 101) ids.push_back(m->messageId());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"h0", "h1", "h2", "synced-1"}));
    // Shown in the open chat, so marked read.
    const auto mark = bob().waitFor(XmppEventReadState);
    ASSERT_TRUE(mark);
    EXPECT_NE(mark->dump().find("synced-1"), std::string::npos);
}

TEST_F(ChatHistory, ReadMarksGoForTheShownReceivedRowsNotYetRead) {
    const int64_t t = now() - 500;
    storeMessage("unread-1", t, 1, 0);
    storeMessage("read-1", t + 1, 1, 16);
    storeMessage("time-1", t + 2, 1, 0, 101, "");
    storeMessage("mine-1", t + 3, 0, 2);
    storeMessage("unread-2", t + 4, 1, 0);
    openChat();
    const auto mark = bob().waitFor(XmppEventReadState);
    ASSERT_TRUE(mark) << prosody_->logTail();
    const auto idsOf = [](const base::Value& payload) {
        std::vector<std::string> ids;
        for (const auto& item : base::Value::parse(payload["infoStr"].get<std::string>())) ids.push_back(item["id"]);
        return ids;
    };
    EXPECT_EQ(idsOf(*mark), (std::vector<std::string>{"unread-1", "unread-2"}));
    // Clearing the conversation's unread count marks the same ones again;
    // nothing else is marked.
    while (const auto another = bob().waitFor(XmppEventReadState, 1))
        EXPECT_EQ(idsOf(*another), (std::vector<std::string>{"unread-1", "unread-2"}));
}

// More unread than a page: the rows out of the page count as read too.
TEST_F(ChatHistory, OpeningClearsTheConversationsUnreadCountOnceItsPageIsIn) {
    const int64_t t = now() - 500;
    for (int i = 0; i < 25; ++i) storeMessage("unread-" + std::to_string(i), t + i, 1, 0);
    im()->updateNotReadCountCacheByJid(kBob);
    ASSERT_EQ(im()->getNotReadMsgCountByJid(kBob), 25);
    openChat();
    ASSERT_EQ(chat_->messageList().size(), 20u);
    EXPECT_TRUE(waitUntil([&] { return im()->getNotReadMsgCountByJid(kBob) == 0; }, 5));
}

TEST_F(ChatHistory, ALongConversationLaysOutTheShownTextsAndTheOthersAsTheyScrollIntoSight) {
    storeTexts(30, [](int i) { return i % 4; });
    openChat();
    ASSERT_TRUE(waitUntil([&] { return chat_->messageList().size() == 20; }));
    driver.settle();
    auto* table = chat_->tableView();
    const auto shown = [&] {
        std::map<int, int> tops;
        for (auto* cell : table->visibleCells()) {
            toolkit::IndexPath p;
            if (table->indexPathForCell(cell, &p) && cell->isVisible()) tops[p.row] = cell->y();
        }
        return tops;
    };
    // Each shown row whole: a cell of its text's height.
    const auto expectWhole = [&] {
        for (const auto& [row, y] : shown()) {
            const TextCellCachePtr cache = chat_->textCacheFor(*chat_->messageList()[row]);
            ASSERT_TRUE(cache);
            EXPECT_EQ(table->cellForRowAtIndexPath(toolkit::IndexPath::forRow(row, 0))->height(),
                      static_cast<int>(cache->CellSize.height()))
                << "row " << row;
        }
    };
    const size_t inSight = shown().size();
    ASSERT_GE(inSight, 3u);
    EXPECT_GE(chat_->textLayoutCount(), inSight);
    EXPECT_LE(chat_->textLayoutCount(), inSight + 3) << "only the rows in sight, and a few";
    expectWhole();
    qttest::ScreenDriver::savePng(window_, "chat-long-conversation-opened");

    while (table->contentOffset().y() > 0) {
        const std::map<int, int> before = shown();
        const int value = table->verticalScrollBar()->value();
        const int step = std::min(40, value);
        table->verticalScrollBar()->setValue(value - step);
        const std::map<int, int> after = shown();
        for (const auto& [row, y] : before)
            if (after.count(row)) ASSERT_EQ(after.at(row), y + step) << "row " << row << " moved on screen";
        expectWhole();
    }
    ASSERT_TRUE(shown().count(0));
    // Every text laid out once.
    EXPECT_EQ(chat_->textLayoutCount(), 20u);
    qttest::ScreenDriver::savePng(window_, "chat-long-conversation-top");
}

}  // namespace
}  // namespace chattest
