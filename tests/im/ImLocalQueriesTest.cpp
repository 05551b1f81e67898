// The read side the screens ask of the manager: reply threads, the unread
// list, presence codes, removing conversations, and the offered status query.
#include "ImSyncFixture.h"

#include "im/manager/ImNotifications.h"

#include "service/ServicePaths.h"

#include "xmpp/facade/XmppUserPresence.h"

#include <map>
#include <set>

namespace {

using base::Value;
namespace N = ImNotifications;
namespace P = ServicePaths;

// Signs in, then clears the recorded requests, so each test sees only the service calls it makes
// itself.
class ImLocalQueries : public ImSyncFixture {
protected:
    void SetUp() override {
        ImSyncFixture::SetUp();
        signIn();
        service_.clearRequests();
    }
};

TEST_F(ImLocalQueries, AReplyThreadHoldsTheRepliedMessageAndEachReply) {
    const std::string group = room("g1");
    // The replied-to message "main" is stored first, then three replies from carol that point back
    // to it by id.
    db().insertMessageWihtMsgId(std::string("main"), group, std::string("bob"), std::nullopt, std::string("question?"),
                                1, 1, 16, 1, 1700000000, 1);
    for (int i = 0; i < 3; ++i) {
        db().insertFSMsgWithMsgId("re" + std::to_string(i), group, std::string("carol"), std::string("main"),
                                  std::string("bob"), "answer " + std::to_string(i), 1700000010 + i, Value(0));
    }
    // Messages come back grouped by the message they reply to, so one main message with three
    // replies gives a single thread.
    const auto threads = manager_->getFSMsgByXmppId(group);
    ASSERT_EQ(threads.size(), 1u);
    const auto& thread = threads[0];
    EXPECT_EQ(thread.mainMsg->messageId(), "main");
    EXPECT_EQ(thread.mainMsg->messageDirection, 1);
    EXPECT_EQ(thread.mainMsg->nickName, "bob");
    ASSERT_EQ(thread.replyMsgList.size(), 3u);
    // The set checks that the three replies are distinct messages and not one message listed three
    // times.
    std::set<std::string> ids;
    for (const auto& reply : thread.replyMsgList) {
        ids.insert(reply->messageId());
        EXPECT_EQ(reply->replyMsgId, "main");
        EXPECT_EQ(reply->messageType, 1);
    }
    EXPECT_EQ(ids.size(), 3u);
    const auto one = manager_->getFSMsgByMsgId("main");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->replyMsgList.size(), 3u);
    // An unknown id gives an empty result.
    EXPECT_FALSE(manager_->getFSMsgByMsgId("nothing"));
}

TEST_F(ImLocalQueries, TheUnreadListNamesSystemNoticesAndGroupsWithoutCards) {
    // Three kinds of conversation are stored: the system-notice jid, a group that has no stored
    // card, and a one-to-one chat with bob.
    storeMessage("n1", KX_IMManager::kSystemMessageJid, 1700000000);
    db().insertMessageWihtMsgId(std::string("g"), room("nocard"), std::string("bob"), std::nullopt, std::string("hi"),
                                1, 1, 0, 1, 1700000001, 1);
    storeMessage("b1", jid("bob"), 1700000002);
    std::map<std::string, Value> byJid;
    for (const auto& row : manager_->getNotReaderMsgList()) byJid[row["XmppId"]] = row;
    ASSERT_EQ(byJid.size(), 3u);
    EXPECT_EQ(byJid[KX_IMManager::kSystemMessageJid]["ChatType"], 3);
    EXPECT_EQ(byJid[KX_IMManager::kSystemMessageJid]["Name"], "系统消息");
    // ChatType is 3 for system notices, 2 for groups and 1 for people. A group without a card
    // falls back to its room name "nocard".
    EXPECT_EQ(byJid[room("nocard")]["ChatType"], 2);
    EXPECT_EQ(byJid[room("nocard")]["Name"], "nocard");
    EXPECT_EQ(byJid[jid("bob")]["ChatType"], 1);
}

TEST_F(ImLocalQueries, PresenceCodesFromTheXmppLayersTable) {
    // The presence table is one shared instance, so the test clears it at the end to keep bob and
    // carol out of later tests.
    auto& table = XmppUserPresence::sharedInstance();
    table.setUserPresenceStatus(jid("bob"), Value{{"show", "away"}, {"status", "lunch"}});
    table.setUserPresenceStatus(jid("carol"), Value{{"show", "dnd"}});
    std::string status;
    // Presence codes: "away" gives 0 and passes the status text out, "dnd" gives 1, and a jid with
    // no entry gives 2.
    EXPECT_EQ(manager_->getUserPrecenseStatus(jid("bob"), &status), 0);
    EXPECT_EQ(status, "lunch");
    EXPECT_EQ(manager_->getUserPrecenseStatus(jid("carol")), 1);
    EXPECT_EQ(manager_->getUserPrecenseStatus(jid("never-seen")), 2);
    table.clear();
}

TEST_F(ImLocalQueries, RemovingAConversationKeepsItsMessages) {
    storeMessage("kept", jid("bob"), 1700000000, 16);
    db().insertSessionWithSessionId(jid("bob"), std::string("bob"), std::string("kept"), 1700000000, 1);
    // The log records only the removal notification.
    NotificationLog log({N::kNotificationSessionListRemove});
    manager_->removeSessionById(jid("bob"));
    ASSERT_EQ(log.count(N::kNotificationSessionListRemove), 1u);
    EXPECT_EQ(log.named(N::kNotificationSessionListRemove)[0].object, jid("bob"));
    // The session row is gone, but the message row "kept" remains.
    EXPECT_TRUE(sessionRow(jid("bob")).is_null());
    EXPECT_FALSE(row("kept").is_null());
    manager_->deleteSessionList();
    // deleteSessionList posts the same removal notification with a null object, meaning every
    // session.
    EXPECT_TRUE(log.named(N::kNotificationSessionListRemove)[1].object.is_null());
}

TEST_F(ImLocalQueries, TheOfferedStatusQueryByIds) {
    service_.setResponse("POST", P::kGetOnlineStatus,
                         StandInResponse::json(R"({"strids":[{"strid":"bob","o":"online"},{"strid":"carol","o":"away"}]})"));
    manager_->PirunGetUserStatus({"bob", "carol"});
    const auto asked = requestsTo(P::kGetOnlineStatus);
    ASSERT_EQ(asked.size(), 1u);
    // The ids are joined with '|' (sent URL-encoded as %7C) and go with the user and key in one
    // POST body.
    EXPECT_EQ(asked[0].body, "strids=bob%7Ccarol&u=alice&k=K-1");
    EXPECT_TRUE(manager_->isUserOnline(std::string("bob")));
    // Only "online" counts as online; "away" does not.
    EXPECT_FALSE(manager_->isUserOnline(std::string("carol")));
}

}  // namespace
