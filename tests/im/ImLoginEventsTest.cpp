// The login events on their own (no server): the key and time of the
// service start the first sync in its fixed order, a second one takes the
// short road, a failure ends the attempt, and logout closes the session.
#include "ImManagerFixture.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImSettingsKeys.h"

#include "service/ServicePaths.h"

#include "store/ZarvoUserCacheManager.h"

#include "base/HttpClient.h"

#include "xmpp/facade/XmppEventType.h"

#include <filesystem>

namespace {

using base::Value;
namespace N = ImNotifications;
namespace keys = ImSettingsKeys;
namespace P = ServicePaths;


// Fixture that drives login events without a server: each sync hook is replaced by a recorder, so
// tests can check which steps run and in what order.
class ImLoginEvents : public ImManagerFixture {
protected:
    void SetUp() override {
        ImManagerFixture::SetUp();
        // Only these five notifications are logged.
        log_ = std::make_unique<NotificationLog>(
            std::vector<std::string>{N::kAppWorkStateChange, N::kNotificationLoginState, N::kNotificationOutOfDate,
                                     N::kUserListUpdate, N::kNotificationRegisterState});
        // Saved credentials let the key event name a user. The cookies later show it lowercased as
        // "alice".
        manager_->saveUserInfoWithName("Alice", "secret");
        // step(name) builds a callable that appends name under stepsMutex_, since hooks may run on
        // another thread.
        auto step = [this](const std::string& name) {
            return [this, name] {
                std::lock_guard<std::mutex> lock(stepsMutex_);
                steps_.push_back(name);
            };
        };
        auto& h = manager_->hooks();
        h.checkMessageState = step("checkMessageState");
        // For hooks that take a bool, the argument is ignored and only the call is recorded.
        h.checkRosterList = [step](bool) { step("checkRosterList")(); };
        h.updateOfflineMessages = step("updateOfflineMessages");
        h.updateMessageState = step("updateMessageState");
        h.updateGroupMsgMaxTime = [step](bool) { step("updateGroupMsgMaxTime")(); };
        h.quickLoginAllGroup = step("quickLoginAllGroup");
        h.loadOnlineUsers = step("loadOnlineUsers");
        h.updateMyCard = step("updateMyCard");
        // The push-token hook also keeps the key it was given, so tests can compare it with the
        // raised key.
        h.sendPushtokenWithKey = [this, step](const std::string& key) {
            pushKey_ = key;
            step("sendPushtokenWithKey")();
        };
        h.updateFriendInviteList = step("updateFriendInviteList");
        h.updateUserServiceConfig = step("updateUserServiceConfig");
    }
    void TearDown() override {
        log_.reset();
        ImManagerFixture::TearDown();
    }

    // Raises the service's key and time; runs until the sync has ended.
    void keyAndTime(const std::string& key, double systemTime) {
        // Uploads are counted before the event is raised, so the wait can spot the new usage
        // upload that ends the sync.
        const size_t uploads = service_.requestCount(P::kUsageUpload);
        raise(XmppEventRemoteKeyAndSystemTime, Value{{"RemoteKey", key}, {"SystemTime", systemTime}});
        ASSERT_TRUE(waitUntil([&] { return service_.requestCount(P::kUsageUpload) > uploads; }));
        // settle lets queued work finish before the test reads any state.
        settle();
    }
    std::vector<std::string> takeSteps() {
        std::lock_guard<std::mutex> lock(stepsMutex_);
        // The steps are copied and then cleared, so each call returns only the steps since the
        // previous call.
        auto out = steps_;
        steps_.clear();
        return out;
    }
    // Descriptions of the usage events of the latest upload.
    std::vector<std::string> uploadedEvents() {
        auto requests = service_.requests(P::kUsageUpload);
        std::vector<std::string> out;
        if (requests.empty()) return out;
        // Three layers of JSON: the body's "text" is a JSON string holding "events", and each
        // event's "edata" is a JSON string whose "d" is read.
        const Value outer = Value::parse(requests.back().body);
        const Value inner = Value::parse(outer["text"].get<std::string>());
        for (const auto& e : inner["events"]) out.push_back(Value::parse(e["edata"].get<std::string>())["d"]);
        return out;
    }
    std::vector<Value> workStates() {
        std::vector<Value> out;
        for (auto& e : log_->named(N::kAppWorkStateChange)) out.push_back(e.object);
        return out;
    }

