// Incoming one-to-one messages through the event table: what is stored, what
// is announced and in which order, what is counted and what sounds, on a real
// store file.
#include "ImManagerFixture.h"

#include "im/manager/ImNotifications.h"

#include "xmpp/facade/XmppEventType.h"

#include <algorithm>

namespace {

using base::Value;
namespace N = ImNotifications;

// Only these four names are recorded, so sequence(), entries() and named() never show any other
// notification.
const std::vector<std::string> kWatched = {N::kNotificationMessageUpdate, N::kMsgNotReadCountChange,
                                           N::kNotificationSessionListUpdate, N::kBeignShareLocation};

// Opens the store as "alice" and starts the log in SetUp, so every test records from its first
// raised event.
class ImReceive : public ImManagerFixture {
protected:
    void SetUp() override {
        ImManagerFixture::SetUp();
        openStoreAs("alice");
        log_ = std::make_unique<NotificationLog>(kWatched);
    }
    void TearDown() override {
        // The log is released before the base teardown runs.
        log_.reset();
        ImManagerFixture::TearDown();
    }

    // Message rows of a conversation, time rows left out.
    Value messageRows(const std::string& jid) {
        Value out = Value::array();
        Value rows = db().getMgsListBySessionId(jid);
        // A non-array result, as for a conversation that does not exist, is iterated as an empty
        // array.
        for (const auto& r : rows.is_array() ? rows : Value::array()) {
            if (r["MsgType"] != 101) out.push_back(r);
        }
        return out;
    }
    // Announcements of messages (time rows left out).
    std::vector<std::shared_ptr<Message>> announced() {
        std::vector<std::shared_ptr<Message>> out;
        for (auto& e : log_->named(N::kNotificationMessageUpdate)) {
            // Entries that carry no message object are skipped along with time rows.
            if (e.message && e.message->messageType != 101) out.push_back(e.message);
        }
        return out;
    }
    std::vector<std::string> soundNames() {
        std::vector<std::string> names;
        // Keeps the text after the last '/'; a path without '/' makes rfind return npos, and npos
        // + 1 wraps to 0, so the whole path is kept.
        for (auto& path : app_->playedSounds()) names.push_back(path.substr(path.rfind('/') + 1));
        return names;
    }

    std::unique_ptr<NotificationLog> log_;
};

TEST_F(ImReceive, APeersTextIsStoredThenAnnouncedOnTheMainQueueInOrder) {
    // The stamp is 30 seconds in the past; the time row created for it gets stamp - 1, so it sorts
    // before the message.
    const double stamp = now() - 30;
    raise(XmppEventChatMsg, chatPayload("bob", "M1", "hello alice", stamp));
    // Waits for both, since the list update and the count change may arrive in either order.
    ASSERT_TRUE(log_->waitFor(N::kNotificationSessionListUpdate) && log_->waitFor(N::kMsgNotReadCountChange));
    settle();

    // A time row first (the first message of the conversation since start),
    // then the message; the row and the count follow in either order.
    const auto order = log_->sequence();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], N::kNotificationMessageUpdate);
    EXPECT_EQ(order[1], N::kNotificationMessageUpdate);
    EXPECT_EQ(std::set<std::string>(order.begin() + 2, order.end()),
              (std::set<std::string>{N::kMsgNotReadCountChange, N::kNotificationSessionListUpdate}));
    // Every one of the four entries must have been posted on the main queue.
    for (const auto& e : log_->entries()) EXPECT_TRUE(e.onMain) << e.name;
    const auto updates = log_->named(N::kNotificationMessageUpdate);
    // The conversation is addressed by fromId joined with the payload's domain.
    EXPECT_EQ(updates[0].object, "bob@localhost");
    EXPECT_EQ(updates[0].message->messageType, 101);
    EXPECT_EQ(updates[0].message->messageDate, static_cast<int64_t>(stamp) - 1);
    EXPECT_EQ(updates[1].message->messageId(), "M1");
    EXPECT_EQ(updates[1].userInfo["message"]["message"], "hello alice");
    EXPECT_EQ(log_->named(N::kMsgNotReadCountChange)[0].object, "bob@localhost");

    Value stored = row("M1");
    EXPECT_EQ(stored["XmppId"], "bob@localhost");
    EXPECT_EQ(stored["From"], "bob@localhost");
    EXPECT_EQ(stored["To"], "alice@localhost");
    EXPECT_EQ(stored["Content"], "hello alice");
    EXPECT_EQ(stored["MsgType"], 1);
    EXPECT_EQ(stored["MsgState"], 0);
    EXPECT_EQ(stored["MsgDirection"], 1);
    EXPECT_EQ(stored["MsgDateTime"], static_cast<int64_t>(stamp));
    // timeRowId derives the row's id from the message stamp, and that row is dated one second
    // earlier.
    EXPECT_EQ(row(KX_IMManager::timeRowId(static_cast<int64_t>(stamp)))["MsgDateTime"],
              static_cast<int64_t>(stamp) - 1);

    Value conversation = db().getChatSessionWithUserId("bob@localhost");
    ASSERT_TRUE(conversation.is_object());
    EXPECT_EQ(conversation["LastMsgId"], "M1");
    EXPECT_EQ(manager_->getNotReadMsgCountByJid("bob@localhost"), 1);
    // The badge is polled because it may change after the announcements arrive.
    EXPECT_TRUE(waitUntil([&] { return app_->applicationIconBadgeNumber() == 1; }));
    // A counted message plays "in.caf" once and vibrates once.
    EXPECT_EQ(soundNames(), std::vector<std::string>{"in.caf"});
    EXPECT_EQ(app_->vibrations(), 1);
}

