// The first sync after a login, against prosody with the service's module
// (friend list included) and the stand-in with alice's data: the full path
// and the short one (a second key presence) run every step in their order,
// and the stand-in's record shows exactly those requests with their bodies.
#include "ImProsodyFixture.h"

#include "im/manager/ImNotifications.h"

#include "service/ServiceAccounts.h"
#include "service/ServicePaths.h"

#include "store/ZarvoUserCacheManager.h"

#include "xmpp/facade/XmppEventType.h"

#include <algorithm>

namespace {

using base::Value;
namespace N = ImNotifications;
namespace P = ServicePaths;

class ImSyncLoginProsody : public ImProsodyFixture {
protected:
    void SetUp() override {
        extraProsodyConfig_ = "zarvo_friends = { alice = '[{\"F\":\"bob\",\"H\":\"localhost\",\"V\":3}]' }\n";
        ImProsodyFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        accounts_ = std::make_unique<ServiceAccounts>(service_);
    }
    void TearDown() override {
        ImProsodyFixture::TearDown();
        accounts_.reset();
    }
    // The requests made from the sync's own queue, in order: the client
    // configuration, the online states and the conversation rows' lookups
    // run on queues of their own, and so does the group history that the
    // service's room list starts. The usage events the sync hands over leave
    // from the upload queue, in no order against the steps after it
    // (usageUploads()).
    std::vector<std::string> syncPaths() const {
        std::vector<std::string> out;
        for (const auto& r : service_.requests()) {
            if (r.path == P::kClientConfig || r.path == P::kGetUserStatus || r.path == P::kGetMucHistory ||
                r.path == P::kUsageUpload)
                continue;
            out.push_back(r.path);
        }
        return out;
    }
    // How often the sync's last usage event ("LoginAllDone") was uploaded;
    // it may travel with the group history's events.
    size_t usageUploads() const {
        size_t n = 0;
        for (const auto& r : service_.requests(P::kUsageUpload)) {
            const Value inner = Value::parse(Value::parse(r.body, nullptr, false).value("text", std::string()), nullptr, false);
            if (!inner.is_object() || !inner.contains("events")) continue;
            for (const auto& e : inner["events"])
                if (e.value("edata", std::string()).find("LoginAllDone") != std::string::npos) ++n;
        }
        return n;
    }
    RecordedRequest only(const std::string& path) const {
        auto list = service_.requests(path);
        EXPECT_EQ(list.size(), 1u) << path;
        return list.empty() ? RecordedRequest{} : list[0];
    }
    static Value json(const RecordedRequest& r) { return Value::parse(r.body, nullptr, false); }
    void settleAll() {
        settle();
        for (const char* label : {KX_IMManager::kLoadUserStateQueue, KX_IMManager::kUpdateChatCardQueue,
                                  KX_IMManager::kSendLogQueue}) {
            if (auto queue = manager_->queueNamed(label)) queue->sync([] {});
        }
        settle();
    }

