// One-to-one and group history fetched after login from the stand-in:
// imported, stored, filed and announced; a failure leaves the mark from
// which the next login resumes.
#include "ImSyncFixture.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImSettingsKeys.h"

#include "service/ServicePaths.h"

#include "store/ZarvoUserCacheManager.h"

#include "xmpp/facade/XmppEventType.h"

#include <map>

namespace {

using base::Value;
namespace N = ImNotifications;
namespace P = ServicePaths;
namespace keys = ImSettingsKeys;

// Descriptions of the usage events of an upload.
std::vector<std::string> describedEvents(const RecordedRequest& upload) {
    // The upload body is JSON whose "text" field is itself a JSON string, and each event's "edata"
    // is another JSON string whose "d" field is the description.
    const Value outer = Value::parse(upload.body);
    const Value inner = Value::parse(outer["text"].get<std::string>());
    std::vector<std::string> out;
    for (const auto& e : inner["events"]) out.push_back(Value::parse(e["edata"].get<std::string>())["d"]);
    return out;
}

// Message ids in list order, so the checks can look at positions.
std::vector<std::string> idsOf(const Value& list) {
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m["messageId"]);
    return out;
}

// Every test runs on ImSyncFixture as it stands.
class ImHistorySync : public ImSyncFixture {};

TEST_F(ImHistorySync, OfflineMessagesAreImportedFiledAndAnnouncedPerConversation) {
    // The time is taken once, so the item stamps and the expected request times all count from the
    // same instant.
    const double t = now();
    // Holds b1, read from bob; b2, listed as unread; a1, sent from my other device to carol; a
    // notice robot's message; and "old", 172801 s back, one second outside the two-day window.
    accounts_->setUser("alice", Value{{"history", Value::array({
        ServiceAccounts::chatItem(jid("bob"), ownJid(), "b1", "hello", t - 600),
        ServiceAccounts::chatItem(jid("bob"), ownJid(), "b2", "unread one", t - 500, 1, false),
        ServiceAccounts::chatItem(ownJid(), jid("carol"), "a1", "from my other device", t - 400),
        ServiceAccounts::chatItem("rbt-notice-1@" + domain_, ownJid(), "n1", "notice", t - 300),
        ServiceAccounts::chatItem(jid("bob"), ownJid(), "old", "older than two days", t - 172801),
    })}, {"unread", Value::array({"b2"})}});
    // The log is made before signIn so that it catches the announcements posted during sign-in.
    NotificationLog log({N::kNotificationOfflineMessageUpdate});
    signIn();

    // An empty store asks for the last two days.
    auto asked = requestsTo(P::kGetHistory);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rawQuery, serverQuery());
    EXPECT_EQ(asked[0].header("content-type"), std::optional<std::string>("application/json"));
    // An empty store asks from t - 172800 s (two days), sent as a whole number. This is why "old",
    // one second earlier, is not stored.
    EXPECT_EQ(json(asked[0]), (Value{{"User", "alice"}, {"Host", domain_}, {"Time", static_cast<int64_t>(t) - 172800}}));
    EXPECT_TRUE(settings().userObjectForKey(keys::kGetSingleHistoryMsgError).is_null());

    // Stored with their direction and read state.
    EXPECT_EQ(row("b1")["MsgDirection"], 1);
    // The read message has state 16 and the unread one state 0; only b2 counts toward bob's unread
    // total of 1.
    EXPECT_EQ(row("b1")["MsgState"], 16);
    EXPECT_EQ(row("b2")["MsgState"], 0);
    EXPECT_EQ(row("a1")["MsgDirection"], 0);
    EXPECT_EQ(row("a1")["XmppId"], jid("carol"));
    EXPECT_TRUE(row("old").is_null());
    EXPECT_EQ(manager_->getNotReadMsgCountByJid(jid("bob")), 1);

    // One announcement per conversation, time rows included, oldest first.
    ASSERT_TRUE(log.waitFor(N::kNotificationOfflineMessageUpdate, 3));
    std::map<std::string, Value> lists;
    for (const auto& e : log.named(N::kNotificationOfflineMessageUpdate)) {
        // Every announcement must be posted on the main thread.
        EXPECT_TRUE(e.onMain);
        lists[e.object.get<std::string>()] = e.userInfo["MsgList"];
    }
    ASSERT_EQ(lists.size(), 3u);
    const Value& bob = lists[jid("bob")];
    // Bob's list holds a time row followed by b1 and b2, oldest first.
    ASSERT_EQ(bob.size(), 3u);
    EXPECT_EQ(bob[0]["messageType"], 101);
    EXPECT_EQ(idsOf(bob)[1], "b1");
    EXPECT_EQ(idsOf(bob)[2], "b2");

    // Conversation rows: the notice robot is a system conversation.
    settleAll();
    // The conversation row points at b2, the newest of bob's messages.
    EXPECT_EQ(sessionRow(jid("bob"))["LastMessageId"], "b2");
    EXPECT_EQ(sessionRow(jid("bob"))["ChatType"], 1);
    EXPECT_EQ(sessionRow("rbt-notice-1@" + domain_)["ChatType"], 3);
    // Users the store did not hold were asked for by their id.
    std::vector<std::string> asked_ids;
    // value_or keeps a request without a strid field from failing the loop; it simply matches no
    // user.
    for (const auto& r : requestsTo(P::kGetUserVcardInfo)) asked_ids.push_back(r.formValue("strid").value_or(""));
    for (const char* user : {"bob", "carol", "rbt-notice-1"}) {
        EXPECT_NE(std::find(asked_ids.begin(), asked_ids.end(), user), asked_ids.end()) << user;
    }

    // A relogin asks from the newest stored message, stores nothing twice and
    // announces nothing again.
    log.clear();
    // The newest stored time becomes the cursor the relogin must send.
    const int64_t newest = db().lastestMessageTime();
    // Raising the remote-key event starts the history fetch again as a relogin does.
    raise(XmppEventRemoteKeyAndSystemTime, Value{{"RemoteKey", "K-1"}, {"SystemTime", now()}});
    settleAll();
    EXPECT_EQ(requestsTo(P::kGetHistory).size(), 2u);
    EXPECT_EQ(json(requestsTo(P::kGetHistory)[1])["Time"], newest);
    EXPECT_EQ(log.count(N::kNotificationOfflineMessageUpdate), 0u);
    // The count is unchanged, so nothing from the second fetch was stored twice.
    EXPECT_EQ(manager_->getMgsListByUserId(jid("bob")).size(), 3u);
}

