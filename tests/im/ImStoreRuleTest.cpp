// The storage rule and the creation of outgoing messages, with the stream
// down: what reaches the store, in which table and with which content.
#include "ImManagerFixture.h"

#include "im/manager/ImNotifications.h"

#include <regex>

namespace {

using base::Value;
namespace N = ImNotifications;

// Each test starts with a store opened as "alice" and only type 32 registered, so every other
// message type counts as unregistered here.
class ImStoreRule : public ImManagerFixture {
protected:
    void SetUp() override {
        ImManagerFixture::SetUp();
        openStoreAs("alice");
        // Registering 32 is what lets case V1 store its extension as content, while U1 with type
        // 64 keeps its text.
        types_->add(32);  // the video cell is registered
    }
};

// V1 is registered and has an extension, so Content is the extension; V2 is registered with an
// empty extension, and U1 is unregistered despite an extension, so both keep the text.
TEST_F(ImStoreRule, ContentIsTheExtensionOnlyForRegisteredTypesThatCarryOne) {
    struct Case {
        std::string id;
        int type;
        std::string extend;
        std::string content;
    };
    const Case cases[] = {
        {"V1", 32, R"({"FileUrl":"v.mp4"})", R"({"FileUrl":"v.mp4"})"},
        {"V2", 32, "", "the text"},
        {"U1", 64, R"({"lang":"c"})", "the text"},
    };
    for (const auto& c : cases) {
        Message m;
        m.setMessageId(c.id);
        m.messageType = c.type;
        m.message = "the text";
        m.extendInformation = c.extend;
        m.from = "bob@localhost";
        manager_->saveMsg(m, "bob@localhost");
        // The case id is streamed into the failure message so a failing row can be told apart.
        EXPECT_EQ(row(c.id)["Content"], c.content) << c.id;
        EXPECT_EQ(row(c.id)["From"], "bob@localhost");
    }
}

// For a one-to-one message From is the message's sender, but for a group message it is nickName
// rather than the room jid.
TEST_F(ImStoreRule, GroupMessagesAreStoredUnderTheSendersNickname) {
    Message m;
    m.setMessageId("G1");
    m.chatType = Message::kGroupChat;
    m.nickName = "ann";
    m.from = "room@conference.localhost";
    manager_->saveMsg(m, "room@conference.localhost");
    EXPECT_EQ(row("G1")["From"], "ann");

    // A created group message whose own user row is missing has no sender.
    auto created = manager_->createMessageWithMsg("hi all", std::nullopt, "room@conference.localhost",
                                                  Message::kGroupChat, 1);
    // With no user-info row for alice yet, the created message's sender is empty.
    EXPECT_EQ(row(created->messageId())["From"], "");
    // Once a row with N "Alice A." exists, that name becomes From of the next created group
    // message.
    db().bulkInsertUserInfos(Value::array({Value{{"U", "alice"}, {"N", "Alice A."}, {"D", ""}}}));
    auto named = manager_->createMessageWithMsg("hi", std::nullopt, "room@conference.localhost", 2, 1);
    EXPECT_EQ(row(named->messageId())["From"], "Alice A.");
}

// A public-number message must land only in its own table, checked by id in both tables.
TEST_F(ImStoreRule, PublicAccountMessagesStayInTheirOwnTable) {
    Message m;
    m.setMessageId("P1");
    m.chatType = Message::kPublicNumberChat;
    m.message = "card";
    manager_->saveMsg(m, "robot@localhost");
    EXPECT_TRUE(db().checkPublicNumberMsgById(std::string("P1")));
    EXPECT_FALSE(db().checkMsgId(std::string("P1")));
    m.message = "changed";
    // Updating it must not create a row in the ordinary message table either.
    manager_->updateMsg(m, "robot@localhost");
    EXPECT_FALSE(db().checkMsgId(std::string("P1")));
}

TEST_F(ImStoreRule, AGroupReplyGoesToTheReplyTableAndTheMessageTable) {
    Message replied;
    replied.setMessageId("G0");
    replied.chatType = Message::kGroupChat;
    replied.nickName = "bea";
    // The replied message G0 is saved first, so that the thread can be read back by its id.
    manager_->saveMsg(replied, "room@conference.localhost");
    Message m;
    m.setMessageId("R1");
    m.messageType = 9;
    m.chatType = Message::kGroupChat;
    m.nickName = "ann";
    m.replyMsgId = "G0";
    m.replyUser = "bea";
    m.message = "agreed";
    manager_->saveMsg(m, "room@conference.localhost");
    EXPECT_TRUE(db().checkMsgId(std::string("R1")));
    // The thread is fetched by the replied id, and its ReplyMsgList should hold R1 with the
    // sender's nickname, the replied user and the text.
    Value thread = db().getFSMsgListByReplyMsgId(std::string("G0"));
    // ASSERT rather than EXPECT, so an empty list stops the test before index 0 is read; the dump
    // shows what came back.
    ASSERT_EQ(thread["ReplyMsgList"].size(), 1u) << thread.dump();
    const Value& reply = thread["ReplyMsgList"][0];
    EXPECT_EQ(reply["MsgId"], "R1");
    EXPECT_EQ(reply["fromUser"], "ann");
    EXPECT_EQ(reply["replyUser"], "bea");
    EXPECT_EQ(reply["content"], "agreed");
}

TEST_F(ImStoreRule, SavingAnIdTwiceKeepsTheFirstAndUpdateRewritesIt) {
    Message m;
    m.setMessageId("X1");
    m.message = "first";
    manager_->saveMsg(m, "bob@localhost");
    m.message = "second";
    // A second save with the same id is ignored, so Content stays "first".
    manager_->saveMsg(m, "bob@localhost");
    EXPECT_EQ(row("X1")["Content"], "first");
    m.messageState = 3;
    // Only updateMsg rewrites an existing row, here with content "second" and state 3.
    manager_->updateMsg(m, "bob@localhost");
    EXPECT_EQ(row("X1")["Content"], "second");
    EXPECT_EQ(row("X1")["MsgState"], 3);
    manager_->deleteMsg(m, "bob@localhost");
    // After deleteMsg the row lookup returns null.
    EXPECT_TRUE(row("X1").is_null());
}

TEST_F(ImStoreRule, ACreatedMessageIsStoredSendingAfterItsTimeRow) {
    // The log is set up before creation so the synchronous notification is captured.
    NotificationLog log({N::kNotificationMessageUpdate});
    auto m = manager_->createMessageWithMsg("hello", std::string(R"({"k":1})"), "bob@localhost", 1, 1);
    // The time is read after the call; the equality checks below depend on now() not moving across
    // it.
    const int64_t t = static_cast<int64_t>(now());
    // The generated id is 32 uppercase hex characters.
    EXPECT_TRUE(std::regex_match(m->messageId(), std::regex("[0-9A-F]{32}")));
    Value stored = row(m->messageId());
    EXPECT_EQ(stored["MsgState"], 1);
    EXPECT_EQ(stored["MsgDirection"], 0);
    EXPECT_EQ(stored["From"], "alice@localhost");
    EXPECT_EQ(stored["To"], "bob@localhost");
    EXPECT_EQ(stored["MsgDateTime"], t);
    // The time row sits one unit before the message, so it sorts first: with t = 1000 it is stored
    // at 999.
    EXPECT_EQ(row(KX_IMManager::timeRowId(t))["MsgDateTime"], t - 1);
    ASSERT_EQ(log.count(N::kNotificationMessageUpdate), 1u);  // the time row, at once on this thread
    // The single notification is for the time row, whose type is 101.
    EXPECT_EQ(log.entries()[0].message->messageType, 101);
}

TEST_F(ImStoreRule, SendingRewritesTheRowUnderItsReceiverAndMovesTheArgumentsConversation) {
    auto m = manager_->createImageDefaultMessageToUserId("look", "bob@localhost");
    // The message is retargeted to carol but sent with dave as the argument.
    m->to = "carol@localhost";
    m->messageState = 1;
    manager_->sendMessageToUserId(m, "dave@localhost");
    settle();
    // The row is rewritten under the receiver carol, while the session row goes to dave and none
    // is created for carol.
    EXPECT_EQ(row(m->messageId())["XmppId"], "carol@localhost");
    EXPECT_EQ(sessionRow("dave@localhost")["LastMessageId"], m->messageId());
    EXPECT_TRUE(sessionRow("carol@localhost").is_null());
    // The stream is down: the write fails and the message fails with it.
    EXPECT_TRUE(waitUntil([&] { return row(m->messageId())["MsgState"] == 3; }));
}

TEST_F(ImStoreRule, AVoiceBodyIsJsonWithItsOwnSpacing) {
    // The exact text shows the spacing: a space after each comma and none after the colons.
    EXPECT_EQ(KX_IMManager::voiceBody("http://f/v.amr", "v.amr", 3),
              R"({"HttpUrl":"http://f/v.amr", "FileName":"v.amr", "Seconds":3})");
    // Quotes, backslashes and a newline are escaped, so the body still parses back to the same
    // values.
    const std::string odd = KX_IMManager::voiceBody("http://f/a\"b", "c\\d\n", 12);
    const Value parsed = Value::parse(odd);
    EXPECT_EQ(parsed, (Value{{"HttpUrl", "http://f/a\"b"}, {"FileName", "c\\d\n"}, {"Seconds", 12}}));

    auto voice = manager_->sendVoiceUrl("http://f/v.amr", "v.amr", 3, "bob@localhost");
    Value stored = row(voice->messageId());
    EXPECT_EQ(stored["Content"], R"({"HttpUrl":"http://f/v.amr", "FileName":"v.amr", "Seconds":3})");
    // A voice message is stored as type 2 and stamped with the current time.
    EXPECT_EQ(stored["MsgType"], 2);
    EXPECT_EQ(stored["MsgDateTime"], static_cast<int64_t>(now()));
}

TEST_F(ImStoreRule, ASentShakeIsStoredWithoutATimeRow) {
    auto shake = manager_->sendShockToUserId("bob@localhost");
    Value stored = row(shake->messageId());
    EXPECT_EQ(stored["Content"], "您发送了一个窗口抖动。");
    EXPECT_EQ(stored["MsgType"], 10);
    EXPECT_EQ(stored["MsgDirection"], 0);
    // Unlike a created text message, a shake adds no time row at the current time.
    EXPECT_TRUE(row(KX_IMManager::timeRowId(static_cast<int64_t>(now()))).is_null());
    auto group = manager_->sendGroupShockToGroupId("room@conference.localhost");
    // A group shake is returned with type 10 but is not stored.
    EXPECT_TRUE(row(group->messageId()).is_null());
    EXPECT_EQ(group->messageType, 10);
}

TEST_F(ImStoreRule, ALiveLocationStartNeedsAShareId) {
    // An empty share id yields nullptr instead of a message.
    EXPECT_EQ(manager_->beginShareLocationToUserId("bob@localhost", ""), nullptr);
    auto start = manager_->beginShareLocationToUserId("bob@localhost", "SH7");
    ASSERT_TRUE(start);
    Value stored = row(start->messageId());
    EXPECT_EQ(stored["MsgType"], 8192);
    EXPECT_EQ(stored["Content"], "发起了位置共享,请升级最新App客户端查看。");
    // The extension carries the share id and the own jid as fromId.
    EXPECT_EQ(Value::parse(start->extendInformation), (Value{{"shareId", "SH7"}, {"fromId", "alice@localhost"}}));
}

}  // namespace