// One case: events raised in order, and what must come of them.
struct DeliveryCase {
    std::string name;
    std::vector<std::pair<int32_t, Value>> events;
    // An empty optional means that no conversation is open while the events arrive.
    std::optional<std::string> openConversation;
    size_t storedRows;            // bob's message rows
    size_t announced;             // message announcements
    int64_t unread;               // bob's counted unread messages afterwards
    std::vector<std::string> sounds;
    // Defaults to 1 for incoming messages; the carbon-copy case sends direction 2 in the payload
    // and expects 0 to be stored.
    int storedDirection = 1;
};

void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.name; }

// Copies each key of changes into the payload, replacing existing keys and adding missing ones.
Value with(Value payload, const Value& changes) {
    for (const auto& [k, v] : changes.items()) payload[k] = v;
    return payload;
}

// Builds a plain text from "bob" at localhost stamped 1699999000 with type 1; changes override any
// of these keys.
Value chat(const std::string& id, const Value& changes = Value::object()) {
    Value p{{"fromId", "bob"},  {"domain", "localhost"},      {"msg", "text"},      {"stamp", 1699999000.0},
            {"direction", 1},   {"msgId", id},                {"payformType", 0},   {"msgType", 1},
            {"extendInfo", ""}, {"autoReply", "false"},       {"chatId", ""}};
    return with(p, changes);
}

// Fields follow DeliveryCase order: name, events, open conversation, stored rows, announcements,
// unread count, sounds and optionally direction. Unlike "D1", two voice messages with id "1" are
// each stored, counted and sounded.
std::vector<DeliveryCase> deliveryCases() {
    const Value voice = {{"msgType", 2}, {"msgtype", "msgVoice"}};
    return {
        {"DuplicateIdIsStoredAndAnnouncedOnce", {{212, chat("D1")}, {212, chat("D1")}}, {}, 1, 1, 1, {"in.caf"}},
        {"CarbonCopyIsMineAndNeitherCountedNorSounded", {{212, chat("C1", {{"direction", 2}})}}, {}, 1, 1, 0, {}, 0},
        {"OpenConversationIsNotCountedNorSounded", {{212, chat("O1")}}, "bob@localhost", 1, 1, 0, {}},
        {"VoiceWithIdOneIsNeverADuplicate",
         {{212, chat("1", voice)}, {212, chat("1", voice)}},
         {},
         2,
         2,
         2,
         {"in.caf", "in.caf"}},
        {"RedPacketPlaysItsOwnSound", {{212, chat("R1", {{"msgType", 512}})}}, {}, 1, 1, 1, {"hongbao.aac"}},
        {"ClaimedPacketOfAnotherUserIsDropped",
         {{212, chat("P1", {{"msgType", 1024}, {"extendInfo", R"({"From_User":"carol"})"}})}},
         {},
         0,
         0,
         0,
         {}},
        {"ClaimedPacketOfMineIsKept",
         {{212, chat("P2", {{"msgType", 1024}, {"extendInfo", R"({"From_User":"alice"})"}})}},
         {},
         1,
         1,
         1,
         {"in.caf"}},
        {"ImageIsStoredAsText", {{214, chat("I1", {{"msgType", 3}})}}, {}, 1, 1, 1, {"in.caf"}},
        {"FileIsStoredAsAFile", {{216, chat("F1", {{"msgType", 5}})}}, {}, 1, 1, 1, {"in.caf"}},
    };
}

