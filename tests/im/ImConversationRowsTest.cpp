// Conversation rows, sticky conversations, mention markers and time rows.
#include "ImManagerFixture.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImSettingsKeys.h"

#include "store/ZarvoUserCacheManager.h"

#include "base/MainQueue.h"

#include <future>

namespace {

using base::Value;
namespace N = ImNotifications;

// Each test runs as "alice" in a freshly opened store, and the log records only the four
// notification names these tests count: message updates, session-list updates, @all changes and
// @me changes.
class ImRows : public ImManagerFixture {
protected:
    void SetUp() override {
        ImManagerFixture::SetUp();
        openStoreAs("alice");
        log_ = std::make_unique<NotificationLog>(std::vector<std::string>{
            N::kNotificationMessageUpdate, N::kNotificationSessionListUpdate, N::kAtALLChange, N::kAtMeChange});
    }
    void TearDown() override {
        log_.reset();
        ImManagerFixture::TearDown();
    }
    // The time rows stored for a conversation, by date.
    std::vector<int64_t> timeRows(const std::string& jid) {
        std::vector<int64_t> dates;
        // A lookup that returns no array (a conversation with no rows) is treated as an empty
        // array, so the loop needs no separate check. Only rows of MsgType 101 (the time rows) are
        // kept, each given by its date.
        Value rows = db().getMgsListBySessionId(jid);
        for (const auto& r : rows.is_array() ? rows : Value::array()) {
            if (r["MsgType"] == 101) dates.push_back(r["MsgDateTime"].get<int64_t>());
        }
        return dates;
    }
    std::unique_ptr<NotificationLog> log_;
};

TEST_F(ImRows, ATimeRowHeadsAMessageAfterTwoMinutesOrMore) {
    struct Case {
        int64_t gap;
        bool row;
    };
    int64_t t = 1700000000;
    // Both sides of the boundary are checked: a 119 s gap adds no second row and a 120 s gap adds
    // one.
    for (const Case c : {Case{119, false}, Case{120, true}}) {
        t += 1000;  // time rows of two conversations in one second share an id
        const std::string jid = "gap" + std::to_string(c.gap) + "@localhost";
        manager_->checkMsgaTimeWithJid(jid, t, false);
        manager_->checkMsgaTimeWithJid(jid, t + c.gap, false);
        // A time row is dated one second before the message it heads. For example, t = 1700001000
        // gives a row dated 1700000999, and with gap 120 the second row is dated 1700001119.
        std::vector<int64_t> expected{t - 1};
        if (c.row) expected.push_back(t + c.gap - 1);
        EXPECT_EQ(timeRows(jid), expected) << c.gap;
    }
    // A message inside the gap does not move the stamp.
    t += 1000;
    manager_->checkMsgaTimeWithJid("run@localhost", t, false);
    manager_->checkMsgaTimeWithJid("run@localhost", t + 100, false);
    manager_->checkMsgaTimeWithJid("run@localhost", t + 200, false);
    // The stamp stays at t, so t+100 adds nothing. t+200 is 200 s past t and gets a row dated
    // t+199. If t+100 had moved the stamp, t+200 would be only 100 s after it and would get no
    // row.
    EXPECT_EQ(timeRows("run@localhost"), (std::vector<int64_t>{t - 1, t + 199}));

    // The time row's id is looked up from the message stamp t, so its stored direction and state
    // can be read back.
    Value first = row(KX_IMManager::timeRowId(t));
    // The id embeds the stamp as a UTC date and time after a fixed prefix, so two stamps in the
    // same second yield the same id.
    EXPECT_EQ(KX_IMManager::timeRowId(1700000000), "Time Zoriz 2023-11-14 22:13:20 +0000");
    EXPECT_EQ(first["MsgDirection"], 0);
    EXPECT_EQ(first["MsgState"], 0);
    // Every message update in this test comes from a time row, so each one must arrive on the main
    // thread with message type 101.
    for (const auto& e : log_->named(N::kNotificationMessageUpdate)) {
        EXPECT_TRUE(e.onMain);
        EXPECT_EQ(e.message->messageType, 101);
    }
}

// Both calls use the same second, so the second time row's id equals the first one's and no row is
// stored for b.
TEST_F(ImRows, TwoConversationsStampedInOneSecondShareOneRowButBothAreTold) {
    manager_->checkMsgaTimeWithJid("a@localhost", 1700000000, false);
    manager_->checkMsgaTimeWithJid("b@localhost", 1700000000, false);
    EXPECT_EQ(timeRows("a@localhost").size(), 1u);
    EXPECT_TRUE(timeRows("b@localhost").empty());
    // Only one row was written, but both conversations were announced.
    EXPECT_EQ(log_->count(N::kNotificationMessageUpdate), 2u);
    manager_->checkMsgaTimeWithJid("b@localhost", 1700000100, false);
    EXPECT_TRUE(timeRows("b@localhost").empty());  // its stamp moved all the same
}

TEST_F(ImRows, PinsAreKeptPushedAndAnnounced) {
    std::vector<Value> pushed;
    // The hook stands in for the push to the service and records each key-value array it is given.
    // Returning true reports the push as taken.
    manager_->hooks().setConfigForKeyValues = [&](const Value& keyValues) {
        pushed.push_back(keyValues);
        return true;
    };
    manager_->setStickWithJid("bob@localhost", 1);
    manager_->setStickWithJid("bob@localhost", 1);
    EXPECT_TRUE(manager_->isStickWithJid("bob@localhost"));
    EXPECT_EQ(ZarvoUserCacheManager::shareInstance().userObjectForKey(ImSettingsKeys::kStickJidDic),
              (Value{{"bob@localhost", true}}));
    // Pinning the same jid twice pushes twice, but the stored set still holds one entry.
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed[1], Value::parse(R"([{"key":"kStickJidDic","value":"{\"bob@localhost\":true}"}])"));
    // Removing the pin pushes the emptied set as the string "{}". Together with the two pins this
    // makes three session-list updates, posted synchronously on the test thread.
    manager_->removeStickWithJid("bob@localhost", 1);
    EXPECT_FALSE(manager_->isStickWithJid("bob@localhost"));
    EXPECT_EQ(pushed.back(), Value::parse(R"([{"key":"kStickJidDic","value":"{}"}])"));
    // Announced at once, on the caller's thread.
    EXPECT_EQ(log_->count(N::kNotificationSessionListUpdate), 3u);
}

