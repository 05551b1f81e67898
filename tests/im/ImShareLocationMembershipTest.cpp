// Who may take part in a live location share: positions and quits count only
// from members of an open share (the starter from its start message, the
// others by their join), a share this user starts takes joins, and every
// share is forgotten at logout.
#include "ImManagerFixture.h"

#include "im/manager/ImNotifications.h"
#include "service/ServicePaths.h"

#include "xmpp/facade/XmppEventType.h"

namespace share_location_membership_test {

using base::Value;
namespace N = ImNotifications;
using Users = std::optional<std::vector<std::string>>;

class ImShareLocationMembership : public ImManagerFixture {
protected:
    void SetUp() override {
        ImManagerFixture::SetUp();
        openStoreAs("alice");
        log_ = std::make_unique<NotificationLog>(std::vector<std::string>{
            N::kBeignShareLocation, N::kJoinShareLocation, N::kShareLocationInfo, N::kQuitShareLocation,
            N::kEndShareLocation});
    }
    void TearDown() override {
        log_.reset();
        ImManagerFixture::TearDown();
    }
    void invite(const std::string& from, const std::string& shareId) {
        Value invitation = chatPayload(from, "INV-" + shareId, "sharing", now(), 8192);
        invitation["extendInfo"] = Value{{"shareId", shareId}, {"fromId", from + "@localhost"}}.dump();
        raise(XmppEventChatMsg, invitation);
        settle();
    }
    // One stanza through; the notifications it brought.
    std::vector<std::string> stanza(const std::string& user, int type, const std::string& shareId,
                                    const std::string& text = "") {
        log_->clear();
        raise(XmppEventShareLocationMsg,
              Value{{"fromId", user}, {"domain", "localhost"}, {"msg", text}, {"stamp", now()},
                    {"shareId", shareId}, {"payformType", 1}, {"msgType", type}, {"extendInfo", ""}});
        settle();
        return log_->sequence();
    }
    Users users(const std::string& shareId) { return manager_->getShareLocationUsersByShareLocationId(shareId); }

    const std::string position_ = R"({"latitude":"39.921337","longitude":"116.410369","direction":"0"})";
    std::unique_ptr<NotificationLog> log_;
};

TEST_F(ImShareLocationMembership, OnlyMembersOfTheShareMoveMarkersOrLeaveIt) {
    invite("bob", "S1");
    ASSERT_EQ(users("S1"), Users({"bob@localhost"}));

    // Mallory never joined: neither her positions nor her quit count.
    EXPECT_TRUE(stanza("mallory", 2, "S1", position_).empty());
    EXPECT_TRUE(stanza("mallory", 3, "S1").empty());
    EXPECT_EQ(users("S1"), Users({"bob@localhost"}));

    // The starter's own positions are taken, naming their share.
    EXPECT_EQ(stanza("bob", 2, "S1", position_), std::vector<std::string>{N::kShareLocationInfo});
    const auto info = log_->named(N::kShareLocationInfo).at(0);
    EXPECT_EQ(info.userInfo["shareId"], "S1");
    EXPECT_EQ(info.message->from, "bob@localhost");

    // A member of another share is no member of this one.
    invite("carol", "S2");
    EXPECT_TRUE(stanza("carol", 2, "S1", position_).empty());
    EXPECT_EQ(stanza("carol", 2, "S2", position_), std::vector<std::string>{N::kShareLocationInfo});

    // Once she joined she counts.
    EXPECT_EQ(stanza("mallory", 1, "S1", "Join Share Location"), std::vector<std::string>{N::kJoinShareLocation});
    EXPECT_EQ(stanza("mallory", 2, "S1", position_), std::vector<std::string>{N::kShareLocationInfo});
    EXPECT_EQ(stanza("mallory", 3, "S1"), std::vector<std::string>{N::kQuitShareLocation});
    EXPECT_EQ(users("S1"), Users({"bob@localhost"}));
}

TEST_F(ImShareLocationMembership, AShareOfOneselfTakesJoinsThenTheirPositions) {
    ASSERT_TRUE(manager_->beginShareLocationToUserId("bob@localhost", "MINE"));
    settle();
    EXPECT_EQ(manager_->getShareLocationFromIdByShareLocationId("MINE"), "alice@localhost");
    // Nobody joined yet: a position is nobody's.
    EXPECT_TRUE(stanza("bob", 2, "MINE", position_).empty());
    EXPECT_EQ(stanza("bob", 1, "MINE", "Join Share Location"), std::vector<std::string>{N::kJoinShareLocation});
    EXPECT_EQ(users("MINE"), Users({"bob@localhost"}));
    EXPECT_EQ(stanza("bob", 2, "MINE", position_), std::vector<std::string>{N::kShareLocationInfo});
    EXPECT_EQ(stanza("bob", 3, "MINE"), (std::vector<std::string>{N::kQuitShareLocation, N::kEndShareLocation}));
    // A share that someone else made up is none of this user's.
    EXPECT_TRUE(stanza("bob", 1, "MADE-UP", "Join Share Location").empty());
    EXPECT_EQ(users("MADE-UP"), std::nullopt);
}

TEST_F(ImShareLocationMembership, LogoutForgetsEveryShare) {
    const size_t uploads = service_.requestCount(ServicePaths::kUsageUpload);
    raise(XmppEventRemoteKeyAndSystemTime, Value{{"RemoteKey", "K-1"}, {"SystemTime", now()}});
    ASSERT_TRUE(waitUntil([&] { return service_.requestCount(ServicePaths::kUsageUpload) > uploads; }));
    settle();
    invite("bob", "S1");
    ASSERT_TRUE(manager_->beginShareLocationToUserId("carol@localhost", "MINE"));
    settle();
    ASSERT_EQ(users("S1"), Users({"bob@localhost"}));

    manager_->quitLogin();
    EXPECT_EQ(users("S1"), std::nullopt);
    EXPECT_EQ(manager_->getShareLocationIdByJid("bob@localhost"), std::nullopt);
    EXPECT_EQ(manager_->getShareLocationFromIdByShareLocationId("S1"), std::nullopt);
    EXPECT_EQ(manager_->getShareLocationFromIdByShareLocationId("MINE"), std::nullopt);
    // What was a share before is no share now.
    EXPECT_TRUE(stanza("bob", 2, "S1", position_).empty());
}

}  // namespace share_location_membership_test
