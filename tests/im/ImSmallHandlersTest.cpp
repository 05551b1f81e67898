// The small event handlers on a real store: read marks of every type, the
// peer's revoke, typing, send receipts, hand-overs and the connect time.
#include "ImManagerFixture.h"

#include "im/manager/ImNotifications.h"

#include "xmpp/engine/XmppStack.h"
#include "xmpp/facade/XmppEventType.h"

namespace {

using base::Value;
namespace N = ImNotifications;

// Stores ten rows across three one-to-one conversations, a group and a fourth peer. Each handler
// test can then check that only the rows it addresses change.
class ImHandlers : public ImManagerFixture {
protected:
    void SetUp() override {
        ImManagerFixture::SetUp();
        openStoreAs("alice");
        log_ = std::make_unique<NotificationLog>(std::vector<std::string>{
            N::kMsgNotReadCountChange, N::kNotificationSessionListUpdate, N::kRevokeMsg, N::kTyping,
            N::kTransToUser, N::kTransToBusiness, N::kNotificationMessageUpdate});
        // bob: two received around a read mark, one sent; carol: one of each;
        // a group: two received and one sent; dave: one of each.
        put("B1", "bob@localhost", "bob@localhost", 1, 1500000000);
        put("B2", "bob@localhost", "bob@localhost", 1, 1500000001);
        put("A1", "bob@localhost", "alice@localhost", 0, 1500000000);
        put("C1", "carol@localhost", "carol@localhost", 1, 1500000000);
        put("A2", "carol@localhost", "alice@localhost", 0, 1500000000);
        put("G1", "room@conference.localhost", "ann", 1, 1500000000);
        put("G2", "room@conference.localhost", "ann", 1, 1500000010);
        put("G3", "room@conference.localhost", "alice", 0, 1500000000);
        put("D1", "dave@localhost", "dave@localhost", 1, 1500000000);
        put("D2", "dave@localhost", "alice@localhost", 0, 1500000000);
    }
    void TearDown() override {
        log_.reset();
        ImManagerFixture::TearDown();
    }
    // Direction 1 stores a received row and 0 a sent one. The value passed before direction
    // differs with it, so the two kinds start from different states; the receipt test reads B1, a
    // received row, as 0.
    void put(const std::string& id, const std::string& session, const std::string& from, int direction,
             int64_t date) {
        db().insertMessageWihtMsgId(id, session, from, "x", "text of " + id, 0, 1, direction == 1 ? 0 : 1,
                                    direction, date, 0);
    }
    // Reads MsgState of one stored row; the id must be one the fixture put.
    int state(const std::string& id) { return row(id)["MsgState"].get<int>(); }
    std::map<std::string, int> states() {
        std::map<std::string, int> out;
        // Snapshots all ten rows, so a test can compare every row before and after.
        for (const char* id : {"B1", "B2", "A1", "C1", "A2", "G1", "G2", "G3", "D1", "D2"}) out[id] = state(id);
        return out;
    }
    // Runs until the read mark's recount or bulk change is announced.
    void readMark(const Value& payload) {
        // The count is taken before raising, so the wait ends on this mark's own recount. After 3
        // seconds it moves on anyway, and settle lets the remaining work finish.
        const size_t before = log_->count(N::kMsgNotReadCountChange);
        raise(XmppEventReadState, payload);
        waitUntil([&] { return log_->count(N::kMsgNotReadCountChange) > before; }, 3);
        settle();
    }

