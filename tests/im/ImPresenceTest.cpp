// Online states of the stored users, refreshed from the stand-in every 150 s
// on the virtual clock while logged in, and the push token registration.
#include "ImSyncFixture.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImSettingsKeys.h"

#include "service/ServicePaths.h"

#include "store/ZarvoUserCacheManager.h"

#include "xmpp/facade/XmppEventType.h"

namespace {

using base::Value;
namespace N = ImNotifications;
namespace P = ServicePaths;
namespace keys = ImSettingsKeys;

// Four users of the own domain and one of partner.test. Bob, carol, dave and zed get states; erin
// gets none.
class ImPresence : public ImSyncFixture {
protected:
    void SetUp() override {
        ImSyncFixture::SetUp();
        openStoreAs("alice");
        db().bulkInsertUserInfos(Value::array({Value{{"U", "bob"}, {"N", "Bob"}, {"D", ""}},
                                               Value{{"U", "carol"}, {"N", "Carol"}, {"D", ""}},
                                               Value{{"U", "dave"}, {"N", "Dave"}, {"D", ""}},
                                               Value{{"U", "erin"}, {"N", "Erin"}, {"D", ""}}}));
        // A user of another domain.
        db().bulkUpdateUserCardsV2(Value::array({Value{{"U", "zed"}, {"X", "zed@partner.test"}, {"N", "Zed"},
                                                       {"I", "card"}, {"V", "1"}}}));
        accounts_->setStatus(jid("bob"), "online");
        accounts_->setStatus(jid("carol"), "away");
        accounts_->setStatus(jid("dave"), "busy");
        accounts_->setStatus("zed@partner.test", "online");
    }
    // Counts requests to the status path since the fixture began, including any that signIn made.
    size_t refreshes() { return service_.requestCount(P::kGetUserStatus); }
    // Moves the clock on; runs what falls due and the refresh it queues.
    void pass(double seconds) {
        // Only the virtual clock moves; settleAll then runs the timer that fell due and the
        // request it queued.
        virtualClock_->advance(seconds);
        settleAll();
    }
};

TEST_F(ImPresence, OneRequestPerRefreshWithAnElementPerDomain) {
    manager_->setRemoteKey("K-1");
    NotificationLog log({N::kNotifyUserOnlineStateUpdate});
    // A single request carries one element per domain, each holding that domain's users.
    manager_->updateUserStatus();
    ASSERT_EQ(refreshes(), 1u);
    const auto request = requestsTo(P::kGetUserStatus)[0];
    EXPECT_EQ(request.rawQuery, platformQuery());
    EXPECT_EQ(request.header("Content-type"), std::optional<std::string>("application/json;"));
    Value body = json(request);
    ASSERT_EQ(body.size(), 2u);
    // The order of the two domain elements is not fixed, so the own domain is swapped to the front
    // before comparing.
    if (body[0]["domain"] != domain_) std::swap(body[0], body[1]);
    EXPECT_EQ(body[0], (Value{{"domain", domain_}, {"users", Value::array({"bob", "carol", "dave", "erin"})}}));
    EXPECT_EQ(body[1], (Value{{"domain", "partner.test"}, {"users", Value::array({"zed"})}}));

    // Online and away count as online. Busy, no state, no jid and an unknown user all count as
    // offline.
    const std::pair<std::optional<std::string>, bool> online[] = {
        {jid("bob"), true},  {jid("carol"), true},  {jid("dave"), false},
        {jid("erin"), false}, {"zed@partner.test", true}, {std::nullopt, false}, {jid("nobody"), false}};
    for (const auto& [who, expected] : online) EXPECT_EQ(manager_->isUserOnline(who), expected) << who.value_or("nil");
    EXPECT_EQ(manager_->userOnlineStatus(jid("dave")), std::optional<std::string>("busy"));
    // A successful refresh must be followed by the update notification.
    ASSERT_TRUE(log.waitFor(N::kNotifyUserOnlineStateUpdate));

    // A reply that is no success empties the table and says nothing.
    log.clear();
    // A reply with ret false is no success: the table is cleared, so bob reads offline, and no
    // update notification is posted.
    service_.setResponse("POST", P::kGetUserStatus, StandInResponse::json(R"({"ret":false,"data":[]})"));
    manager_->updateUserStatus();
    settleAll();
    EXPECT_FALSE(manager_->isUserOnline(jid("bob")));
    EXPECT_EQ(log.count(N::kNotifyUserOnlineStateUpdate), 0u);
    // A transport failure keeps the table as it was.
    accounts_->install();
    manager_->updateUserStatus();
    service_.setResponse("POST", P::kGetUserStatus, StandInResponse::json("{}", 503));
    manager_->updateUserStatus();
    EXPECT_TRUE(manager_->isUserOnline(jid("bob")));
}

// signIn starts the chain with one refresh. The next one comes when 150 s have passed, not at 149.
TEST_F(ImPresence, TheStatesAreRefreshedEvery150SecondsUntilLogout) {
    signIn();
    ASSERT_EQ(refreshes(), 1u);
    pass(149);
    EXPECT_EQ(refreshes(), 1u);
    pass(1);
    EXPECT_EQ(refreshes(), 2u);
    pass(150);
    EXPECT_EQ(refreshes(), 3u);
    // A relogin starts one new chain, it does not add a second one.
    raise(XmppEventRemoteKeyAndSystemTime, Value{{"RemoteKey", "K-2"}, {"SystemTime", now()}});
    settleAll();
    EXPECT_EQ(refreshes(), 4u);
    pass(150);
    EXPECT_EQ(refreshes(), 5u);

    // After logout, neither the next due time nor a long wait makes a request.
    manager_->quitLogin();
    pass(150);
    pass(600);
    EXPECT_EQ(refreshes(), 5u);
}

TEST_F(ImPresence, AStoreWithoutUsersAsksNothing) {
    // Reopens the store under another account name, whose user table is empty, so the refresh has
    // no one to ask about.
    db().removeAllMessages();
    IMDataManager::shareInstance()->closeDataBase();
    manager_->saveUserInfoWithName("nobody", "x");
    manager_->initDB();
    manager_->updateUserStatus();
    EXPECT_EQ(refreshes(), 0u);
}

class ImPushToken : public ImSyncFixture {
protected:
    // Signs in, then forgets the sign-in requests so that each case counts only its own.
    void SetUp() override {
        ImSyncFixture::SetUp();
        signIn();
        service_.clearRequests();
    }
};

// Holds the token stored under "myToken", the saved flag before, the service's reply, whether a
// request is expected, and the flag expected after (absent when nullopt).
struct TokenCase {
    const char* name;
    std::optional<std::string> token;
    std::optional<bool> savedBefore;
    StandInResponse reply;
    bool sent;
    std::optional<bool> savedAfter;
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class ImPushTokenCases : public ImPushToken, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(ImPushTokenCases, TheTokenIsMarkedSavedOnlyWhenTheServiceTookIt) {
    const TokenCase& c = GetParam();
    if (c.token) settings().setAppObject(*c.token, "myToken");
    // Signing in may already have set the flag, so it is cleared before the case sets its own.
    settings().removeAppObjectForKey(keys::kTokenSaved);
    if (c.savedBefore) settings().setAppObject(*c.savedBefore, keys::kTokenSaved);
    service_.setResponse("GET", P::kSetUserKey, c.reply);
    manager_->sendPushtokenWithKey("K-1");
    EXPECT_EQ(service_.requestCount(P::kSetUserKey), c.sent ? 1u : 0u);
    const Value saved = settings().appObjectForKey(keys::kTokenSaved);
    // The flag is written true only when the service took the token. A 500, a refusal or a
    // non-JSON body leave it absent.
    EXPECT_EQ(saved, c.savedAfter ? Value(*c.savedAfter) : Value());
    // The token goes out as mackey, next to the user, domain, key and platform.
    if (c.sent) {
        EXPECT_EQ(requestsTo(P::kSetUserKey)[0].rawQuery,
                  "username=alice&domain=" + domain_ + "&mackey=" + *c.token + "&u=alice&k=K-1&os=ios&version=1.0.7");
    }
}

// AlreadySaved and EmptyToken send nothing and keep their flag. NoToken sends nothing and leaves
// no flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImPushTokenCases,
    ::testing::Values(
        TokenCase{"Accepted", "0a1b", std::nullopt, StandInResponse::json(R"({"ret":true})"), true, true},
        TokenCase{"AlreadySaved", "0a1b", true, StandInResponse::json(R"({"ret":true})"), false, true},
        TokenCase{"NoToken", std::nullopt, std::nullopt, StandInResponse::json(R"({"ret":true})"), false, std::nullopt},
        TokenCase{"EmptyToken", "", false, StandInResponse::json(R"({"ret":true})"), false, false},
        TokenCase{"ServerError", "0a1b", std::nullopt, StandInResponse::json(R"({"ret":true})", 500), true, std::nullopt},
        TokenCase{"Refused", "0a1b", std::nullopt, StandInResponse::json(R"({"ret":false})"), true, std::nullopt},
        TokenCase{"NotJson", "0a1b", std::nullopt, StandInResponse::json("<err/>"), true, std::nullopt}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST_F(ImPushToken, LogoutUnregistersAndTheNextLoginRegistersAgain) {
    settings().setAppObject("0a1b", "myToken");
    manager_->sendPushtokenWithKey("K-1");
    EXPECT_EQ(accounts_->user("alice")["pushToken"], "0a1b");
    manager_->sendNoPush();
    // Logout sends mackey "(null)", which clears the token held for alice and marks the flag
    // false.
    EXPECT_EQ(requestsTo(P::kSetUserKey).back().queryValue("mackey"), std::optional<std::string>("(null)"));
    EXPECT_EQ(settings().appObjectForKey(keys::kTokenSaved), false);
    EXPECT_TRUE(accounts_->user("alice")["pushToken"].is_null());
    manager_->quitLogin();
    settleAll();
    // Because the flag is false, the next login registers the token again and sets the flag true.
    signIn();
    EXPECT_EQ(accounts_->user("alice")["pushToken"], "0a1b");
    EXPECT_EQ(settings().appObjectForKey(keys::kTokenSaved), true);
}

TEST_F(ImPushToken, AGroupTheRoomListLacksIsRemovedWithItsConversationAndMembers) {
    // Two groups are stored, and "gone" also gets a member, a conversation and a recent contact.
    // The room list then names only "stay".
    db().bulkinsertGroups(Value::array({Value::array({room("stay"), "stay", 0}), Value::array({room("gone"), "gone", 0})}));
    db().insertGroupMember(Value{{"name", "bob"}, {"jid", jid("bob")}, {"affiliation", "member"}}, room("gone"));
    db().insertSessionWithSessionId(room("gone"), std::string("gone"), std::nullopt, 1700000000, 2);
    db().insertRecentContact(Value{{"XmppId", room("gone")}, {"ChatType", 2}});
    manager_->checkGroupList(Value::array({Value{{"groupId", room("stay")}, {"roomName", "stay"}}}));
    EXPECT_TRUE(db().checkGroup(room("stay")));
    EXPECT_FALSE(db().checkGroup(room("gone")));
    // The members of a removed group may come back as null or as an empty value; both mean none.
    EXPECT_TRUE(db().getGroupMember(room("gone")).is_null() || db().getGroupMember(room("gone")).empty());
    EXPECT_TRUE(sessionRow(room("gone")).is_null());
    const Value recent = db().getRecentContacts();
    // A store without recent contacts may return a non-array, which is treated as empty.
    for (const auto& contact : recent.is_array() ? recent : Value::array()) EXPECT_NE(contact["XmppId"], room("gone"));
}

}  // namespace
