// Unread counts, the badge and marking conversations read, with the stream
// down (what needs the stream written is in the prosody tests).
#include "ImManagerFixture.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImSettingsKeys.h"

#include "store/ZarvoUserCacheManager.h"

namespace {

using base::Value;
namespace N = ImNotifications;

class ImUnread : public ImManagerFixture {
protected:
    void SetUp() override {
        ImManagerFixture::SetUp();
        openStoreAs("alice");
        log_ = std::make_unique<NotificationLog>(
            std::vector<std::string>{N::kMsgNotReadCountChange, N::kNotificationSessionListUpdate});
    }
    void TearDown() override {
        log_.reset();
        ImManagerFixture::TearDown();
    }
    void put(const std::string& id, const std::string& session, int direction, int type = 1, int state = 0,
             int64_t date = 1700000000) {
        db().insertMessageWihtMsgId(id, session, session, "alice@localhost", "t", 0, type, state, direction, date, 0);
    }
    std::unique_ptr<NotificationLog> log_;
};

TEST_F(ImUnread, CountsComeFromTheStoreOnceAndThenFromTheCache) {
    put("B1", "bob@localhost", 1);
    EXPECT_EQ(manager_->getNotReadMsgCountByJid(std::nullopt), 0);
    EXPECT_EQ(manager_->getNotReadMsgCountByJid("bob@localhost"), 1);
    put("B2", "bob@localhost", 1);
    EXPECT_EQ(manager_->getNotReadMsgCountByGroupId("bob@localhost"), 1);  // cached
    manager_->updateNotReadCountCacheByJid("bob@localhost");
    EXPECT_EQ(manager_->getNotReadMsgCountByJid("bob@localhost"), 2);
    ASSERT_TRUE(log_->waitFor(N::kMsgNotReadCountChange));
    EXPECT_EQ(log_->named(N::kMsgNotReadCountChange)[0].object, "bob@localhost");
    EXPECT_TRUE(waitUntil([&] { return app_->applicationIconBadgeNumber() == 2; }));
}

TEST_F(ImUnread, OnlyReceivedUnreadMessagesCount) {
    put("R1", "bob@localhost", 1);                          // counts
    put("R2", "bob@localhost", 1, 1, 16);                   // read
    put("S1", "bob@localhost", 0, 1, 2);                    // sent
    put(KX_IMManager::timeRowId(1700000000), "bob@localhost", 0, 101);
    Message publicNumber;
    publicNumber.chatType = Message::kPublicNumberChat;
    publicNumber.messageDirection = 1;
    manager_->saveMsg(publicNumber, "robot@localhost");
    EXPECT_EQ(manager_->getAppNotReaderCount(), 1);
    manager_->updateAppNotReaderCount();
    EXPECT_TRUE(waitUntil([&] { return app_->applicationIconBadgeNumber() == 1; }));
}

TEST_F(ImUnread, MarkingAChatWithNothingUnreadSendsNothingButForgetsItsStoredCount) {
    auto& settings = ZarvoUserCacheManager::shareInstance();
    settings.setUserObject(Value{{"bob@localhost", 3}, {"carol@localhost", 1}}, ImSettingsKeys::kNotReadMsgCount);
    restartManager();
    put("S1", "bob@localhost", 0, 1, 2);
    manager_->clearNotReadMsgByJid("bob@localhost");
    settle();
    EXPECT_EQ(settings.userObjectForKey(ImSettingsKeys::kNotReadMsgCount), (Value{{"carol@localhost", 1}}));
    EXPECT_EQ(log_->count(N::kMsgNotReadCountChange), 0u);
}

TEST_F(ImUnread, AReceiptThatIsNotWrittenMarksNothing) {
    put("B1", "bob@localhost", 1);
    manager_->clearNotReadMsgByJid("bob@localhost");
    ASSERT_TRUE(log_->waitFor(N::kMsgNotReadCountChange));
    settle();
    EXPECT_EQ(row("B1")["MsgState"], 0);
    EXPECT_EQ(manager_->getNotReadMsgCountByJid("bob@localhost"), 1);
}

TEST_F(ImUnread, MarkingASystemConversationReadMarksBothDirectionsAtOnce) {
    put("N1", "SystemMessage", 1);
    put("N2", "SystemMessage", 0);
    put("B1", "bob@localhost", 1);
    manager_->clearSystemMsgNotReadWithJid("SystemMessage");
    // Posted on the caller's thread, before the call returns.
    ASSERT_EQ(log_->count(N::kMsgNotReadCountChange), 1u);
    EXPECT_EQ(log_->named(N::kMsgNotReadCountChange)[0].object, "SystemMessage");
    EXPECT_EQ(row("N1")["MsgState"], 16);
    EXPECT_EQ(row("N2")["MsgState"], 16);
    EXPECT_EQ(manager_->getNotReadMsgCountByJid("SystemMessage"), 0);
    EXPECT_TRUE(waitUntil([&] { return app_->applicationIconBadgeNumber() == 1; }));
}

TEST_F(ImUnread, MarkingEverythingReadWhileTheStreamIsDownChangesNothing) {
    put("B1", "bob@localhost", 1);
    EXPECT_EQ(manager_->getNotReadMsgCountByJid("bob@localhost"), 1);
    manager_->clearAllNoRead();
    settle();
    EXPECT_EQ(row("B1")["MsgState"], 0);
    EXPECT_EQ(manager_->getNotReadMsg(), (Value{{"bob@localhost", 1}}));
    EXPECT_TRUE(log_->entries().empty());
}

TEST_F(ImUnread, MarkingAGroupReadClearsItsMentionsAndRecounts) {
    const std::string g = "room@conference.localhost";
    put("G1", g, 1);
    manager_->addAtMeByJid(g, "ann");
    manager_->clearNotReadMsgByGroupId(g);
    EXPECT_TRUE(manager_->getHasAtMeByJid(g).is_null());
    ASSERT_TRUE(log_->waitFor(N::kMsgNotReadCountChange));
    settle();
    EXPECT_EQ(log_->named(N::kMsgNotReadCountChange)[0].object, g);
    EXPECT_EQ(row("G1")["MsgState"], 0);  // the read mark was not written
    EXPECT_FALSE(manager_->sendReadstateWithGroupLastMessageTime(0, g));
}

}  // namespace