TEST_F(ImHistorySync, AFailedFetchLeavesTheMarkAndTheNextLoginResumesFromIt) {
    // The newest stored message is the cursor.
    openStoreAs("alice");
    // The cursor is 3000 s before now, well inside the two-day window, so it and not the window
    // start is sent.
    const int64_t cursor = static_cast<int64_t>(now()) - 3000;
    storeMessage("seen", jid("bob"), cursor, 16);
    // A reply of ret false counts as a failure and leaves the mark at the cursor that was asked
    // from.
    service_.setResponse("POST", P::kGetHistory, StandInResponse::json(R"({"ret":false})"));
    signIn();
    EXPECT_EQ(json(requestsTo(P::kGetHistory)[0])["Time"], cursor);
    EXPECT_EQ(settings().userObjectForKey(keys::kGetSingleHistoryMsgError), static_cast<double>(cursor));
    // The failure was uploaded at once, with its time.
    bool uploaded = false;
    // Every usage upload is searched; the OR keeps the result true once any upload holds the
    // event.
    for (const auto& upload : requestsTo(P::kUsageUpload)) {
        const auto events = describedEvents(upload);
        uploaded = uploaded || std::find(events.begin(), events.end(), "GetHistory Error") != events.end();
    }
    EXPECT_TRUE(uploaded);

    // A newer message arrives over XMPP meanwhile; the next login still asks
    // from the mark, and its success removes the mark.
    storeMessage("live", jid("bob"), static_cast<int64_t>(now()) - 10);
    manager_->quitLogin();
    settleAll();
    // One hour later: "late" at now() - 3500 falls 100 s after the first sign-in's now, so it is
    // still after the cursor.
    virtualClock_->advance(3600);
    // Reinstalling the accounts' replies lets the next fetch succeed.
    accounts_->install();
    accounts_->setUser("alice", Value{{"history", Value::array({ServiceAccounts::chatItem(
                                                     jid("bob"), ownJid(), "late", "x", now() - 3500)})}});
    signIn();
    auto asked = requestsTo(P::kGetHistory);
    ASSERT_EQ(asked.size(), 2u);
    // The request resumes from the mark, not from the newer "live" message.
    EXPECT_EQ(json(asked[1])["Time"], cursor);
    EXPECT_TRUE(settings().userObjectForKey(keys::kGetSingleHistoryMsgError).is_null());
    EXPECT_FALSE(row("late").is_null());

    // Without a user name there is no request, but the mark and the event.
    service_.clearRequests();
    // Without a logged-in user name the call returns false and sends nothing, yet the mark is
    // still set.
    manager_->clearLogginUser();
    EXPECT_FALSE(manager_->getUserChatlogSince(123));
    EXPECT_EQ(service_.requestCount(P::kGetHistory), 0u);
    EXPECT_FALSE(settings().userObjectForKey(keys::kGetSingleHistoryMsgError).is_null());
}

