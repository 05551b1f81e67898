// Read states of one-to-one messages read elsewhere (batches of 100 ids
// asked of the stand-in) and the store age check before the offline sync.
#include "ImSyncFixture.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImSettingsKeys.h"

#include "service/ServicePaths.h"

#include "store/ZarvoUserCacheManager.h"

#include <atomic>

namespace {

using base::Value;
namespace N = ImNotifications;
namespace P = ServicePaths;
namespace keys = ImSettingsKeys;

// Signs in during setup and then clears the recorded requests, so each test sees only the
// read-state calls that its own updateMessageState runs make.
class ImReadState : public ImSyncFixture {
protected:
    void SetUp() override {
        ImSyncFixture::SetUp();
        signIn();
        service_.clearRequests();
    }
    // `count` unread messages from bob, "u0" to "u<count-1>".
    void storeUnread(int count) {
        // Stamps rise by one second from 1700000000, so "u0" is the oldest message and leads the
        // first batch, which the check on msg_ids[0] relies on.
        for (int i = 0; i < count; ++i) storeMessage("u" + std::to_string(i), jid("bob"), 1700000000 + i);
    }
    std::vector<size_t> batchSizes() {
        std::vector<size_t> out;
        // Each read-state body is a JSON array whose first element carries "msg_ids"; one size is
        // pushed per request, in the order the requests were recorded.
        for (const auto& r : requestsTo(P::kReadState)) out.push_back(json(r)[0]["msg_ids"].size());
        return out;
    }
};

TEST_F(ImReadState, UnreadIdsGoOutInBatchesOf100AndWhatTheServiceListsStaysUnread) {
    // The 250 unread ids split into batches of 100, 100 and 50; "u7" falls in the first batch and
    // "u180" in the second.
    storeUnread(250);
    // Unread group messages and messages of mine are never asked about.
    db().insertMessageWihtMsgId(std::string("group-unread"), room("g1"), std::string("bob"), std::nullopt,
                                std::string("x"), 1, 1, 0, 1, 1700000000, 1);
    storeMessage("mine", jid("bob"), 1700000001, 2, 0);
    // The account set here answers with an "unread" list, and every batch reply is taken from it,
    // so only these two ids come back unread.
    accounts_->setUser("alice", Value{{"unread", Value::array({"u7", "u180"})}});
    // The log is created before the call so that it captures both announcements the run posts.
    NotificationLog log({N::kMsgNotReadCountChange, N::kNotificationSessionListUpdate});

    manager_->updateMessageState();
    EXPECT_EQ(batchSizes(), (std::vector<size_t>{100, 100, 50}));
    const auto first = requestsTo(P::kReadState)[0];
    EXPECT_EQ(first.rawQuery, serverQuery());
    EXPECT_EQ(first.header("content-type"), std::optional<std::string>("application/json"));
    EXPECT_EQ(json(first)[0]["get_unread"], "true");
    EXPECT_EQ(json(first)[0]["msg_ids"][0], "u0");
    for (const auto& r : requestsTo(P::kReadState)) {
        const Value asked = json(r);
        for (const auto& id : asked[0]["msg_ids"]) EXPECT_NE(id, "group-unread");
    }
    // Ids missing from the service's list move to 16, while listed ids and the group row keep 0.
    EXPECT_EQ(row("u0")["MsgState"], 16);
    EXPECT_EQ(row("u7")["MsgState"], 0);
    EXPECT_EQ(row("u180")["MsgState"], 0);
    EXPECT_EQ(row("u249")["MsgState"], 16);
    EXPECT_EQ(row("group-unread")["MsgState"], 0);
    // Two counted for the conversation, namely the two ids the service listed.
    EXPECT_EQ(manager_->getNotReadMsgCountByJid(jid("bob")), 2);
    ASSERT_TRUE(log.waitFor(N::kNotificationSessionListUpdate));
    settleAll();
    // Three batches still post exactly one count change, followed by one list update.
    EXPECT_EQ(log.sequence(), (std::vector<std::string>{N::kMsgNotReadCountChange, N::kNotificationSessionListUpdate}));
    // The count change is posted with a null object rather than a conversation address.
    EXPECT_TRUE(log.entries()[0].object.is_null());

    // An id the service lists ends unread even when it was read here.
    service_.clearRequests();
    // With "u7" now at 16, only "u180" and "fresh" are still unread, which gives the single batch
    // of 2 checked below.
    db().updateMsgState(16, std::string("u7"));
    accounts_->setUser("alice", Value{{"unread", Value::array({"u7", "u180"})}});
    storeMessage("fresh", jid("bob"), 1700001000);
    manager_->updateMessageState();
    EXPECT_EQ(batchSizes(), (std::vector<size_t>{2}));
    EXPECT_EQ(row("fresh")["MsgState"], 16);
    EXPECT_EQ(row("u180")["MsgState"], 0);
}

// The second request gets a 502, so the second batch ("u100" to "u199") keeps 0 while the first
// and third batches become 16.
TEST_F(ImReadState, AFailedBatchIsSkippedAndTheOthersStillApply) {
    storeUnread(250);
    std::atomic<int> calls{0};
    service_.setHandler("POST", P::kReadState, [&calls](const RecordedRequest&) {
        // The counter is shared across handler calls; it is pre-incremented, so the value 2 picks
        // out the second request in arrival order.
        if (++calls == 2) return StandInResponse::json("{}", 502);
        // An errcode 0 reply with an empty data list, so every id in that batch is treated as
        // read.
        return StandInResponse::json(R"({"errcode":0,"data":[]})");
    });
    NotificationLog log({N::kMsgNotReadCountChange, N::kNotificationSessionListUpdate});
    manager_->updateMessageState();
    EXPECT_EQ(batchSizes(), (std::vector<size_t>{100, 100, 50}));
    EXPECT_EQ(row("u99")["MsgState"], 16);
    EXPECT_EQ(row("u100")["MsgState"], 0);
    EXPECT_EQ(row("u199")["MsgState"], 0);
    EXPECT_EQ(row("u200")["MsgState"], 16);
    settleAll();
    // The failed batch adds no announcement, and the successful ones are posted only once in
    // total.
    EXPECT_EQ(log.count(N::kMsgNotReadCountChange), 1u);
    EXPECT_EQ(log.count(N::kNotificationSessionListUpdate), 1u);

    // Replies that count as failures leave their batch alone and post nothing.
    const StandInResponse failures[] = {StandInResponse::json("[1,2]"), StandInResponse::json(R"({"errcode":3})"),
                                        StandInResponse::json("not json")};
    // Each reply is applied to every batch of a run, and the log is cleared first, so a size of 0
    // means that reply posted nothing at all.
    for (const auto& reply : failures) {
        log.clear();
        service_.setResponse("POST", P::kReadState, reply);
        manager_->updateMessageState();
        settleAll();
        // Row "u100" was left at 0 by the 502 above, so finding it still at 0 shows that no batch
        // was applied.
        EXPECT_EQ(row("u100")["MsgState"], 0) << reply.body;
        EXPECT_EQ(log.entries().size(), 0u) << reply.body;
    }
}

TEST_F(ImReadState, NothingUnreadAsksNothing) {
    NotificationLog log({N::kMsgNotReadCountChange, N::kNotificationSessionListUpdate});
    // A message already at state 16 is not unread, so no request is made and nothing is announced.
    storeMessage("read", jid("bob"), 1700000000, 16);
    manager_->updateMessageState();
    settleAll();
    EXPECT_EQ(service_.requestCount(P::kReadState), 0u);
    EXPECT_EQ(log.entries().size(), 0u);
}

// One store-age case; an empty optional leaves that setting unwritten.
struct AgeCase {
    const char* name;
    std::optional<double> lastUse;    // seconds before now
    std::optional<double> markAge;    // seconds before now
    // Whether the stored message and the error mark are both expected to be removed.
    bool emptied;
};

// Prints only the case name when gtest reports a failing parameter.
void PrintTo(const AgeCase& c, std::ostream* os) { *os << c.name; }

class ImStoreAge : public ImSyncFixture, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(ImStoreAge, AnOutdatedHistoryIsEmptiedBeforeTheOfflineSync) {
    const AgeCase& c = GetParam();
    openStoreAs("alice");
    // The message is stored before either setting is written, so its removal can only come from
    // checkMessageState.
    storeMessage("kept?", jid("bob"), 1699999000, 16);
    // Last use is kept as an app-wide setting, while the mark below is a per-user setting.
    if (c.lastUse) settings().setAppObject(now() - *c.lastUse, "IM_LastLoginTime");
    if (c.markAge) settings().setUserObject(now() - *c.markAge, keys::kGetSingleHistoryMsgError);
    manager_->checkMessageState();
    EXPECT_EQ(row("kept?").is_null(), c.emptied);
    // The mark survives only when it was set and the history was kept, as in
    // FirstRunKeepsEverything and RecentUseWithAFreshMark.
    EXPECT_EQ(settings().userObjectForKey(keys::kGetSingleHistoryMsgError).is_null(), c.emptied || !c.markAge);
    // Every case ends with last use set to the fixture's current time.
    EXPECT_EQ(settings().appObjectForKey("IM_LastLoginTime"), now());
}

// Case 86400 keeps and 86401 empties, so only a gap of more than a day counts; with no last use,
// even a 200000-second-old mark keeps everything.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImStoreAge,
    ::testing::Values(AgeCase{"FirstRunKeepsEverything", std::nullopt, 200000, false},
                      AgeCase{"UsedExactlyADayAgo", 86400, std::nullopt, false},
                      AgeCase{"UsedADayAndASecondAgo", 86401, std::nullopt, true},
                      AgeCase{"RecentUseWithADayOldMark", 3600, 86401, true},
                      AgeCase{"RecentUseWithAFreshMark", 3600, 3600, false}),
    [](const ::testing::TestParamInfo<AgeCase>& info) { return std::string(info.param.name); });

}  // namespace
