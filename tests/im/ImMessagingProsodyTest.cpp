// Messages between the manager's account and a second real account through
// prosody with the service's module: receiving, sending with its receipt,
// sending while the stream is down, read receipts both ways (and the
// service's record of what was read), a peer's revoke and typing.
#include "ImProsodyFixture.h"

#include "im/manager/ImNotifications.h"

#include "xmpp/facade/XmppEventType.h"

#include <algorithm>
#include <fstream>

namespace {

using base::Value;
namespace N = ImNotifications;

// Runs each test with bob online, alice logged in, and a log of the message notifications.
class ImMessagingProsody : public ImProsodyFixture {
protected:
    void SetUp() override {
        ImProsodyFixture::SetUp();
        // The base SetUp can skip the test, and then there is no server for bob or the login.
        if (IsSkipped()) return;
        bob();  // online before alice, so his connection does not touch her work states
        ASSERT_TRUE(loginAlice()) << server_->logTail();
        // Created after the login, so its entries and sequence hold only what the test itself
        // causes.
        log_ = std::make_unique<NotificationLog>(std::vector<std::string>{
            N::kNotificationMessageUpdate, N::kMsgNotReadCountChange, N::kNotificationSessionListUpdate,
            N::kRevokeMsg, N::kTyping});
    }
    void TearDown() override {
        log_.reset();
        ImProsodyFixture::TearDown();
    }
    // Bob writes to alice; true once her manager has counted it.
    bool bobSays(const std::string& text, const std::string& msgId) {
        // The count is taken before sending, so only a later increase is taken as this message's
        // arrival; a failed send returns false without waiting.
        const size_t counted = log_->count(N::kMsgNotReadCountChange);
        if (!bob().facade->sendMessageWithInfo(text, "", ownJid(), msgId, 1, "")) return false;
        return waitUntil([&] { return log_->count(N::kMsgNotReadCountChange) > counted; }, 20);
    }
    std::unique_ptr<NotificationLog> log_;
};

TEST_F(ImMessagingProsody, APeersTextIsStoredAndAnnouncedInOrder) {
    ASSERT_TRUE(bobSays("hello from bob", "BOB-1")) << server_->logTail();
    ASSERT_TRUE(log_->waitFor(N::kNotificationSessionListUpdate));
    // Lets queued notifications post before the sequence is read.
    settle();
    const auto order = log_->sequence();
    // Exactly four notifications: the first two are message updates, the first with messageType
    // 101 and the second carrying BOB-1 with bob's JID as its object.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], N::kNotificationMessageUpdate);
    EXPECT_EQ(order[1], N::kNotificationMessageUpdate);
    const auto updates = log_->named(N::kNotificationMessageUpdate);
    EXPECT_EQ(updates[0].message->messageType, 101);
    EXPECT_EQ(updates[1].message->messageId(), "BOB-1");
    EXPECT_EQ(updates[1].object, "bob@localhost");
    for (const auto& e : log_->entries()) EXPECT_TRUE(e.onMain) << e.name;

    const Value stored = row("BOB-1");
    EXPECT_EQ(stored["Content"], "hello from bob");
    EXPECT_EQ(stored["XmppId"], "bob@localhost");
    EXPECT_EQ(stored["MsgDirection"], 1);
    EXPECT_EQ(stored["MsgState"], 0);
    EXPECT_EQ(manager_->getNotReadMsgCountByJid("bob@localhost"), 1);
    EXPECT_TRUE(waitUntil([&] { return app_->applicationIconBadgeNumber() == 1; }));
}

TEST_F(ImMessagingProsody, ASentTextIsSentOnItsReceiptAndReachesThePeer) {
    auto m = manager_->createMessageWithMsg("hi bob", std::string(R"({"font":"big"})"), "bob@localhost", 1, 1);
    // A created message is stored with state 1 before any send; after the peer receives it, state
    // 2 is expected.
    EXPECT_EQ(row(m->messageId())["MsgState"], 1);
    manager_->sendMessageToUserId(m, "bob@localhost");
    auto received = bob().waitFor(XmppEventChatMsg);
    ASSERT_TRUE(received) << server_->logTail();
    EXPECT_EQ((*received)["msg"], "hi bob");
    EXPECT_EQ((*received)["msgId"], m->messageId());
    EXPECT_EQ((*received)["extendInfo"], R"({"font":"big"})");
    // The sender is given as the bare user name, not as the JID.
    EXPECT_EQ((*received)["fromId"], "alice");
    EXPECT_TRUE(waitUntil([&] { return row(m->messageId())["MsgState"] == 2; }));
    EXPECT_TRUE(waitUntil([&] { return sessionRow("bob@localhost")["LastMessageId"] == m->messageId(); }));
}

TEST_F(ImMessagingProsody, ATextSentWhileTheStreamIsDownFails) {
    manager_->goOffline();
    // The send is made only once the manager reports kDisconnected, and it is expected to end in
    // state 3.
    EXPECT_TRUE(waitUntil([&] { return manager_->appWorkState() == KX_IMManager::kDisconnected; }));
    auto m = manager_->createImageDefaultMessageToUserId("nobody hears", "bob@localhost");
    manager_->sendMessageToUserId(m, "bob@localhost");
    EXPECT_TRUE(waitUntil([&] { return row(m->messageId())["MsgState"] == 3; }));
}

TEST_F(ImMessagingProsody, ReadReceiptsMarkBothSidesAndAPeersMarkStaysInItsConversation) {
    ASSERT_TRUE(bobSays("read me", "BOB-2"));
    settle();
    // Clearing the unread count sends bob a read mark with readType "1" and the ids as a JSON
    // array, and moves BOB-2 to state 16.
    manager_->clearNotReadMsgByJid("bob@localhost");
    auto mark = bob().waitFor(XmppEventReadState);
    ASSERT_TRUE(mark) << server_->logTail();
    EXPECT_EQ((*mark)["readType"], "1");
    EXPECT_EQ((*mark)["infoStr"], R"([{"id":"BOB-2"}])");
    EXPECT_TRUE(waitUntil([&] { return row("BOB-2")["MsgState"] == 16; }));
    EXPECT_TRUE(waitUntil([&] { return manager_->getNotReadMsgCountByJid("bob@localhost") == 0; }));

    // Bob reads alice's message, and names one of another conversation too.
    auto mine = manager_->createMessageWithMsg("to bob", std::nullopt, "bob@localhost", 1, 1);
    auto other = manager_->createMessageWithMsg("to carol", std::nullopt, "carol@localhost", 1, 1);
    // Both messages are set to state 2 directly, so that the read mark is what would move them on
    // to 16.
    db().updateMsgState(2, mine->messageId());
    db().updateMsgState(2, other->messageId());
    ASSERT_TRUE(bob().facade->sendReadStateWithMessagesIdArray(
        Value::array({Value{{"id", mine->messageId()}}, Value{{"id", other->messageId()}}}).dump(), ownJid()));
    EXPECT_TRUE(waitUntil([&] { return row(mine->messageId())["MsgState"] == 16; }, 20)) << server_->logTail();
    // Settling first makes the check that carol's message stays at 2 mean something, since any
    // handling of the mark has finished by then.
    settle();
    EXPECT_EQ(row(other->messageId())["MsgState"], 2);
}

// With the record of what prosody routed, as the service keeps it.
class ImMessagingRecorded : public ImMessagingProsody {
protected:
    void SetUp() override {
        // Set before the base SetUp runs, so that setup already sees the history file setting.
        extraProsodyConfig_ = "zarvo_history_file = \"" + routedFile() + "\"\n";
        ImMessagingProsody::SetUp();
    }
};

TEST_F(ImMessagingRecorded, TheServiceKeepsWhatHerReadMarksList) {
    ASSERT_TRUE(bobSays("read me", "BOB-K"));
    settle();
    // Her read mark of it, kept as she wrote it.
    auto keptNow = [&] {
        // A match needs readmark "1", user "alice" and a B field naming BOB-K; it is expected
        // false before the clear and true only after it.
        for (const Value& line : routed()) {
            if (line.value("readmark", std::string()) == "1" && line.value("U", std::string()) == "alice" &&
                line.value("B", std::string()).find("BOB-K") != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(keptNow());
    manager_->clearNotReadMsgByJid("bob@localhost");
    ASSERT_TRUE(bob().waitFor(XmppEventReadState)) << server_->logTail();
    EXPECT_TRUE(waitUntil(keptNow, 10)) << server_->logTail();
}

TEST_F(ImMessagingProsody, APeerRevokesOnlyItsOwnMessages) {
    ASSERT_TRUE(bobSays("oops", "BOB-3"));
    auto mine = manager_->createMessageWithMsg("mine", std::nullopt, "bob@localhost", 1, 1);
    // Bob revokes alice's own message first; only his revoke of BOB-3 may change a row or post a
    // notification.
    ASSERT_TRUE(bob().facade->revokeMessageId(mine->messageId(), "forged", ownJid()));
    ASSERT_TRUE(bob().facade->revokeMessageId("BOB-3", "bob took it back", ownJid()));
    ASSERT_TRUE(log_->waitFor(N::kRevokeMsg, 1, 20)) << server_->logTail();
    // Settling before the count means that a second revoke notification would already have been
    // counted.
    settle();
    EXPECT_EQ(row("BOB-3")["MsgType"], -1);
    EXPECT_EQ(row("BOB-3")["Content"], "bob took it back");
    EXPECT_EQ(row(mine->messageId())["Content"], "mine");
    EXPECT_EQ(log_->named(N::kRevokeMsg).size(), 1u);
}

TEST_F(ImMessagingProsody, AMessageAndItsRevokeInOneWriteEndRevokedOnce) {
    // Both stanzas leave bob in one write, as a client that takes a message
    // back at once does; prosody hands them to alice back to back.
    const std::string message =
        "<message type='chat' to='" + ownJid() + "'><body msgType='1' id='BOB-W1'>oops</body></message>";
    const std::string revoke = "<message type='revoke' to='" + ownJid() +
                               "'><body msgType='5' id='BOB-W1'>bob took it back</body></message>";
    // Sending the raw string puts both stanzas into one write.
    bob().facade->xmppStack()->innerStream()->sendRawString(message + revoke);
    ASSERT_TRUE(log_->waitFor(N::kRevokeMsg, 1, 20)) << server_->logTail();
    settle();
    EXPECT_EQ(row("BOB-W1")["MsgType"], -1);
    EXPECT_EQ(row("BOB-W1")["Content"], "bob took it back");
    EXPECT_EQ(log_->named(N::kRevokeMsg).size(), 1u);
    // After both stanzas are handled, no revoke is left counted as pending.
    EXPECT_EQ(manager_->pendingRevokeCount(), 0u);
}

TEST_F(ImMessagingProsody, APeerTypingIsAnnounced) {
    bob().facade->sendTypingToUserId(ownJid());
    ASSERT_TRUE(log_->waitFor(N::kTyping, 1, 20));
    EXPECT_EQ(log_->named(N::kTyping)[0].object, "bob@localhost");
}

// A sender takes a message back while the recipient is offline: prosody's
// offline store hands both over at the next login, back to back.
TEST_F(ImProsodyFixture, AMessageRevokedWhileOfflineIsStoredRevokedOnce) {
    // Alice is not logged in here, so every message and its revoke wait on the server until her
    // login.
    ProsodyPeer& b = bob();
    const std::string alice = "alice@" + server_->domain();
    for (int i = 0; i < 5; ++i) {
        const std::string id = "OFF-" + std::to_string(i);
        ASSERT_TRUE(b.facade->sendMessageWithInfo("taken back " + std::to_string(i), "", alice, id, 1, ""));
        ASSERT_TRUE(b.facade->revokeMessageId(id, "bob took it back", alice));
    }
    // The log is created before the login, because the stored messages and their revokes arrive
    // during it.
    NotificationLog log({ImNotifications::kRevokeMsg, ImNotifications::kNotificationMessageUpdate});
    ASSERT_TRUE(loginAlice()) << server_->logTail();
    ASSERT_TRUE(log.waitFor(ImNotifications::kRevokeMsg, 5, 20)) << server_->logTail();
    settle();
    for (int i = 0; i < 5; ++i) {
        const std::string id = "OFF-" + std::to_string(i);
        EXPECT_EQ(row(id)["MsgType"], -1) << id;
        EXPECT_EQ(row(id)["Content"], "bob took it back") << id;
    }
    // Exactly five revokes for five messages: none is announced twice.
    EXPECT_EQ(log.count(ImNotifications::kRevokeMsg), 5u);
    EXPECT_EQ(manager_->pendingRevokeCount(), 0u);
}

}  // namespace