// The mark of a failed fetch is the account's own: another user signing in
// next asks from his newest stored message, and the first one still resumes
// from hers.
TEST_F(ImHistorySync, AFailedFetchsMarkIsKeptForItsOwnAccount) {
    // Saving the user and raising the remote-key event signs that account in and runs its history
    // fetch.
    const auto signInAs = [&](const std::string& user, const std::string& key) {
        manager_->saveUserInfoWithName(user, "secret");
        raise(XmppEventRemoteKeyAndSystemTime, Value{{"RemoteKey", key}, {"SystemTime", now()}});
        settleAll();
    };
    const auto signOut = [&] {
        manager_->quitLogin();
        settleAll();
    };
    // 90000 s is inside the two-day window, so bob's first fetch stores this item and it becomes
    // his newest.
    const int64_t bobsNewest = static_cast<int64_t>(now()) - 90000;
    accounts_->setUser("bob", Value{{"history", Value::array({ServiceAccounts::chatItem(
                                                   jid("carol"), jid("bob"), "bobs", "x", bobsNewest)})}});
    signInAs("bob", "K-1");
    ASSERT_FALSE(row("bobs").is_null());
    signOut();

    openStoreAs("alice");
    const int64_t alicesNewest = static_cast<int64_t>(now()) - 3000;
    storeMessage("alices", jid("bob"), alicesNewest, 16);
    service_.setResponse("POST", P::kGetHistory, StandInResponse::json(R"({"ret":false})"));
    // Alice's fetch fails, so her mark is her newest stored time.
    signInAs("alice", "K-2");
    ASSERT_EQ(settings().userObjectForKey(keys::kGetSingleHistoryMsgError), static_cast<double>(alicesNewest));
    signOut();

    // An empty success for bob's second sign-in.
    service_.setResponse("POST", P::kGetHistory, StandInResponse::json(R"({"ret":true,"data":[]})"));
    signInAs("bob", "K-3");
    auto asked = requestsTo(P::kGetHistory);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(json(asked[2])["User"], "bob");
    // Bob asks from his own newest message; alice's mark does not apply to him.
    EXPECT_EQ(json(asked[2])["Time"], bobsNewest);
    signOut();

    signInAs("alice", "K-4");
    asked = requestsTo(P::kGetHistory);
    ASSERT_EQ(asked.size(), 4u);
    // Alice resumes from her own mark after bob's sign-in in between.
    EXPECT_EQ(json(asked[3])["Time"], alicesNewest);
}