    std::unique_ptr<NotificationLog> log_;
};

// One read-mark case: its payload, the rows that must end at state 16, and the jid expected on the
// last count change.
struct ReadMarkCase {
    std::string name;
    Value payload;
    std::set<std::string> read;  // rows that end in state 16
    Value countedJid;            // object of the count change; null for the bulk form
};

// Lets gtest print a case by its name.
void PrintTo(const ReadMarkCase& c, std::ostream* os) { *os << c.name; }

// Builds a read-state payload from the read type, target jid, JSON body and sender.
Value mark(const std::string& type, const std::string& jid, const std::string& body, const std::string& from) {
    return Value{{"readType", type}, {"jid", jid}, {"infoStr", body}, {"fromId", from}};
}

std::vector<ReadMarkCase> readMarkCases() {
    // Type 0 compares in milliseconds. 1500000000999 covers rows dated 1500000000 but not B2
    // (…001) or G2 (…010), and only received rows are marked.
    return {
        {"AllReceivedUpToAMoment", mark("0", "", R"({"T":1500000000999})", "alice@localhost"),
         {"B1", "C1", "G1", "D1"}, Value()},
        {"MyOtherDeviceReadEveryListedMessage",
         mark("1", "bob@localhost", R"([{"id":"B1"},{"id":"C1"}])", "alice@localhost"), {"B1", "C1"},
         "bob@localhost"},
        {"MyOtherDeviceNamingNoConversation", mark("1", "", R"([{"id":"C1"},{"id":"B2"}])", "alice@localhost"),
         {"C1", "B2"}, "bob@localhost"},
        {"APeerReadMyMessagesOfItsOwnConversationOnly",
         mark("1", "alice@localhost", R"([{"id":"A1"},{"id":"A2"},{"id":"C1"}])", "bob@localhost"), {"A1"},
         "bob@localhost"},
        {"AGroupUpToAMomentAtTheServicesConference",
         mark("2", "room@conference.localhost", R"([{"id":"room","t":1500000000000}])", "alice@localhost"), {"G1"},
         "room@conference.localhost"},
        {"AUserUpToAMomentBothDirections",
         mark("3", "dave@localhost", R"([{"u":"dave","t":1500000000000}])", "alice@localhost"), {"D1", "D2"},
         "dave@localhost"},
    };
}

class ImReadMarks : public ImHandlers, public ::testing::WithParamInterface<ReadMarkCase> {};

TEST_P(ImReadMarks, MarkOnlyWhatTheyAddress) {
    const ReadMarkCase& c = GetParam();
    auto before = states();
    readMark(c.payload);
    auto after = states();
    // Each row either ends at 16 because the case names it, or keeps the state it had before the
    // mark.
    for (const auto& [id, s] : after) {
        if (c.read.count(id)) {
            EXPECT_EQ(s, 16) << id;
        } else {
            EXPECT_EQ(s, before[id]) << id;
        }
    }
    auto counts = log_->named(N::kMsgNotReadCountChange);
    ASSERT_FALSE(counts.empty());
    // The last count change names the conversation, or carries null for the bulk form. The bulk
    // form must also be followed by a session-list update.
    EXPECT_EQ(counts.back().object, c.countedJid);
    if (c.countedJid.is_null()) {
        EXPECT_EQ(log_->sequence({N::kMsgNotReadCountChange, N::kNotificationSessionListUpdate}),
                  (std::vector<std::string>{N::kMsgNotReadCountChange, N::kNotificationSessionListUpdate}));
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ImReadMarks, ::testing::ValuesIn(readMarkCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ImHandlers, ReadMarksThatCannotBeReadMarkNothing) {
    const auto before = states();
    // Covers an unknown read type, a body that is not JSON, and a group entry without an id.
    for (const Value& payload : {mark("7", "bob@localhost", R"([{"id":"B1"}])", "alice@localhost"),
                                 mark("1", "bob@localhost", "not json", "alice@localhost"),
                                 mark("2", "room@conference.localhost", R"([{"t":5}])", "alice@localhost")}) {
        raise(XmppEventReadState, payload);
    }
    // Waits up to 3 seconds for at least two count changes without requiring them; the rows must
    // still match the snapshot afterwards.
    waitUntil([&] { return log_->count(N::kMsgNotReadCountChange) >= 2; }, 3);
    settle();
    EXPECT_EQ(states(), before);
}

// changes says whether the row is rewritten; announced says whether a revoke notification is
// posted.
struct RevokeCase {
    std::string name;
    std::string from;
    std::string msgId;
    std::string text;
    bool changes;
    bool announced;
    std::string nick = {};  // the revoker's room nick, when a room relays it
};

void PrintTo(const RevokeCase& c, std::ostream* os) { *os << c.name; }

class ImRevokes : public ImHandlers, public ::testing::WithParamInterface<RevokeCase> {};

TEST_P(ImRevokes, ChangeAMessageOnlyForItsSender) {
    const RevokeCase& c = GetParam();
    const Value before = row(c.msgId);
    Value payload{{"fromId", c.from}, {"messageId", c.msgId}, {"message", c.text}};
    // nickName is set only in the room cases, naming the member the room relays as the revoker.
    if (!c.nick.empty()) payload["nickName"] = c.nick;
    raise(XmppEventRevoke, payload);
    if (c.announced) {
        ASSERT_TRUE(log_->waitFor(N::kRevokeMsg));
    } else {
        // Nothing is expected to arrive, so a 0.3-second pause gives any wrong change time to
        // show.
        waitUntil([] { return false; }, 0.3);
    }
    settle();
    // An empty revoke text is replaced by the fixed standard text, both in the row and in the
    // notification.
    const std::string content = c.text.empty() ? "该消息被撤回" : c.text;
    const Value after = row(c.msgId);
    if (c.changes) {
        // A revoked row becomes type -1 with the new content, but keeps its date and direction.
        EXPECT_EQ(after["MsgType"], -1);
        EXPECT_EQ(after["Content"], content);
        EXPECT_EQ(after["MsgDateTime"], before["MsgDateTime"]);
        EXPECT_EQ(after["MsgDirection"], before["MsgDirection"]);
    } else {
        EXPECT_EQ(after, before);
    }
    // A revoked message may be its conversation row's last one: the list reads it again.
    EXPECT_EQ(log_->count(N::kNotificationSessionListUpdate), c.changes ? 1u : 0u);
    ASSERT_EQ(log_->count(N::kRevokeMsg), c.announced ? 1u : 0u);
    if (c.announced) {
        auto note = log_->named(N::kRevokeMsg)[0];
        EXPECT_EQ(note.object, c.from);
        EXPECT_EQ(note.userInfo, (Value{{"MsgId", c.msgId}, {"Content", content}}));
        // The revoke notification must be delivered on the main queue.
        EXPECT_TRUE(note.onMain);
    }
}

// In a one-to-one conversation, a message may be revoked only by the peer that sent it, or by this
// user's own jid for messages this user sent. In a group, the relayed nick must match the author.
// An unknown id is still announced.
INSTANTIATE_TEST_SUITE_P(
    Senders, ImRevokes,
    ::testing::Values(RevokeCase{"TheSenderRevokesItsMessage", "bob@localhost", "B1", "bob took it back", true, true},
                      RevokeCase{"AnEmptyTextGetsTheStandardOne", "bob@localhost", "B2", "", true, true},
                      RevokeCase{"AnotherPeerCannot", "carol@localhost", "B1", "forged", false, false},
                      RevokeCase{"APeerCannotRevokeMine", "bob@localhost", "A1", "forged", false, false},
                      RevokeCase{"MyOtherDeviceRevokesMine", "alice@localhost", "A1", "", true, true},
                      RevokeCase{"AMemberRevokesItsGroupMessage", "room@conference.localhost", "G1", "", true, true,
                                 "ann"},
                      RevokeCase{"AnotherMemberCannot", "room@conference.localhost", "G1", "forged", false, false,
                                 "bob"},
                      RevokeCase{"TheRoomAddressAloneCannot", "room@conference.localhost", "G1", "forged", false,
                                 false},
                      RevokeCase{"MyNickRevokesMine", "room@conference.localhost", "G3", "", true, true, "alice"},
                      RevokeCase{"MyNickCannotRevokeAMembers", "room@conference.localhost", "G2", "forged", false,
                                 false, "alice"},
                      RevokeCase{"APeerCannotRevokeAGroupMessage", "ann@localhost", "G1", "forged", false, false},
                      RevokeCase{"AnUnknownIdIsStillAnnounced", "bob@localhost", "NOPE", "x", false, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(ImHandlers, ARevokeBeforeItsMessageIsKeptUntilTheMessageComes) {
    // The revoke of a message not stored yet, then the message.
    raise(XmppEventRevoke, Value{{"fromId", "bob@localhost"}, {"messageId", "N1"}, {"message", "bob took it back"}});
    ASSERT_TRUE(log_->waitFor(N::kRevokeMsg));
    settle();
    // The revoke arrived before its message, so it is kept pending instead of being dropped.
    EXPECT_EQ(manager_->pendingRevokeCount(), 1u);
    // Storing the message applies the kept revoke. The row is stored as type -1 with the revoke
    // text, screens receive a single update showing it revoked, and the pending count drops to
    // zero.
    raise(XmppEventChatMsg, chatPayload("bob", "N1", "oops", 1500000100));
    ASSERT_TRUE(log_->waitFor(N::kNotificationMessageUpdate));
    settle();
    const Value stored = row("N1");
    EXPECT_EQ(stored["MsgType"], -1);
    EXPECT_EQ(stored["Content"], "bob took it back");
    EXPECT_EQ(manager_->pendingRevokeCount(), 0u);
    // What the screens are told is the revoked message, once.
    std::vector<Value> told;
    for (const auto& note : log_->named(N::kNotificationMessageUpdate)) {
        if (note.userInfo["message"]["messageId"] == "N1") told.push_back(note.userInfo["message"]);
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0]["messageType"], -1);
    EXPECT_EQ(log_->count(N::kRevokeMsg), 1u);

    // A kept revoke follows the same rule: another peer's is dropped.
    raise(XmppEventRevoke, Value{{"fromId", "carol@localhost"}, {"messageId", "N2"}, {"message", "forged"}});
    settle();
    raise(XmppEventChatMsg, chatPayload("bob", "N2", "mine to keep", 1500000200));
    settle();
    EXPECT_EQ(row("N2")["MsgType"], 1);
    EXPECT_EQ(row("N2")["Content"], "mine to keep");
    EXPECT_EQ(manager_->pendingRevokeCount(), 0u);
}

TEST_F(ImHandlers, AMessageAndItsRevokeBackToBackEndRevoked) {
    // As a sender's message and revoke arrive at login: one after the other,
    // the revoke runs after the message is stored.
    for (int i = 0; i < 50; ++i) {
        const std::string id = "BB" + std::to_string(i);
        raise(XmppEventChatMsg, chatPayload("bob", id, "text " + std::to_string(i), 1500000300 + i));
        raise(XmppEventRevoke, Value{{"fromId", "bob@localhost"}, {"messageId", id}, {"message", ""}});
    }
    waitUntil([&] { return log_->count(N::kRevokeMsg) == 50; }, 10);
    settle();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(row("BB" + std::to_string(i))["MsgType"], -1) << i;
    EXPECT_EQ(manager_->pendingRevokeCount(), 0u);
}

TEST_F(ImHandlers, TypingIsAnnounced) {
    raise(XmppEventTyping, Value{{"fromId", "bob@localhost"}});
    ASSERT_TRUE(log_->waitFor(N::kTyping));
    EXPECT_EQ(log_->named(N::kTyping)[0].object, "bob@localhost");
    EXPECT_TRUE(log_->named(N::kTyping)[0].onMain);
}

TEST_F(ImHandlers, SendReceiptsSetSentOrFailedByTheirId) {
    auto& center = base::NotificationCenter::defaultCenter();
    // These receipts are handled synchronously, since the states are checked immediately. An empty
    // or unknown id changes nothing, and a received row is not marked sent.
    center.post(N::kXmppStreamDidSendMessage, Value{{"messageId", "A1"}});
    center.post(N::kXmppStreamSendMessageFailed, Value{{"messageId", "A2"}, {"error", "gone"}});
    center.post(N::kXmppStreamDidSendMessage, Value{{"messageId", ""}});
    center.post(N::kXmppStreamDidSendMessage, Value{{"messageId", "UNKNOWN"}});
    center.post(N::kXmppStreamDidSendMessage, Value{{"messageId", "B1"}});  // received: not mine to be sent
    EXPECT_EQ(state("B1"), 0);
    EXPECT_EQ(state("A1"), 2);
    EXPECT_EQ(state("A2"), 3);
    // Resets A1 so that the following failure can be seen moving it from 1 to 3.
    db().updateMsgState(1, std::string("A1"));
    center.post(N::kXmppStreamSendMessageFailed, Value{{"messageId", "A1"}});
    EXPECT_EQ(state("A1"), 3);
}

TEST_F(ImHandlers, HandOversNameTheAgentOrPassTheBusinessOn) {
    db().bulkInsertUserInfos(Value::array({Value{{"U", "agent1"}, {"N", "Agent One"}, {"D", ""}}}));
    // agent2 has no stored user info until this hook inserts it. Its name can therefore only come
    // from reading the user info after the hook runs.
    manager_->hooks().updateUserHeaderImageWithXmppId = [this](const std::string& jid) {
        if (jid == "agent2@localhost") {
            db().bulkInsertUserInfos(Value::array({Value{{"U", "agent2"}, {"N", "Agent Two"}, {"D", ""}}}));
        }
    };
    auto transfer = [](int type, const std::string& json) {
        return Value{{"From", "cust@localhost"}, {"MsgType", type}, {"Json", json}};
    };
    raise(XmppEventTransferChat, transfer(1001, R"({"TransId":"agent1","Domain":"localhost"})"));
    ASSERT_TRUE(log_->waitFor(N::kTransToUser, 1));
    raise(XmppEventTransferChat, transfer(1001, R"({"TransId":"agent2","Domain":"localhost"})"));
    ASSERT_TRUE(log_->waitFor(N::kTransToUser, 2));
    raise(XmppEventTransferChat, transfer(1002, R"({"f":"agent1","u":"cust@localhost"})"));
    ASSERT_TRUE(log_->waitFor(N::kTransToBusiness, 1));
    // An unknown agent and a body that is not JSON must post nothing, which the 0.3-second pause
    // gives time to show.
    raise(XmppEventTransferChat, transfer(1001, R"({"TransId":"nobody","Domain":"localhost"})"));
    raise(XmppEventTransferChat, transfer(1002, "not json"));
    waitUntil([] { return false; }, 0.3);
    settle();
    auto users = log_->named(N::kTransToUser);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].object, "cust@localhost");
    EXPECT_EQ(users[0].userInfo, (Value{{"TransJid", "agent1@localhost"}, {"TransName", "Agent One"}}));
    EXPECT_EQ(users[1].userInfo, (Value{{"TransJid", "agent2@localhost"}, {"TransName", "Agent Two"}}));
    ASSERT_EQ(log_->count(N::kTransToBusiness), 1u);
    EXPECT_EQ(log_->named(N::kTransToBusiness)[0].userInfo, (Value{{"f", "agent1"}, {"u", "cust@localhost"}}));
}

TEST_F(ImHandlers, ACompletedHandOverIsToldOnceAndCounted) {
    // The same MsgId arrives twice but yields one row of type 15 dated now, one update
    // notification, and an unread count of 1.
    manager_->receiveTransferChat(Value{{"From", "cust@localhost"}, {"MsgId", "T1"}});
    manager_->receiveTransferChat(Value{{"From", "cust@localhost"}, {"MsgId", "T1"}});
    settle();
    Value stored = row("T1");
    EXPECT_EQ(stored["MsgType"], 15);
    EXPECT_EQ(stored["Content"], "该会话已转移成功。");
    EXPECT_EQ(stored["MsgDateTime"], static_cast<int64_t>(now()));
    size_t notices = 0;
    for (auto& e : log_->named(N::kNotificationMessageUpdate)) notices += e.message->messageType == 15;
    EXPECT_EQ(notices, 1u);
    EXPECT_EQ(manager_->getNotReadMsg().value("cust@localhost", int64_t{0}), 1);
}

TEST_F(ImHandlers, TheConnectTimeIsAUsageEventInWholeSeconds) {
    // 2.7 seconds is logged as 2: whole seconds, truncated.
    base::NotificationCenter::defaultCenter().post(XmppStack::kConnectedTimesNotification, 2.7);
    const Value events = manager_->logEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["eid"], 10010);
    const Value data = Value::parse(events[0]["edata"].get<std::string>());
    EXPECT_EQ(data["d"], "ScoketConnect");
    EXPECT_EQ(data["o"], 2);
}

}  // namespace
