// The chat screen the shell keeps ready while the program is idle: opened on
// a conversation it shows exactly what a screen built for the request shows
// (title, kept input, first page, nothing of another conversation), it is
// made again after each use, and it goes at logout.
#include "ShellChatTest.h"

#include "app/navigation/ZarvoNavController.h"
#include "chat/single/ImChatVC.h"
#include "chat/single/SingleChatScreens.h"
#include "im/manager/KX_IMManager.h"
#include "input/bar/IMTextBar.h"
#include "input/bar/JJTextView.h"
#include "store/IMDataManager.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationController.h"

#include "base/NotificationCenter.h"

#include <QImage>
#include <QLabel>
#include <QPointer>

#include <string>
#include <vector>

namespace chattest {
namespace {

constexpr const char* kCarol = "carol@localhost";

// What a person sees of an open chat.
struct ChatLook {
    QString title;
    QString subtitle;
    QString input;
    std::vector<std::string> rows;
    int tableRows = 0;
    QImage picture;
};

class ChatSpare : public ShellChatTest {
protected:
    // Bob's 25 messages and carol's 5, which share no text.
    void storeTwoConversations() {
        const int64_t start = now() - 100000;
        for (int i = 0; i < 25; ++i) storeMessage("b" + std::to_string(i), start + i * 10, i % 2);
        for (int i = 0; i < 5; ++i)
            IMDataManager::shareInstance()->insertMessageWihtMsgId("c" + std::to_string(i), kCarol, kCarol, kAlice,
                                                                   "carol's text " + std::to_string(i), 1, 1, 16, 1,
                                                                   start + i * 10, 1);
    }
    // Signed in and idle long enough: the spare is ready.
    ImChatVC* idleUntilSpare() {
        screens_->prepareSpareChat();
        driver.advance(SingleChatScreens::kIdleSeconds);
        return screens_->spareChat();
    }
    ChatLook look() const {
        ChatLook seen;
        seen.title = chat_->titleLabel()->text();
        seen.subtitle = chat_->subtitleLabel()->text();
        seen.input = chat_->textBar()->plainText();
        for (const auto& m : chat_->messageList()) seen.rows.push_back(m->messageId());
        seen.tableRows = chat_->tableView()->numberOfRowsInSection(0);
        seen.picture = window_->grab().toImage();
        return seen;
    }
    void typeAndLeave(const QString& text) {
        ASSERT_TRUE(driver.type(chat_->textBar()->textView(), text));
        leaveChat();
    }
};

TEST_F(ChatSpare, OpensAConversationExactlyAsAScreenBuiltForTheRequest) {
    storeTwoConversations();
    // Bob's stored card: its description goes under the title.
    IMDataManager::shareInstance()->bulkInsertUserInfos(
        base::Value::array({base::Value{{"U", "bob"}, {"N", "Bob"}, {"D", "销售部"}}}));
    // Carol's chat runs on a spare first and leaves input behind.
    ImChatVC* spare = idleUntilSpare();
    ASSERT_NE(spare, nullptr);
    EXPECT_FALSE(spare->isViewLoaded());
    ASSERT_EQ(openThroughShell(kCarol, "Carol"), spare);
    ASSERT_EQ(chat_->messageList().size(), 5u);
    typeAndLeave(QString::fromUtf8("给卡罗尔的话"));

    // Bob's chat built for the request, left with input of its own.
    openChat();
    typeAndLeave(QString::fromUtf8("给鲍勃的话"));
    openChat();
    const ChatLook fresh = look();
    leaveChat();

    // A new spare was made while idle: it has never shown a conversation.
    ImChatVC* next = idleUntilSpare();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->isViewLoaded());
    EXPECT_TRUE(next->messageList().empty());
    // Its table holds cells of the common kinds, none shown.
    const size_t stocked = next->tableView()->cellsAdopted();
    EXPECT_GT(stocked, 0u);
    EXPECT_TRUE(next->tableView()->visibleCells().empty());
    ASSERT_EQ(openThroughShell(kBob, "Bob"), next);
    const ChatLook onSpare = look();
    // Bob's first page, texts of both directions, took the ready cells.
    EXPECT_EQ(next->tableView()->cellsAdopted(), stocked);