    std::unique_ptr<NotificationLog> log_;
    std::mutex stepsMutex_;
    std::vector<std::string> steps_;
    std::string pushKey_;
};

TEST_F(ImLoginEvents, TheFirstKeyRunsTheFullSyncInItsOrder) {
    // The server clock is 42 s behind the local clock, so the time difference is 42 and
    // correctedNow is now − 42.
    keyAndTime("K-1", now() - 42);

    EXPECT_EQ(manager_->remoteKey(), "K-1");
    EXPECT_EQ(manager_->getServerTimeDiff(), 42);
    EXPECT_EQ(manager_->correctedNow(), static_cast<int64_t>(now()) - 42);
    EXPECT_EQ(base::HttpClient::shared().cookie(".zarvo.test", "_u"), "alice");
    EXPECT_EQ(base::HttpClient::shared().cookie(".zarvo.test", "_k"), "K-1");

    // The first login runs all eleven hooks, in this fixed order.
    EXPECT_EQ(takeSteps(), (std::vector<std::string>{"checkMessageState", "checkRosterList", "updateOfflineMessages",
                                                     "updateMessageState", "updateGroupMsgMaxTime",
                                                     "quickLoginAllGroup", "loadOnlineUsers", "updateMyCard",
                                                     "sendPushtokenWithKey", "updateFriendInviteList",
                                                     "updateUserServiceConfig"}));
    EXPECT_EQ(pushKey_, "K-1");
    EXPECT_EQ(workStates(), (std::vector<Value>{2, 3}));
    ASSERT_EQ(log_->count(N::kNotificationLoginState), 1u);
    EXPECT_EQ(log_->named(N::kNotificationLoginState)[0].object, true);
    EXPECT_TRUE(log_->named(N::kNotificationLoginState)[0].userInfo.is_null());
    EXPECT_EQ(log_->count(N::kUserListUpdate), 1u);
    // Every logged notification was posted on the main thread.
    for (const auto& e : log_->entries()) EXPECT_TRUE(e.onMain) << e.name;
    EXPECT_TRUE(manager_->isLogin());
    EXPECT_TRUE(manager_->isBackgroupLogin());
    EXPECT_EQ(uploadedEvents(), (std::vector<std::string>{"UpdateMyCard", "GetPushToken", "LoginAllDone"}));

    // Each user gets a folder named user@localhost under Documents, holding the store, the caches
    // and a cache-directory tag.
    const std::string folder = home_.path() + "/Documents/alice@localhost";
    EXPECT_TRUE(std::filesystem::exists(folder + "/data.dat"));
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/imageCache"));
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/config"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/CACHEDIR.TAG"));
    EXPECT_EQ(manager_->imageCachePath(), folder + "/imageCache/");
    // One-time markers are set after the first sync.
    for (const char* marker : {keys::kReadMarkClearMsg, keys::kFixBuddyError000, keys::kClearUserDescInfo}) {
        EXPECT_EQ(settings().appObjectForKey(marker), true) << marker;
    }
    EXPECT_EQ(settings().userObjectForKey(keys::kLastUpdateServiceConfig), static_cast<int64_t>(now()));
    // The client configuration is fetched asynchronously, so the test waits for it.
    ASSERT_TRUE(service_.waitForRequests(P::kClientConfig, 1));
}

TEST_F(ImLoginEvents, ASecondKeyTakesTheShortRoad) {
    keyAndTime("K-1", now());
    takeSteps();
    log_->clear();
    // Waiting here keeps the first configuration fetch from landing in the later counts.
    ASSERT_TRUE(service_.waitForRequests(P::kClientConfig, 1));

    virtualClock_->set(now() + 3600);
    keyAndTime("K-2", now());
    // A login one hour later runs six hooks, with the push token before the online users, posts no
    // login-state notification and reports BGLoginAllDone.
    EXPECT_EQ(takeSteps(), (std::vector<std::string>{"updateOfflineMessages", "updateMessageState",
                                                     "quickLoginAllGroup", "sendPushtokenWithKey", "loadOnlineUsers",
                                                     "updateFriendInviteList"}));
    EXPECT_EQ(log_->count(N::kNotificationLoginState), 0u);
    EXPECT_EQ(uploadedEvents(), (std::vector<std::string>{"GetPushToken", "BGLoginAllDone"}));
    EXPECT_EQ(base::HttpClient::shared().cookie(".zarvo.test", "_k"), "K-2");

    // Cloud settings again only when the last fetch is over two hours old;
    // the client configuration only once a day.
    virtualClock_->set(now() + 7201);
    // At 3600 + 7201 s after the first fetch the cloud settings are due again. The client
    // configuration is not, since 10801 < 86400.
    keyAndTime("K-3", now());
    EXPECT_EQ(takeSteps().back(), "updateUserServiceConfig");
    EXPECT_EQ(service_.requestCount(P::kClientConfig), 1u);
    virtualClock_->set(now() + 86400);
    keyAndTime("K-4", now());
    EXPECT_TRUE(service_.waitForRequests(P::kClientConfig, 2));
}

