// Live-location stanzas (event 211) after an invitation: the notifications in
// arrival order and the share's participant set at each step.
#include "ImManagerFixture.h"

#include "im/manager/ImNotifications.h"

#include "xmpp/facade/XmppEventType.h"

namespace share_location_receive_test {

using base::Value;
namespace N = ImNotifications;

// Logs the five share notifications together with the unread-count and session-list changes, so a
// step can show that positions change neither.
class ImShareLocationReceive : public ImManagerFixture {
protected:
    void SetUp() override {
        ImManagerFixture::SetUp();
        openStoreAs("alice");
        log_ = std::make_unique<NotificationLog>(std::vector<std::string>{
            N::kBeignShareLocation, N::kJoinShareLocation, N::kShareLocationInfo, N::kQuitShareLocation,
            N::kEndShareLocation, N::kMsgNotReadCountChange, N::kNotificationSessionListUpdate});
    }
    void TearDown() override {
        log_.reset();
        ImManagerFixture::TearDown();
    }
    // Builds one share-location payload. Type 1 is used for joins, 2 for positions and 3 for
    // quits.
    Value stanza(const std::string& user, int type, const std::string& shareId, const std::string& text = "") {
        return Value{{"fromId", user}, {"domain", "localhost"}, {"msg", text},       {"stamp", now()},
                     {"shareId", shareId}, {"payformType", 1}, {"msgType", type}, {"extendInfo", ""}};
    }
    // Raises one event, lets it through, and answers the notifications it
    // brought and the share's participants afterwards.
    std::pair<std::vector<std::string>, std::optional<std::vector<std::string>>> step(int32_t event, Value payload,
                                                                                       const std::string& shareId) {
        // Clearing the log first makes the returned sequence hold only what this one event caused.
        log_->clear();
        raise(event, std::move(payload));
        settle();
        // The participants are read after settle, so they reflect the state once the event has
        // been fully handled.
        return {log_->sequence(), manager_->getShareLocationUsersByShareLocationId(shareId)};
    }

    std::unique_ptr<NotificationLog> log_;
};

using Users = std::optional<std::vector<std::string>>;

TEST_F(ImShareLocationReceive, AShareRunsFromInvitationToItsEnd) {
    // A chat of type 8192 whose extendInfo names the share and its starter. This announces the
    // share, with the starter as its only participant.
    Value invitation = chatPayload("bob", "INV", "sharing", now(), 8192);
    invitation["extendInfo"] = R"({"shareId":"S1","fromId":"bob@localhost"})";
    auto [names, users] = step(XmppEventChatMsg, invitation, "S1");
    EXPECT_EQ(std::count(names.begin(), names.end(), N::kBeignShareLocation), 1);
    EXPECT_EQ(users, Users({"bob@localhost"}));

    // A join from someone who was not yet in the share adds them after the starter.
    std::tie(names, users) = step(XmppEventShareLocationMsg, stanza("carol", 1, "S1", "Join Share Location"), "S1");
    EXPECT_EQ(names, std::vector<std::string>{N::kJoinShareLocation});
    EXPECT_EQ(log_->entries()[0].object, "carol@localhost");
    EXPECT_EQ(users, Users({"bob@localhost", "carol@localhost"}));

    const std::string position = R"({"latitude":"31.2","longitude":"121.5","direction":"90"})";
    std::tie(names, users) = step(XmppEventShareLocationMsg, stanza("carol", 2, "S1", position), "S1");
    EXPECT_EQ(names, std::vector<std::string>{N::kShareLocationInfo});
    const auto info = log_->named(N::kShareLocationInfo)[0];
    EXPECT_EQ(info.object, "carol@localhost");
    EXPECT_EQ(info.message->message, position);
    EXPECT_EQ(info.message->from, "carol@localhost");
    EXPECT_EQ(users, Users({"bob@localhost", "carol@localhost"}));

    // The starter quitting removes only the starter; the share continues with the one participant
    // left.
    std::tie(names, users) = step(XmppEventShareLocationMsg, stanza("bob", 3, "S1", "Quit Share Location"), "S1");
    EXPECT_EQ(names, std::vector<std::string>{N::kQuitShareLocation});
    EXPECT_EQ(users, Users({"carol@localhost"}));

    // The last participant's quit posts both quit and end, with end naming that participant, and
    // the participant list becomes nullopt.
    std::tie(names, users) = step(XmppEventShareLocationMsg, stanza("carol", 3, "S1"), "S1");
    EXPECT_EQ(names, (std::vector<std::string>{N::kQuitShareLocation, N::kEndShareLocation}));
    EXPECT_EQ(log_->named(N::kEndShareLocation)[0].object, "carol@localhost");
    EXPECT_EQ(users, std::nullopt);
    // The conversation still names its share, and its starter is known.
    EXPECT_EQ(manager_->getShareLocationIdByJid("bob@localhost"), "S1");
    EXPECT_EQ(manager_->getShareLocationFromIdByShareLocationId("S1"), "bob@localhost");
    // Positions are neither stored nor counted.
    EXPECT_EQ(manager_->getNotReadMsgCountByJid(std::string("carol@localhost")), 0);
    EXPECT_TRUE(sessionRow("carol@localhost").is_null());
}

TEST_F(ImShareLocationReceive, StanzasWithoutAKnownShare) {
    // A share nobody announced is no share: its stanzas change nothing and
    // post nothing, whatever their kind.
    auto [names, users] = step(XmppEventShareLocationMsg, stanza("bob", 1, ""), "");
    EXPECT_TRUE(names.empty());
    std::tie(names, users) = step(XmppEventShareLocationMsg, stanza("bob", 3, "never"), "never");
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(users, std::nullopt);
    std::tie(names, users) = step(XmppEventShareLocationMsg, stanza("bob", 2, "unseen", "{}"), "unseen");
    EXPECT_TRUE(names.empty());
    std::tie(names, users) = step(XmppEventShareLocationMsg, stanza("bob", 1, "S9"), "S9");
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(users, std::nullopt);
    // Type 7 is none of the handled kinds, so even an otherwise well-formed stanza posts nothing.
    std::tie(names, users) = step(XmppEventShareLocationMsg, stanza("bob", 7, "S9"), "S9");
    EXPECT_TRUE(names.empty());
}

}  // namespace share_location_receive_test