    std::unique_ptr<ServiceAccounts> accounts_;
};

TEST_F(ImSyncLoginProsody, TheFullAndTheShortPathRunEveryStepInOrder) {
    const double t = now();
    const std::string domain = server_->domain();
    auto at = [&](const std::string& user) { return user + "@" + domain; };
    accounts_->setUser("alice", Value{
        {"history", Value::array({ServiceAccounts::chatItem(at("dave"), at("alice"), "d1", "hello", t - 900),
                                  ServiceAccounts::chatItem(at("dave"), at("alice"), "d2", "still there?", t - 800, 1, false)})},
        {"unread", Value::array({"d2"})},
        {"tree", {{"D", "Staff"}, {"UL", Value::array()},
                  {"SD", Value::array({Value{{"D", "Sales"}, {"SD", Value::array()},
                                             {"UL", Value::array({Value{{"U", "bob"}, {"N", "Bob"}, {"W", "bob"}},
                                                                  Value{{"U", "carol"}, {"N", "Carol"}, {"W", "carol"}}})}}})}}},
        {"invites", Value::array({Value{{"I", "carol"}, {"B", "hello from carol"}, {"T", 1700000000}}})},
        {"settings", {{"kStickJidDic", {{"value", Value{{at("dave"), true}}.dump()}, {"version", 1}}}}},
    });
    accounts_->setCard(at("alice"), Value{{"username", "alice"}, {"nickname", "Alice"}, {"type", "merchant"},
                                          {"imageurl", "head/alice.png?v=1"}, {"V", "1"}});
    accounts_->setFile("/file/head/alice.png", "a picture");
    accounts_->setFile("/file/pic/dave.jpg", "dave's picture");
    accounts_->setProfile("dave", Value{{"username", "dave"}, {"nickname", "Dave"},
                                        {"imageurl", service_.url("/file/pic/dave.jpg")}});
    accounts_->setStatus(at("bob"), "online");
    settings().setAppObject("00ff", "myToken");
    manager_->setIsMerchant(true);

    NotificationLog log({N::kNotificationOfflineMessageUpdate, N::kNotifyUserOnlineStateUpdate,
                         N::kMyHeaderImgaeUpdate, N::kFriendListUpdate});
    ASSERT_TRUE(loginAlice()) << server_->logTail();
    settleAll();

    EXPECT_EQ(syncPaths(), (std::vector<std::string>{
                               P::kGetDepInfo,         // roster and organisation caches
                               P::kGetHistory,         // offline one-to-one history
                               P::kGetUserVcardInfo,   // the profile of a sender the store lacked
                               "/file/pic/dave.jpg",   //   with its head image
                               P::kReadState,          // read states
                               P::kGetVcardInfo,       // my card
                               "/file/head/alice.png", //   and my head image
                               P::kSetUserKey,         // the push token (then the usage events)
                               P::kGetInviteInfo,      // friend requests
                               P::kGetPerson,          // cloud settings
                           }));
    EXPECT_EQ(usageUploads(), 1u);
    EXPECT_EQ(only(P::kGetDepInfo).body, "strid=alice&u=alice&k=K-alice");
    const Value history = json(only(P::kGetHistory));
    EXPECT_EQ(history["User"], "alice");
    EXPECT_EQ(history["Host"], domain);
    EXPECT_NEAR(history["Time"].get<double>(), t - 172800, 5);
    EXPECT_EQ(only(P::kGetUserVcardInfo).body, "u=alice&k=K-alice&strid=dave");
    EXPECT_EQ(json(only(P::kReadState)), Value::array({Value{{"get_unread", "true"}, {"msg_ids", Value::array({"d2"})}}}));
    EXPECT_EQ(json(only(P::kGetVcardInfo)),
              Value::array({Value{{"domain", domain}, {"users", Value::array({Value{{"user", "alice"}, {"version", "0"}}})}}}));
    EXPECT_EQ(only(P::kSetUserKey).rawQuery,
              "username=alice&domain=" + domain + "&mackey=00ff&u=alice&k=K-alice&os=ios&version=1.0.7");
    EXPECT_EQ(json(only(P::kGetInviteInfo)), (Value{{"user", "alice"}, {"time", 0}}));
    EXPECT_EQ(json(only(P::kGetPerson))[0], (Value{{"key", "kStickJidDic"}, {"version", "0"}}));
    EXPECT_EQ(service_.requestCount(P::kSetPerson), 0u);
    ASSERT_EQ(service_.requestCount(P::kGetUserStatus), 1u);

    // What the steps left behind.
    EXPECT_EQ(row("d1")["MsgState"], 16);
    EXPECT_EQ(row("d2")["MsgState"], 0);
    EXPECT_EQ(manager_->getUserInfoByRTX("carol")["DescInfo"], "Staff/Sales/");
    EXPECT_TRUE(manager_->isMerchant());
    EXPECT_TRUE(manager_->isUserOnline(at("bob")));
    EXPECT_TRUE(manager_->isStickWithJid(at("dave")));
    EXPECT_EQ(db().selectFriendInfoWithXmppId(at("bob"))["Name"], "Bob");
    EXPECT_EQ(db().selectFriendNotifys()[0]["UserInfo"], "hello from carol");
    EXPECT_EQ(settings().appObjectForKey("tokenSaved"), true);
    for (const char* name : {N::kNotificationOfflineMessageUpdate, N::kNotifyUserOnlineStateUpdate,
                             N::kMyHeaderImgaeUpdate, N::kFriendListUpdate}) {
        EXPECT_EQ(log.count(name), 1u) << name;
    }

    // A second key presence in the same process: the short path, asking the
    // history from the newest stored message.
    service_.clearRequests();
    const int64_t newest = db().lastestMessageTime();
    raise(XmppEventRemoteKeyAndSystemTime, Value{{"RemoteKey", "K-alice"}, {"SystemTime", now()}});
    ASSERT_TRUE(waitUntil([&] { return service_.requestCount(P::kGetInviteInfo) > 0; }, 20));
    settleAll();
    EXPECT_EQ(syncPaths(), (std::vector<std::string>{P::kGetHistory, P::kReadState, P::kGetInviteInfo}));
    EXPECT_EQ(usageUploads(), 1u);
    EXPECT_EQ(json(only(P::kGetHistory))["Time"], newest);
    EXPECT_EQ(json(only(P::kGetInviteInfo))["time"], 1700000000);
    EXPECT_EQ(service_.requestCount(P::kGetUserStatus), 1u);
}

// The service's friend list replaces the stored one, an empty one included
// (a server that does not answer keeps it: ImLoginProsody).
class ImEmptyFriendList : public ImProsodyFixture {
protected:
    void SetUp() override {
        extraProsodyConfig_ = "zarvo_friends = { alice = '[]' }\n";
        ImProsodyFixture::SetUp();
    }
};

TEST_F(ImEmptyFriendList, AnEmptyListFromTheServiceEmptiesTheStoredOne) {
    openStoreAs("alice", "pa-ss");
    db().insertFriendWithUserId(std::string("carol"), std::string("carol@localhost"), std::string("Carol"),
                                std::string(""), std::string(""), std::string(""), Value(), 1, 1);
    IMDataManager::shareInstance()->closeDataBase();
    NotificationLog log({N::kFriendListUpdate});
    ASSERT_TRUE(loginAlice()) << server_->logTail();
    EXPECT_TRUE(db().selectFriendInfoWithXmppId(std::string("carol@localhost")).is_null());
    ASSERT_TRUE(log.waitFor(N::kFriendListUpdate));

    // Deleting someone the server does not list as a friend fails and
    // changes nothing; the verification mode and the receive limit are
    // answered by the server's friend protocol.
    db().insertFriendWithUserId(std::string("dave"), std::string("dave@localhost"), std::string("Dave"),
                                std::string(""), std::string(""), std::string(""), Value(), 1, 1);
    EXPECT_FALSE(manager_->deleteFriendWithXmppId("dave@localhost", 2));
    EXPECT_FALSE(db().selectFriendInfoWithXmppId(std::string("dave@localhost")).is_null());
    EXPECT_TRUE(manager_->getVerifyFreindModeWithXmppId("dave@localhost"));
    EXPECT_TRUE(manager_->setReceiveMsgLimitWithMode(1));
}

}  // namespace