// A status 500 fails even with a ret true body, as do a body that is not JSON, ret false and a
// bare array.
TEST_F(ImHistorySync, TheRepliesThatCountAsFailures) {
    signIn();
    const std::pair<const char*, StandInResponse> failures[] = {
        {"status 500", StandInResponse::json(R"({"ret":true,"data":[]})", 500)},
        {"not JSON", StandInResponse::json("<html/>")},
        {"ret false", StandInResponse::json(R"({"ret":false,"data":[]})")},
        {"JSON array", StandInResponse::json("[]")},
    };
    for (const auto& [name, reply] : failures) {
        // The mark is removed before each reply, so each case proves on its own that it sets the
        // mark.
        settings().removeUserObjectForKey(keys::kGetSingleHistoryMsgError);
        service_.setResponse("POST", P::kGetHistory, reply);
        EXPECT_FALSE(manager_->getUserChatlogSince(5)) << name;
        EXPECT_FALSE(settings().userObjectForKey(keys::kGetSingleHistoryMsgError).is_null()) << name;
    }
    service_.setResponse("POST", P::kGetHistory, StandInResponse::json(R"({"ret":true})"));
    // ret true with no data counts as success: an empty array, and the mark is cleared.
    EXPECT_EQ(manager_->getUserChatlogSince(5), Value::array());
    EXPECT_TRUE(settings().userObjectForKey(keys::kGetSingleHistoryMsgError).is_null());
}

// Signs in, files groups g1 and g2, stores one g1 message at time 1000, then clears the requests
// so each test sees only its own.
class ImGroupHistory : public ImSyncFixture {
protected:
    void SetUp() override {
        ImSyncFixture::SetUp();
        signIn();
        db().bulkinsertGroups(Value::array({Value::array({room("g1"), "g1", 0}), Value::array({room("g2"), "g2", 0})}));
        db().insertMessageWihtMsgId(std::string("g1-old"), room("g1"), std::string("bob"), std::nullopt,
                                    std::string("old"), 1, 1, 16, 1, 1000, 1);
        service_.clearRequests();
    }
};

TEST_F(ImGroupHistory, EveryGroupAsksFromItsCursorAndGetsItsReadMark) {
    const double t = now();
    // The service's read mark is sent in milliseconds (readMark * 1000), while the items are
    // stamped in seconds.
    const int64_t readMark = static_cast<int64_t>(t) - 100;
    accounts_->setUser("alice", Value{{"rooms", {{room("g1"), {{"readMark", readMark * 1000}, {"messages", Value::array({
        ServiceAccounts::groupItem("bob", "m-read", "at the mark", static_cast<double>(readMark)),
        ServiceAccounts::groupItem("bob", "m-unread", "after it", static_cast<double>(readMark + 1)),
        ServiceAccounts::groupItem("alice", "m-mine", "mine, after it", static_cast<double>(readMark + 2)),
        ServiceAccounts::groupItem("bob", "m-claim", "claimed", static_cast<double>(readMark + 3), 1024,
                                   R"({"From_User":"carol"})"),
    })}}}, {room("g2"), {{"readMark", 0}, {"messages", Value::array()}}}}}});
    NotificationLog log({N::kNotificationOfflineMessageUpdate});

    // The fill with overwrite takes each group's newest stored time as its cursor: 1000 for g1 and
    // 0 for g2, which has no messages.
    manager_->updateGroupMsgMaxTime(true);
    EXPECT_EQ(manager_->groupMsgMaxVersion(), (Value{{room("g1"), 1000}, {room("g2"), 0}}));
    manager_->getMucHistory();

    auto asked = requestsTo(P::kGetMucHistory);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rawQuery, serverQuery());
    // A group without messages asks from one day before the service's time.
    EXPECT_EQ(json(asked[0]), Value::array({Value{{"M", "g1"}, {"D", domain_}, {"T", "1000"}},
                                            Value{{"M", "g2"}, {"D", domain_},
                                                  {"T", std::to_string(static_cast<int64_t>(t) - 86400)}}}));
    // A message at the read mark is read (16), one after it is unread (0), and mine is state 2
    // with direction 0. A claim for carol is not stored.
    EXPECT_EQ(row("m-read")["MsgState"], 16);
    EXPECT_EQ(row("m-unread")["MsgState"], 0);
    EXPECT_EQ(row("m-mine")["MsgState"], 2);
    EXPECT_EQ(row("m-mine")["MsgDirection"], 0);
    EXPECT_TRUE(row("m-claim").is_null());

    // Only g1 had messages, so it gets the only announcement and a conversation row, while g2 gets
    // neither.
    ASSERT_TRUE(log.waitFor(N::kNotificationOfflineMessageUpdate, 1));
    settleAll();
    ASSERT_EQ(log.count(N::kNotificationOfflineMessageUpdate), 1u);
    const auto note = log.named(N::kNotificationOfflineMessageUpdate)[0];
    EXPECT_EQ(note.object, room("g1"));
    EXPECT_EQ(idsOf(note.userInfo["MsgList"]).back(), "m-mine");
    EXPECT_EQ(sessionRow(room("g1"))["ChatType"], 2);
    EXPECT_TRUE(sessionRow(room("g2")).is_null());
    // m-unread is the only unread message, since mine does not count.
    EXPECT_EQ(manager_->getNotReadMsgCountByJid(room("g1")), 1);
    ASSERT_FALSE(requestsTo(P::kUsageUpload).empty());
    // The last upload names the group fetch and the fetch over all groups, in that order.
    EXPECT_EQ(describedEvents(requestsTo(P::kUsageUpload).back()),
              (std::vector<std::string>{"GetHttpGroupHistory", "GetAllGroupHistory"}));
}