    EXPECT_EQ(onSpare.title, "Bob");
    EXPECT_EQ(onSpare.title, fresh.title);
    EXPECT_EQ(onSpare.subtitle, QString::fromUtf8("销售部"));
    EXPECT_EQ(onSpare.subtitle, fresh.subtitle);
    EXPECT_EQ(onSpare.input, QString::fromUtf8("给鲍勃的话"));
    EXPECT_EQ(onSpare.input, fresh.input);
    ASSERT_EQ(onSpare.rows.size(), 20u);
    EXPECT_EQ(onSpare.rows, fresh.rows);
    EXPECT_EQ(onSpare.rows.front(), "b5");
    EXPECT_EQ(onSpare.tableRows, fresh.tableRows);
    // Pixel for pixel the same window.
    EXPECT_EQ(onSpare.picture, fresh.picture);
    qttest::ScreenDriver::savePng(window_, "chat-spare-open");
    // The conversation is the one the IM manager counts as current.
    EXPECT_EQ(im()->currentSessionUserId().value_or(""), kBob);
}

TEST_F(ChatSpare, IsMadeAgainAfterEachUseAndOnlyWhenIdle) {
    ImChatVC* first = idleUntilSpare();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(openThroughShell(kBob, "Bob"), first);
    EXPECT_EQ(screens_->spareChat(), nullptr);
    // Not yet idle long enough: no spare, and a request now builds a screen.
    driver.advance(SingleChatScreens::kIdleSeconds / 2);
    EXPECT_EQ(screens_->spareChat(), nullptr);
    driver.advance(SingleChatScreens::kIdleSeconds / 2);
    ImChatVC* second = screens_->spareChat();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->isViewLoaded());
    // The screen in use is untouched by the spare being made.
    EXPECT_EQ(nav_->topViewController(), first);
    EXPECT_EQ(first->titleLabel()->text(), "Bob");
}

TEST_F(ChatSpare, HearsNothingMeantForTheBarInUseUntilItOpens) {
    ASSERT_NE(idleUntilSpare(), nullptr);
    // A mention picked in the chat in use goes into that chat's input only.
    openChat();
    chat_->textBar()->setText(QString());
    base::NotificationCenter::defaultCenter().post(IMTextBar::kATSomeOneNotifacation, std::string("Dave"));
    driver.settle();
    EXPECT_EQ(chat_->textBar()->plainText(), "@Dave");
    chat_->textBar()->setText(QString());
    leaveChat();

    ASSERT_NE(openThroughShell(kBob, "Bob"), nullptr);
    EXPECT_EQ(chat_->textBar()->plainText(), QString());
    // Open, it hears them as any chat does.
    base::NotificationCenter::defaultCenter().post(IMTextBar::kATSomeOneNotifacation, std::string("Erin"));
    driver.settle();
    EXPECT_EQ(chat_->textBar()->plainText(), "@Erin");
}

TEST_F(ChatSpare, GoesAtLogoutAndNoneIsMadeUntilTheNextSignIn) {
    QPointer<ImChatVC> spare = idleUntilSpare();
    ASSERT_TRUE(spare);
    screens_->dropSpareChat();
    EXPECT_FALSE(spare);
    EXPECT_EQ(screens_->spareChat(), nullptr);
    driver.advance(SingleChatScreens::kIdleSeconds * 3);
    EXPECT_EQ(screens_->spareChat(), nullptr);
    // A request still gets a whole screen, and makes no spare behind it.
    ImChatVC* built = openThroughShell(kBob, "Bob");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->titleLabel()->text(), "Bob");
    driver.advance(SingleChatScreens::kIdleSeconds * 3);
    EXPECT_EQ(screens_->spareChat(), nullptr);
}

}  // namespace
}  // namespace chattest