TEST_F(ImLoginEvents, EachLoginReplacesTheLastLoginsWebCookies) {
    auto cookie = [](const char* name) { return base::HttpClient::shared().cookie(".zarvo.test", name); };
    keyAndTime("K-1", now());
    EXPECT_EQ(cookie("_u"), "alice");
    EXPECT_EQ(cookie("_k"), "K-1");
    EXPECT_EQ(app_->webCookies(), (std::map<std::string, std::string>{{".zarvo.test / _k", "K-1"},
                                                                       {".zarvo.test / _u", "alice"}}));

    // A login without a key (and one without a user name) leaves none of the
    // last login's behind, neither for the HTTP client nor for web pages.
    keyAndTime("", now());
    EXPECT_EQ(cookie("_u"), "alice");
    EXPECT_EQ(cookie("_k"), "");
    EXPECT_EQ(app_->webCookies(), (std::map<std::string, std::string>{{".zarvo.test / _u", "alice"}}));
    // Without a stored last user id the next login sets no _u cookie.
    settings().removeAppObjectForKey(keys::kLastUserId);
    keyAndTime("K-3", now());
    EXPECT_EQ(cookie("_u"), "");
    EXPECT_EQ(cookie("_k"), "K-3");
    EXPECT_EQ(app_->webCookies(), (std::map<std::string, std::string>{{".zarvo.test / _k", "K-3"}}));
}

TEST_F(ImLoginEvents, ALoginAgainAsksTheHistoryFromTheNewestStoredMessage) {
    std::vector<int64_t> cursors;
    // The hook records the history cursor each time offline messages are requested.
    manager_->hooks().updateOfflineMessages = [&] { cursors.push_back(manager_->lastMsgTime()); };
    keyAndTime("K-1", now());
    ASSERT_EQ(cursors.size(), 1u);
    EXPECT_EQ(cursors[0], 0);  // an empty store

    const int64_t newest = static_cast<int64_t>(now()) + 600;
    // The message is dated 600 s ahead, so it is newer than anything else stored.
    raise(XmppEventChatMsg, chatPayload("bob", "M-1", "later", static_cast<double>(newest)));
    settle();
    ASSERT_TRUE(row("M-1").is_object());
    // One hour later the short road runs, and it still requests offline messages, now from the
    // newest stored time.
    virtualClock_->set(now() + 3600);
    keyAndTime("K-2", now());
    ASSERT_EQ(cursors.size(), 2u);
    EXPECT_EQ(cursors[1], newest);
}

TEST_F(ImLoginEvents, MessagesLeftSendingFailAtTheNextLogin) {
    manager_->initDB();
    auto m = manager_->createImageDefaultMessageToUserId("unsent", "bob@localhost");
    // A newly created outgoing message is in state 1.
    ASSERT_EQ(row(m->messageId())["MsgState"], 1);
    // A first sync after an installation forgets stored messages once.
    settings().setAppObject(true, keys::kReadMarkClearMsg);
    keyAndTime("K-1", now());
    // The full sync moves the message still in state 1 to state 3.
    EXPECT_EQ(row(m->messageId())["MsgState"], 3);
}