class ImDelivery : public ImReceive, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(ImDelivery, StoresAnnouncesCountsAndSounds) {
    const DeliveryCase& c = GetParam();
    // Set before any event is raised, so the open conversation applies to all of them.
    manager_->setCurrentSessionUserId(c.openConversation);
    for (const auto& [event, payload] : c.events) {
        raise(event, payload);
        // Settling after each event means a repeated id arrives only after the first copy has been
        // stored.
        settle();
    }
    settle();
    const Value rows = messageRows("bob@localhost");
    EXPECT_EQ(rows.size(), c.storedRows);
    EXPECT_EQ(announced().size(), c.announced);
    // Only the first row's direction is checked, and only when a row was stored.
    if (c.storedRows > 0) EXPECT_EQ(rows[0]["MsgDirection"], c.storedDirection);
    // A conversation missing from the unread map reads as 0.
    EXPECT_EQ(manager_->getNotReadMsg().value("bob@localhost", int64_t{0}), c.unread);
    EXPECT_EQ(soundNames(), c.sounds);
    // When nothing is counted, no count change may be posted at all, not even one carrying 0.
    if (c.unread == 0) EXPECT_EQ(log_->count(N::kMsgNotReadCountChange), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImDelivery, ::testing::ValuesIn(deliveryCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ImReceive, StoredTypesFollowTheEvent) {
    raise(XmppEventChatImage, chat("I1", {{"msgType", 3}, {"msg", "[obj type=\"image\" value=\"x.jpg\"]"}}));
    raise(XmppEventChatFile, chat("F1", {{"msgType", 5}, {"msg", R"({"FileName":"a.pdf"})"}}));
    settle();
    // The image event stores type 1 with its content unchanged, while the file event keeps type 5.
    EXPECT_EQ(row("I1")["MsgType"], 1);
    EXPECT_EQ(row("I1")["Content"], "[obj type=\"image\" value=\"x.jpg\"]");
    EXPECT_EQ(row("F1")["MsgType"], 5);
    EXPECT_EQ(row("F1")["Content"], R"({"FileName":"a.pdf"})");
}

TEST_F(ImReceive, ALiveLocationInvitationIsAnnouncedBeforeItsMessageEveryTime) {
    // Type 8192 with extendInfo holding "shareId" and "fromId"; the same payload is raised twice
    // below.
    const Value invite = chat("S1", {{"msgType", 8192}, {"extendInfo", R"({"shareId":"SH1","fromId":"bob@localhost"})"}});
    raise(XmppEventChatMsg, invite);
    settle();
    raise(XmppEventChatMsg, invite);
    settle();
    // Only these two names are kept, so list updates and count changes do not disturb the expected
    // order.
    const auto order = log_->sequence({N::kBeignShareLocation, N::kNotificationMessageUpdate});
    // invitation, time row, message; then the invitation again, not stored again
    EXPECT_EQ(order, (std::vector<std::string>{N::kBeignShareLocation, N::kNotificationMessageUpdate,
                                               N::kNotificationMessageUpdate, N::kBeignShareLocation}));
    EXPECT_EQ(log_->named(N::kBeignShareLocation)[0].userInfo["shareId"], "SH1");
    EXPECT_EQ(messageRows("bob@localhost").size(), 1u);
    // The share is looked up both from the peer's address and from its id, and its user list holds
    // that peer only.
    EXPECT_EQ(manager_->getShareLocationIdByJid("bob@localhost"), std::optional<std::string>("SH1"));
    EXPECT_EQ(manager_->getShareLocationFromIdByShareLocationId("SH1"), std::optional<std::string>("bob@localhost"));
    EXPECT_EQ(manager_->getShareLocationUsersByShareLocationId("SH1"),
              std::optional<std::vector<std::string>>({"bob@localhost"}));

    // An invitation that does not parse records nothing but is stored.
    raise(XmppEventChatMsg, chat("S2", {{"msgType", 8192}, {"extendInfo", "{"}}));
    settle();
    // Still 2, the two from the valid invitation, so the invitation that fails to parse announced
    // nothing.
    EXPECT_EQ(log_->count(N::kBeignShareLocation), 2u);
    EXPECT_TRUE(row("S2").is_object());
}

TEST_F(ImReceive, AShakeTellsTheSendersNameShakesAndIsNeitherCountedNorSounded) {
    // Gives "bob" a display name, which the stored shake text uses in place of the id.
    db().bulkInsertUserInfos(Value::array({Value{{"U", "bob"}, {"N", "Bob B."}, {"D", ""}}}));
    struct Case {
        std::string from;
        int direction;
        std::string text;
    };
    // "carol" has no stored user info, so her raw id appears in the text; the third case is a copy
    // of my own shake (direction 2) and still names the sender.
    const Case cases[] = {
        {"bob", 1, "Bob B.给您发送了一个窗口抖动。"},
        {"carol", 1, "carol给您发送了一个窗口抖动。"},  // no stored row
        {"bob", 2, "Bob B.给您发送了一个窗口抖动。"},   // a copy of my own
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "K" + std::to_string(++n);
        // The payload's "msg" is replaced by the text built from the sender's name, and the
        // shake's fromId is set after chat() builds the payload.
        raise(XmppEventChatShock, with(chat(id, {{"msgType", 10}, {"msg", "ignored"}, {"direction", c.direction}}),
                                       {{"fromId", c.from}}));
        settle();
        EXPECT_EQ(row(id)["Content"], c.text) << id;
        EXPECT_EQ(row(id)["MsgType"], 10);
    }
    EXPECT_EQ(log_->count(N::kMsgNotReadCountChange), 0u);
    EXPECT_TRUE(app_->playedSounds().empty());
    // Three shakes started: each moves the window on the virtual clock.
    EXPECT_EQ(app_->rootViewMoves().size(), 3u);
}

TEST_F(ImReceive, SystemNoticesGoToTheirOwnConversation) {
    raise(XmppEventSystemMsg, Value{{"msg", "maintenance tonight"}, {"stamp", now()}, {"msgId", "SYS1"}});
    settle();
    Value stored = row("SYS1");
    // System notices are stored under "SystemMessage" as incoming messages, in a conversation of
    // ChatType 3.
    EXPECT_EQ(stored["XmppId"], "SystemMessage");
    EXPECT_EQ(stored["From"], "SystemMessage");
    EXPECT_EQ(stored["MsgDirection"], 1);
    EXPECT_EQ(db().getChatSessionWithUserId("SystemMessage")["ChatType"], 3);
    EXPECT_EQ(manager_->getNotReadMsgCountByJid("SystemMessage"), 1);

    manager_->setCurrentSessionUserId(std::string("SystemMessage"));
    raise(XmppEventSystemMsg, Value{{"msg", "again"}, {"stamp", now()}, {"msgId", "SYS2"}});
    settle();
    EXPECT_EQ(manager_->getNotReadMsgCountByJid("SystemMessage"), 1);  // not recounted while open
    // Only the first notice sounds; the second arrives while its conversation is open and plays
    // nothing.
    EXPECT_EQ(soundNames().size(), 1u);
}

TEST_F(ImReceive, ACustomerNoteIsStoredAndAnsweredWithAGreetingOneSecondLater) {
    manager_->setWebName("Agent Z");
    // The note carries its own stamp of 0, and its dates are only compared with each other below.
    raise(XmppEventPirunNote, Value{{"fromId", "cust@localhost"}, {"infoStr", R"({"product":"P-1"})"}, {"stamp", 0}});
    // The greeting is posted after the note, so the test polls until both are announced.
    ASSERT_TRUE(waitUntil([&] { return announced().size() >= 2; }));
    settle();
    const auto messages = announced();
    ASSERT_EQ(messages.size(), 2u);
    const auto& note = messages[0];
    const auto& greeting = messages[1];
    // The note is stored as type -11, with infoStr kept as its text unchanged.
    EXPECT_EQ(note->messageType, -11);
    EXPECT_EQ(note->message, R"({"product":"P-1"})");
    // The greeting embeds the web name set by setWebName above.
    EXPECT_EQ(greeting->message, "您好，我是在线客服【Agent Z】，很高兴为您服务。");
    // The greeting is dated one second after the note.
    EXPECT_EQ(greeting->messageDate, note->messageDate + 1);
    EXPECT_EQ(row(note->messageId())["MsgDirection"], 1);
    Value sent = row(greeting->messageId());
    // The greeting is stored as an outgoing message (direction 0) in the customer's conversation.
    EXPECT_EQ(sent["MsgDirection"], 0);
    EXPECT_EQ(sent["XmppId"], "cust@localhost");
}

TEST_F(ImReceive, AChatsEndAndAnAbsentPayloadChangeNothing) {
    raise(XmppEventPirunEnd, Value{{"fromId", "cust@localhost"}, {"stamp", now()}});
    // A null payload is raised and must change nothing.
    raise(XmppEventChatMsg, Value());
    settle();
    EXPECT_TRUE(log_->entries().empty());
    EXPECT_EQ(db().getNotReaderMsgCountByDidReadState(16, 1), 0);
}

}  // namespace