// After a fetch that is not JSON, the mark holds the cursors that were asked from.
TEST_F(ImGroupHistory, AFailureMarksTheCursorsWhichOnlyAFillWithOverwriteTakesBack) {
    manager_->updateGroupMsgMaxTime(true);
    service_.setResponse("POST", P::kGetMucHistory, StandInResponse::json("not json"));
    manager_->getMucHistory();
    const Value mark = settings().userObjectForKey("kGetGroupHistoryMsgError");
    EXPECT_EQ(mark, (Value{{room("g1"), 1000}, {room("g2"), 0}}));

    // Newer messages stored meanwhile: only a fill with overwrite takes the
    // mark, and a fill without it never overwrites a cursor.
    db().insertMessageWihtMsgId(std::string("g1-new"), room("g1"), std::string("bob"), std::nullopt,
                                std::string("new"), 1, 1, 16, 1, 5000, 1);
    db().bulkinsertGroups(Value::array({Value::array({room("g3"), "g3", 0})}));
    // A fill without overwrite adds the new g3 with 0 but leaves g1 at 1000, even though g1-new at
    // 5000 is stored.
    manager_->updateGroupMsgMaxTime(false);
    EXPECT_EQ(manager_->groupMsgMaxVersion(), (Value{{room("g1"), 1000}, {room("g2"), 0}, {room("g3"), 0}}));
    manager_->updateGroupMsgMaxTime(true);
    // With overwrite, g1 takes 1000 from the mark instead of 5000 from the store.
    EXPECT_EQ(manager_->groupMsgMaxVersion()[room("g1")], 1000);
    EXPECT_EQ(manager_->groupMsgMaxVersion()[room("g3")], 0);

    // The reinstalled replies succeed, and that success clears the mark.
    accounts_->install();
    manager_->getMucHistory();
    EXPECT_TRUE(settings().userObjectForKey("kGetGroupHistoryMsgError").is_null());
}

// With no groups left, an empty list is still sent, and its success clears a stale mark for a
// group that is gone.
TEST_F(ImGroupHistory, AUserWithoutGroupsSendsAnEmptyListAndClearsTheMark) {
    db().deleteGroup(room("g1"));
    db().deleteGroup(room("g2"));
    settings().setUserObject(Value{{room("gone"), 5}}, "kGetGroupHistoryMsgError");
    manager_->updateGroupMsgMaxTime(true);
    manager_->getMucHistory();
    ASSERT_EQ(requestsTo(P::kGetMucHistory).size(), 1u);
    EXPECT_EQ(json(requestsTo(P::kGetMucHistory)[0]), Value::array());
    EXPECT_TRUE(settings().userObjectForKey("kGetGroupHistoryMsgError").is_null());
}

}  // namespace