TEST_F(ImLoginEvents, MessagesLeftSendingAtALoginAgainFailAndSayWhich) {
    // The connection went while a message waited for its receipt: the login
    // after the reconnection fails it, and an open chat must learn of it.
    manager_->initDB();
    keyAndTime("K-1", now());
    auto unsent = manager_->createImageDefaultMessageToUserId("unsent", "bob@localhost");
    auto sent = manager_->createImageDefaultMessageToUserId("sent", "bob@localhost");
    // This message is marked sent, so only the other one should fail.
    db().updateMsgState(Message::kSent, sent->messageId());
    NotificationLog failures({N::kXmppStreamSendMessageFailed});
    keyAndTime("K-2", now());
    // The failure notice may arrive after the sync, so the test waits for it.
    ASSERT_TRUE(failures.waitFor(N::kXmppStreamSendMessageFailed));
    settle();
    EXPECT_EQ(row(unsent->messageId())["MsgState"], 3);
    EXPECT_EQ(row(sent->messageId())["MsgState"], 2);
    const auto told = failures.named(N::kXmppStreamSendMessageFailed);
    ASSERT_EQ(told.size(), 1u);
    // Only the unsent message is reported, by its id.
    EXPECT_EQ(told[0].object, (Value{{"messageId", unsent->messageId()}}));
}

TEST_F(ImLoginEvents, TheFirstSyncAfterAnInstallationForgetsStoredMessagesOnce) {
    manager_->initDB();
    manager_->createImageDefaultMessageToUserId("old", "bob@localhost");
    // A stored unread count that the first sync should also drop.
    settings().setUserObject(Value{{"bob@localhost", 1}}, keys::kNotReadMsgCount);
    keyAndTime("K-1", now());
    // Both the messages and the unread counts are gone after the first sync.
    EXPECT_EQ(db().getMgsListBySessionId(std::string("bob@localhost")), Value());
    EXPECT_TRUE(settings().userObjectForKey(keys::kNotReadMsgCount).is_null());
}

TEST_F(ImLoginEvents, AFailureEndsTheAttemptAndOutOfDateAnnouncesItselfFirst) {
    // The event is handled asynchronously. The token flag and connecting state set right after it
    // are already in place when the handler runs, and the handler clears the flag and moves to
    // disconnected.
    raise(XmppEventLoginFaild, Value{{"errCode", ""}, {"errMsg", "out_of_date"}});
    settings().setAppObject(true, keys::kTokenSaved);
    manager_->setAppWorkState(KX_IMManager::kConnecting);
    ASSERT_TRUE(log_->waitFor(N::kNotificationLoginState));
    settle();
    // Of the filtered notifications, the connecting change comes first, then the out-of-date
    // notice, then the disconnect, then the failed login state.
    EXPECT_EQ(log_->sequence({N::kNotificationOutOfDate, N::kAppWorkStateChange, N::kNotificationLoginState}),
              (std::vector<std::string>{N::kAppWorkStateChange, N::kNotificationOutOfDate, N::kAppWorkStateChange,
                                        N::kNotificationLoginState}));
    auto failed = log_->named(N::kNotificationLoginState)[0];
    EXPECT_EQ(failed.object, false);
    EXPECT_EQ(failed.userInfo, (Value{{"errCode", ""}, {"errMsg", "out_of_date"}}));
    EXPECT_TRUE(settings().appObjectForKey(keys::kTokenSaved).is_null());
    EXPECT_EQ(manager_->appWorkState(), KX_IMManager::kDisconnected);

    log_->clear();
    // Other error codes fail the login without any out-of-date notice.
    raise(XmppEventLoginFaild, Value{{"errCode", "401"}, {"errMsg", "帐号或密码错误！"}});
    ASSERT_TRUE(log_->waitFor(N::kNotificationLoginState));
    EXPECT_EQ(log_->count(N::kNotificationOutOfDate), 0u);
    EXPECT_EQ(log_->named(N::kNotificationLoginState)[0].userInfo["errCode"], "401");
}

TEST_F(ImLoginEvents, LogoutClosesTheStoreOnlyWhenLoggedIn) {
    // Logging out while not logged in has no effect.
    manager_->quitLogin();  // not logged in: nothing
    keyAndTime("K-1", now());
    ASSERT_TRUE(IMDataManager::shareInstance());
    manager_->quitLogin();
    EXPECT_FALSE(manager_->isLogin());
    EXPECT_FALSE(manager_->isBackgroupLogin());
    // Logging out releases the shared store instance.
    EXPECT_FALSE(IMDataManager::shareInstance());
    takeSteps();
    // The next login runs the full road again and reopens the store.
    keyAndTime("K-2", now());
    EXPECT_EQ(takeSteps().front(), "checkMessageState");
    EXPECT_TRUE(IMDataManager::shareInstance());
}