TEST_F(ImRows, MentionMarkers) {
    const std::string g = "room@conference.localhost";
    manager_->addAtALLByJid(g, "M1", "@all hello", "");  // no nickname: no marker
    EXPECT_TRUE(manager_->getAtAllInfoByJid(g).is_null());
    EXPECT_EQ(log_->count(N::kAtALLChange), 0u);
    // A later @all message replaces the stored marker. Only the newest message id, nickname and
    // content remain, as checked on the next line.
    manager_->addAtALLByJid(g, "M1", "@all hello", "ann");
    manager_->addAtALLByJid(g, "M2", "@all again", "bea");
    EXPECT_EQ(manager_->getAtAllInfoByJid(g), (Value{{"MsgId", "M2"}, {"NickName", "bea"}, {"Content", "@all again"}}));
    EXPECT_EQ(log_->count(N::kAtALLChange), 2u);
    manager_->removeAtAllByJid(g);
    EXPECT_TRUE(manager_->getAtAllInfoByJid(g).is_null());
    settle();
    // Three @all changes (two adds and one removal) precede a single session-list update for group
    // g. That update only shows up after settle().
    EXPECT_EQ(log_->sequence({N::kAtALLChange, N::kNotificationSessionListUpdate}),
              (std::vector<std::string>{N::kAtALLChange, N::kAtALLChange, N::kAtALLChange,
                                        N::kNotificationSessionListUpdate}));
    EXPECT_EQ(log_->named(N::kNotificationSessionListUpdate).back().object, g);

    // @me markers accumulate: each call appends the nickname, and duplicates are kept.
    manager_->addAtMeByJid(g, "ann");
    manager_->addAtMeByJid(g, "ann");
    EXPECT_EQ(manager_->getHasAtMeByJid(g), Value::array({"ann", "ann"}));
    EXPECT_EQ(log_->count(N::kAtMeChange), 0u);  // posted later, on the main queue
    settle();
    EXPECT_EQ(log_->count(N::kAtMeChange), 2u);
    manager_->removeAtMeByJid(g);
    EXPECT_TRUE(manager_->getHasAtMeByJid(g).is_null());
}

TEST_F(ImRows, OpeningAConversationWritesARowOnlyWhenItHasNone) {
    manager_->addSessionByType(1, "bob@localhost", std::string("M9"), 1600000000);
    settle();
    // Bob already has a row from addSessionByType, so opening his conversation keeps M9 and its
    // time. The room has no row, so it gets one stamped now() with a null last message.
    manager_->openChatSessionByUserId("bob@localhost", "Bob");
    manager_->openGroupSessionByGroupId("room@conference.localhost", "Room");
    settle();
    EXPECT_EQ(sessionRow("bob@localhost")["LastMessageId"], "M9");
    EXPECT_EQ(sessionRow("bob@localhost")["LastUpdateTime"], 1600000000);
    EXPECT_EQ(sessionRow("room@conference.localhost"),
              (Value{{"XmppId", "room@conference.localhost"}, {"UserId", "room"}, {"LastMessageId", nullptr},
                     {"LastUpdateTime", static_cast<int64_t>(now())}, {"ChatType", 2}}));
}

