/*
 * Tests XmppUserPresence, a presence table keyed by bare JID that posts each change as
 * "XmppUserPresenceNotification", and checks that XmppVCardManager returns null for a lookup. The
 * fixture collects every posted object into posted and unsubscribes in TearDown, because the
 * observer captures this.
 */
#include "xmpp/facade/XmppUserPresence.h"
#include "xmpp/facade/XmppVCardManager.h"

#include "base/NotificationCenter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using base::Value;

class UserPresence : public ::testing::Test {
protected:
    void SetUp() override {
        token_ = base::NotificationCenter::defaultCenter().addObserver(
            "XmppUserPresenceNotification", [this](const base::Notification& n) { posted.push_back(n.object); });
    }
    void TearDown() override { base::NotificationCenter::defaultCenter().removeObserver(token_); }

    XmppUserPresence table;
    std::vector<Value> posted;
    base::NotificationCenter::Token token_ = 0;
};

TEST_F(UserPresence, RecordsByBareJidAndPostsEachChange) {
    // Entries are stored under the bare JID, so the later "unavailable" from resource b replaces
    // "available" from resource a.
    table.user("bob@im.test/a", "available");
    table.user("bob@im.test/b", "unavailable");
    EXPECT_EQ(table.userPresence("bob@im.test").value_or(""), "unavailable");
    // allOnlineUser lists every bare JID with a record, even one whose stored state is
    // unavailable.
    EXPECT_EQ(table.allOnlineUser(), std::vector<std::string>{"bob@im.test"});
    // An "error" state changes nothing and posts nothing.
    table.user("bob@im.test/a", "error");
    EXPECT_EQ(table.userPresence("bob@im.test").value_or(""), "unavailable");
    // An empty state removes the record and posts the empty string, which makes three posts in
    // all.
    table.user("bob@im.test/a", "");
    EXPECT_FALSE(table.userPresence("bob@im.test"));
    EXPECT_EQ(posted, (std::vector<Value>{Value::parse(R"({"bob@im.test":"available"})"),
                                          Value::parse(R"({"bob@im.test":"unavailable"})"),
                                          Value::parse(R"({"bob@im.test":""})")}));
    EXPECT_FALSE(table.userPresenceStatus("nobody@im.test"));
}

TEST_F(UserPresence, FilterPutsOnlineFirstAndCountsDistinctUsers) {
    table.user("carol@im.test/x", "unavailable");  // gone offline, still listed
    table.user("bob@im.test/x", "available");
    std::vector<Value> roster = {
        Value::parse(R"({"jid":"zed@im.test"})"), Value::parse(R"({"jid":"carol@im.test/p"})"),
        Value::parse(R"({"jid":"bob@im.test"})"), Value::parse(R"({"jid":"bob@im.test/q"})"),
        Value::parse(R"({"jid":"amy@im.test"})")};
    int32_t count = -1;
    // Entries whose bare JID has a record come first, and entries without one follow. Each group
    // ends up in JID order, as the expected list shows. The count is the number of distinct bare
    // JIDs found, here 2 (bob and carol).
    auto sorted = table.filterOnlineUserWithRotserList(roster, &count);
    EXPECT_EQ(count, 2);
    std::vector<std::string> order;
    for (const auto& e : sorted) order.push_back(e["jid"].get<std::string>());
    EXPECT_EQ(order, (std::vector<std::string>{"bob@im.test", "bob@im.test/q", "carol@im.test/p",
                                               "amy@im.test", "zed@im.test"}));
    // The caller's vector is changed in place: each entry gains an "online" flag.
    EXPECT_EQ(roster[0]["online"], false);
    EXPECT_EQ(roster[1]["online"], true);

    std::vector<Value> empty;
    EXPECT_TRUE(table.filterOnlineUserWithRotserList(empty, &count).empty());
    // An empty roster gives an empty result and sets the count to 0.
    EXPECT_EQ(count, 0);
}

TEST(XmppVCardManagerTest, AnswersNothing) {
    EXPECT_EQ(XmppVCardManager::sharedInstance().vcardWithJid("bob@im.test"), nullptr);
}

}  // namespace