TEST_F(ImLoginEvents, AnotherUsersSessionHeadsItsFirstMessageWithATimeRow) {
    keyAndTime("K-1", now());
    const auto t = static_cast<int64_t>(now());
    // Before the first message with bob, a time row keyed by timeRowId(t) is inserted.
    manager_->checkMsgaTimeWithJid("bob@localhost", t, false);
    EXPECT_TRUE(row(KX_IMManager::timeRowId(t)).is_object());
    manager_->quitLogin();
    settle();
    // Carol's store has no row for bob yet: her first message with him a
    // few seconds later gets one.
    manager_->saveUserInfoWithName("Carol", "secret");
    keyAndTime("K-2", now());
    manager_->checkMsgaTimeWithJid("bob@localhost", t + 10, false);
    EXPECT_TRUE(row(KX_IMManager::timeRowId(t + 10)).is_object());
    // Carol's store holds her own time row only, not Alice's.
    EXPECT_TRUE(row(KX_IMManager::timeRowId(t)).is_null());
}

// Alice signs out and Bob signs in within one run of the program: none of
// her drafts, pins, counts or her name show in his session, what he saves is
// stored as his alone, and hers are all back when she signs in again.
TEST_F(ImLoginEvents, AnotherUsersSessionSeesNoneOfTheLastUsersDraftsPinsCountsOrName) {
    const std::string carol = "carol@localhost";
    keyAndTime("K-1", now());
    // Alice's draft, pin, unread message and display name, all of which must be hidden from Bob.
    manager_->setNotSendText("alice's draft", Value::array(), carol);
    manager_->setStickWithJid(carol, 1);
    db().insertMessageWihtMsgId("C1", carol, carol, "alice@localhost", "t", 0, 1, 0, 1, 1700000000, 0);
    db().bulkInsertUserInfos(Value::array({Value{{"U", "alice"}, {"N", "Alice"}, {"D", ""}}}));
    ASSERT_EQ(manager_->getNotReadMsgCountByJid(carol), 1);
    ASSERT_EQ(manager_->getName(), "Alice");
    manager_->quitLogin();
    settle();

    manager_->saveUserInfoWithName("Bob", "secret");
    keyAndTime("K-2", now());
    EXPECT_TRUE(manager_->getNotSendTextByJid(carol).is_null());
    EXPECT_FALSE(manager_->isStickWithJid(carol));
    EXPECT_EQ(manager_->getNotReadMsgCountByJid(carol), 0);
    EXPECT_EQ(manager_->getName(), "");
    manager_->setNotSendText("bob's draft", Value::array(), "dave@localhost");
    // Bob's draft is stored in his own user cache, keyed by jid with its text and input items.
    const Value bobs = ZarvoUserCacheManager::shareInstance().userObjectForKey(keys::kNotSendTextDic);
    EXPECT_EQ(bobs, (Value{{"dave@localhost", Value{{"text", "bob's draft"}, {"inputItems", Value::array()}}}}));
    manager_->quitLogin();
    settle();

    manager_->saveUserInfoWithName("Alice", "secret");
    keyAndTime("K-3", now());
    EXPECT_EQ(manager_->getNotSendTextByJid(carol)["text"], "alice's draft");
    // Alice does not see Bob's draft, and her own data comes back intact.
    EXPECT_TRUE(manager_->getNotSendTextByJid("dave@localhost").is_null());
    EXPECT_TRUE(manager_->isStickWithJid(carol));
    EXPECT_EQ(manager_->getNotReadMsgCountByJid(carol), 1);
    EXPECT_EQ(manager_->getName(), "Alice");
}

TEST_F(ImLoginEvents, ARegistrationIsAnnouncedAndRebuildsTheRoomList) {
    std::atomic<bool> rebuilt{false};
    // The hook flags the rebuild with an atomic, since it may run on another thread.
    manager_->hooks().updateChatRoomList = [&] { rebuilt = true; };
    raise(XmppEventRegisterSuccess, Value());
    ASSERT_TRUE(log_->waitFor(N::kNotificationRegisterState));
    EXPECT_EQ(log_->named(N::kNotificationRegisterState)[0].object, true);
    EXPECT_TRUE(waitUntil([&] { return rebuilt.load(); }));
    // registerFaild posts the same notification with false.
    manager_->registerFaild();
    EXPECT_EQ(log_->named(N::kNotificationRegisterState).back().object, false);
}

}  // namespace