TEST_F(ImRows, ASingleChatRowFetchesTheCardOfAUserWithoutAHeadImageFirst) {
    // Bob already has a card, although its head-image field is empty. Carol has no card at all.
    db().bulkUpdateUserCardsV2(
        Value::array({Value{{"U", "bob"}, {"X", "bob@localhost"}, {"N", "Bob"}, {"I", ""}, {"V", 1}}}));
    std::vector<std::string> fetched;
    // The hook checks that no conversation row exists yet while the card is fetched, which shows
    // that the fetch runs before the row is written.
    manager_->hooks().getPirunUserInfoForUser = [&](const std::string& user) {
        fetched.push_back(user);
        EXPECT_TRUE(db().getChatSessionWithUserId(user + "@localhost").is_null());  // before the row
        return Value();
    };
    manager_->addSessionByType(1, "bob@localhost", std::string("M1"), 1600000000);
    manager_->addSessionByType(1, "carol@localhost", std::string("M2"), 1600000001);
    manager_->addSessionByType(2, "room@conference.localhost", std::string("M3"), 1600000002);
    settle();
    // Only carol's card is fetched. Bob has a card and the group row never asks for one.
    EXPECT_EQ(fetched, std::vector<std::string>{"carol"});
    EXPECT_EQ(sessionRow("carol@localhost"),
              (Value{{"XmppId", "carol@localhost"}, {"UserId", "carol"}, {"LastMessageId", "M2"},
                     {"LastUpdateTime", 1600000001}, {"ChatType", 1}}));
    // Each of the three addSessionByType calls produces one session-list update.
    EXPECT_EQ(log_->count(N::kNotificationSessionListUpdate), 3u);
    // The row takes the time it is given, also an older one.
    manager_->addSessionByType(2, "room@conference.localhost", std::string("M3"), 1500000000);
    settle();
    EXPECT_EQ(sessionRow("room@conference.localhost")["LastUpdateTime"], 1500000000);
}

TEST_F(ImRows, ARowAskedForWhileAMessageOfItsConversationIsOnItsWayWaitsForIt) {
    // Hold the receiving queue so that a message stays on its way.
    auto hold = [this] {
        auto gate = std::make_shared<std::promise<void>>();
        auto opened = gate->get_future().share();
        // The shared future is captured by value, so the queued task keeps it alive after hold()
        // returns.
        manager_->queueNamed(KX_IMManager::kReceiveMsgQueue)->async([opened] { opened.wait(); });
        return gate;
    };
    auto payload = [](const std::string& id) {
        return Value{{"fromId", "bob"},  {"domain", "localhost"}, {"msg", "m"},         {"stamp", 1600000100.0},
                     {"direction", 1},   {"msgId", id},           {"payformType", 0},   {"msgType", 1},
                     {"extendInfo", ""}, {"autoReply", "false"},  {"chatId", ""}};
    };
    raise(212, payload("N1"));
    settle();
    ASSERT_EQ(sessionRow("bob@localhost")["LastMessageId"], "N1");

    // A newer message supersedes the row asked for meanwhile.
    auto gate = hold();
    raise(212, payload("N2"));
    // Draining the main queue hands the raised message to the receive queue, where it waits behind
    // the blocked task, before the row is requested.
    base::MainQueue::shared()->drain();
    manager_->addSessionByType(1, "bob@localhost", std::string("X1"), 1600000050);
    // An empty sync on the card queue returns only after the row request queued there ahead of it
    // has been handled.
    manager_->queueNamed(KX_IMManager::kUpdateChatCardQueue)->sync([] {});
    EXPECT_EQ(sessionRow("bob@localhost")["LastMessageId"], "N1");  // held
    gate->set_value();
    settle();
    // N2 arrived while X1's row was held, so N2 replaces it as the last message and X1 is never
    // written.
    EXPECT_EQ(sessionRow("bob@localhost")["LastMessageId"], "N2");

    // A message dropped on the way (a duplicate) hands the held row back.
    gate = hold();
    raise(212, payload("N2"));
    base::MainQueue::shared()->drain();
    manager_->addSessionByType(1, "bob@localhost", std::string("X2"), 1600000060);
    manager_->queueNamed(KX_IMManager::kUpdateChatCardQueue)->sync([] {});
    EXPECT_EQ(sessionRow("bob@localhost")["LastMessageId"], "N2");
    gate->set_value();
    settle();
    // With the duplicate dropped, the held row is written as requested, including its own time of
    // 1600000060.
    EXPECT_EQ(sessionRow("bob@localhost")["LastMessageId"], "X2");
    EXPECT_EQ(sessionRow("bob@localhost")["LastUpdateTime"], 1600000060);
}

}  // namespace
