// The four settings that follow a user: fetched by version from the
// stand-in, applied, the sticky set pruned of unknown groups and pushed back,
// and the versions the service answers kept.
#include "ImSyncFixture.h"

#include "im/manager/ImNotifications.h"

#include "service/ServicePaths.h"

#include "store/ZarvoUserCacheManager.h"

namespace {

using base::Value;
namespace N = ImNotifications;
namespace P = ServicePaths;

class ImCloudSettings : public ImSyncFixture {
protected:
    void SetUp() override {
        ImSyncFixture::SetUp();
        signIn();
        manager_->hooks().updateCollectionItems = [this](const Value& items) { stickers_.push_back(items); };
        service_.clearRequests();
    }
    Value versions() { return settings().userObjectForKey("kServiceConfigVersion"); }
    std::vector<Value> stickers_;
};

TEST_F(ImCloudSettings, TheServicesValuesAreAppliedAndThePrunedStickySetGoesBack) {
    db().bulkinsertGroups(Value::array({Value::array({room("known"), "known", 0})}));
    const Value sticky{{jid("bob"), true}, {room("unknown"), true}, {room("known"), true}};
    accounts_->setUser("alice", Value{{"settings", {
        {"kStickJidDic", {{"value", sticky.dump()}, {"version", 3}}},
        {"kChatColorInfo", {{"value", ""}, {"version", 2}}},
        {"kCurrentFontInfo", {{"value", R"({"kCurrentFontSize":17,"kCurrentFontName":"PingFang"})"}, {"version", 4}}},
        {"kCollectionCacheKey", {{"value", R"([{"httpUrl":"http://s/1.gif","imageName":"1","isGif":true}])"}, {"version", 5}}},
    }}});
    settings().setAppObject(Value{{"kMyBubbleColor", 1}}, "kChatColorInfo");
    NotificationLog log({N::kNotificationSessionListUpdate, N::kNotificationCurrentFontUpdate});

    manager_->updateUserServiceConfig();

    // With no versions stored every key is asked from version "0".
    auto fetched = requestsTo(P::kGetPerson);
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].rawQuery, "&" + serverQuery());
    EXPECT_EQ(fetched[0].header("content-type"), std::optional<std::string>("application/json"));
    EXPECT_EQ(json(fetched[0]), Value::array({Value{{"key", "kStickJidDic"}, {"version", "0"}},
                                              Value{{"key", "kChatColorInfo"}, {"version", "0"}},
                                              Value{{"key", "kCurrentFontInfo"}, {"version", "0"}},
                                              Value{{"key", "kCollectionCacheKey"}, {"version", "0"}}}));

    // Unknown groups leave the sticky set, which goes back to the service.
    const Value pruned{{jid("bob"), true}, {room("known"), true}};
    EXPECT_TRUE(manager_->isStickWithJid(jid("bob")));
    EXPECT_FALSE(manager_->isStickWithJid(room("unknown")));
    EXPECT_EQ(settings().userObjectForKey("kStickJidDic"), pruned);
    auto pushed = requestsTo(P::kSetPerson);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].rawQuery, "&" + serverQuery());
    EXPECT_EQ(json(pushed[0]), Value::array({Value{{"key", "kStickJidDic"}, {"value", pruned.dump()}}}));
    EXPECT_EQ(accounts_->user("alice")["settings"]["kStickJidDic"]["value"], pruned.dump());

    // An empty colour value brings back the built-in colours; the font is
    // kept as it came; the stickers go to their manager.
    EXPECT_TRUE(settings().appObjectForKey("kChatColorInfo").is_null());
    EXPECT_EQ(settings().appObjectForKey("kCurrentFontInfo"),
              (Value{{"kCurrentFontSize", 17}, {"kCurrentFontName", "PingFang"}}));
    ASSERT_EQ(stickers_.size(), 1u);
    EXPECT_EQ(stickers_[0][0]["httpUrl"], "http://s/1.gif");
    // Every version is kept; the push's version replaces the fetched one.
    EXPECT_EQ(versions(), (Value{{"kStickJidDic", 4}, {"kChatColorInfo", 2}, {"kCurrentFontInfo", 4},
                                 {"kCollectionCacheKey", 5}}));
    ASSERT_TRUE(log.waitFor(N::kNotificationCurrentFontUpdate));
    EXPECT_EQ(log.count(N::kNotificationSessionListUpdate), 1u);

    // The next fetch asks from the versions kept and finds nothing new.
    service_.clearRequests();
    manager_->updateUserServiceConfig();
    EXPECT_EQ(json(requestsTo(P::kGetPerson)[0])[0], (Value{{"key", "kStickJidDic"}, {"version", "4"}}));
    EXPECT_EQ(service_.requestCount(P::kSetPerson), 0u);

    // A key this client does not know only gets its version kept.
    service_.setResponse("POST", P::kGetPerson,
                         StandInResponse::json(R"({"ret":true,"data":[{"key":"kOther","value":"{}","version":6}]})"));
    manager_->updateUserServiceConfig();
    EXPECT_EQ(versions()["kOther"], 6);
    EXPECT_EQ(versions()["kStickJidDic"], 4);
}

TEST_F(ImCloudSettings, AStickyValueThatIsNoObjectChangesNothingButItsVersion) {
    manager_->setStickWithJid(jid("carol"), 1);
    service_.clearRequests();
    accounts_->setUser("alice", Value{{"settings", {{"kStickJidDic", {{"value", "not json"}, {"version", 9}}}}}});
    NotificationLog log({N::kNotificationSessionListUpdate});
    manager_->updateUserServiceConfig();
    settleAll();
    EXPECT_TRUE(manager_->isStickWithJid(jid("carol")));
    EXPECT_EQ(versions()["kStickJidDic"], 9);
    EXPECT_EQ(log.count(N::kNotificationSessionListUpdate), 0u);
    EXPECT_EQ(service_.requestCount(P::kSetPerson), 0u);
}

TEST_F(ImCloudSettings, APushIsAcceptedOnlyWhenEveryValueWasTaken) {
    accounts_->setUser("alice", Value{{"refuseSettings", Value::array({"kChatColorInfo"})}});
    const Value pushes = Value::array({Value{{"key", "kChatColorInfo"}, {"value", "{}"}},
                                       Value{{"key", "kCurrentFontInfo"}, {"value", "{}"}}});
    EXPECT_FALSE(manager_->setConfigForKeyValues(pushes));
    EXPECT_EQ(versions(), (Value{{"kCurrentFontInfo", 1}}));
    EXPECT_TRUE(manager_->setConfigForKeyValues(Value::array({pushes[1]})));
    EXPECT_EQ(versions(), (Value{{"kCurrentFontInfo", 2}}));

    service_.clearRequests();
    EXPECT_FALSE(manager_->setConfigForKeyValues(Value::array()));
    service_.setResponse("POST", P::kSetPerson, StandInResponse::json(R"({"ret":false})"));
    EXPECT_FALSE(manager_->setConfigForKeyValues(Value::array({pushes[1]})));
    EXPECT_EQ(service_.requestCount(P::kSetPerson), 1u);
    EXPECT_EQ(versions(), (Value{{"kCurrentFontInfo", 2}}));

    // A reply without values stores nothing and pushes nothing.
    service_.clearRequests();
    manager_->updateUserServiceConfig();
    EXPECT_EQ(service_.requestCount(P::kSetPerson), 0u);
    EXPECT_EQ(versions(), (Value{{"kCurrentFontInfo", 2}}));
}

}  // namespace
