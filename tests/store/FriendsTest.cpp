// Friends, friend requests and the conversation list's deletion.
#include "StoreTestSupport.h"

using base::Value;
using Opt = IMDataManager::OptString;

namespace {

// s() wraps text in the optional string type the store's methods take. friendItem builds one fully
// filled entry, with UserInfo as an object, Version 3 and LastUpdateTime 100. friendIds lists the
// stored UserIds in sorted order, writing "NULL" for a null id.
class FriendsTest : public StoreTest {
protected:
    Opt s(const std::string& text) { return text; }
    Value friendItem(const std::string& user, const std::string& name) {
        return {{"UserId", user}, {"XmppId", user + "@example.com"}, {"Name", name}, {"SearchIndex", user + "|"},
                {"UserInfo", {{"dept", "R&D"}}}, {"Version", 3}, {"LastUpdateTime", 100}};
    }
    std::vector<std::string> friendIds() {
        std::vector<std::string> ids;
        for (const auto& row : raw().query("select UserId from IM_Friend_List order by UserId")) ids.push_back(row[0].value_or("NULL"));
        return ids;
    }
};

// A bulk insert replaces the whole list: after the second call b and c are gone. Entries with a
// missing or empty UserId are dropped, so only a and d remain. Version lands in IncrementVersion.
// UserInfo comes back as the original object, and the lookup does not return SearchIndex.
TEST_F(FriendsTest, FriendListReplacementKeepsOnlyTheListedFriends) {
    store_->bulkInsertFriendList(Value::array({friendItem("a", "A"), friendItem("b", "B"), friendItem("c", "C")}));
    Value noId = friendItem("x", "X");
    noId.erase("UserId");
    Value emptyId = friendItem("y", "Y");
    emptyId["UserId"] = "";
    store_->bulkInsertFriendList(Value::array({friendItem("a", "A2"), friendItem("d", "D"), noId, emptyId}));
    EXPECT_EQ(friendIds(), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(raw().query("select Name, IncrementVersion, LastUpdateTime from IM_Friend_List where UserId = 'a'")[0],
              (RawDb::Row{"A2", "3", "100"}));
    auto row = store_->selectFriendInfoWithUserId(s("a"));
    EXPECT_EQ(row["UserInfo"], (Value{{"dept", "R&D"}}));  // restored from its archive
    EXPECT_FALSE(row.contains("SearchIndex"));
}

// An entry without an XmppId is matched by its UserId. Repeating it, through bulk or single
// insert, replaces the row instead of adding one, while a different user gets its own row.
TEST_F(FriendsTest, FriendsWithoutJidAreKeyedByTheirUser) {
    Value keyless = {{"UserId", "k"}, {"Name", "K1"}};
    store_->bulkInsertFriendList(Value::array({keyless}));
    keyless["Name"] = "K2";
    store_->bulkInsertFriendList(Value::array({keyless}));
    EXPECT_EQ(raw().query("select Name from IM_Friend_List"), (std::vector<RawDb::Row>{{"K2"}}));

    // The single insert follows the same rule: one keyless row per user,
    // the latest one.
    store_->insertFriendWithUserId(s("k"), std::nullopt, s("K3"), std::nullopt, std::nullopt, std::nullopt, nullptr, 1, 1);
    EXPECT_EQ(raw().query("select Name from IM_Friend_List"), (std::vector<RawDb::Row>{{"K3"}}));
    store_->insertFriendWithUserId(s("j"), std::nullopt, s("J1"), std::nullopt, std::nullopt, std::nullopt, nullptr, 1, 1);
    EXPECT_EQ(raw().query("select UserId, Name from IM_Friend_List order by UserId"),
              (std::vector<RawDb::Row>{{"j", "J1"}, {"k", "K3"}}));
}

// The single insert keeps a stored friend: the second call for li leaves Li, 50 and 2 untouched.
// Calls with an absent or empty UserId store nothing, so one row remains. The lookup returns only
// the fields shown, without SearchIndex, times or version.
TEST_F(FriendsTest, SingleInsertIsPlainAndKeepsAStoredFriend) {
    store_->insertFriendWithUserId(s("li"), s("li@example.com"), s("Li"), s("li|"), s("desc"), s("li.png"),
                                   Value{{"k", 1}}, 50, 2);
    store_->insertFriendWithUserId(s("li"), s("li@example.com"), s("Changed"), std::nullopt, std::nullopt, std::nullopt,
                                   nullptr, 60, 3);
    store_->insertFriendWithUserId(std::nullopt, s("x@example.com"), s("X"), std::nullopt, std::nullopt, std::nullopt,
                                   nullptr, 1, 1);
    store_->insertFriendWithUserId(s(""), s("y@example.com"), s("Y"), std::nullopt, std::nullopt, std::nullopt, nullptr, 1, 1);
    EXPECT_EQ(raw().query("select Name, SearchIndex, DescInfo, HeaderSrc, LastUpdateTime, IncrementVersion from IM_Friend_List"),
              (std::vector<RawDb::Row>{{"Li", "li|", "desc", "li.png", "50", "2"}}));
    auto row = store_->selectFriendInfoWithXmppId(s("li@example.com"));
    EXPECT_EQ(row, (Value{{"UserId", "li"}, {"XmppId", "li@example.com"}, {"Name", "Li"}, {"DescInfo", "desc"},
                          {"HeaderSrc", "li.png"}, {"UserInfo", {{"k", 1}}}}));
}

// An empty list reads as null, not as an empty array. Here the stored order is b, a, then n, which
// has no Name. Deleting by XmppId and by UserId leaves n, and a lookup with an absent user gives
// null.
TEST_F(FriendsTest, ListOrderAndDeletions) {
    EXPECT_TRUE(store_->selectFriendList().is_null());
    store_->bulkInsertFriendList(Value::array({friendItem("a", "a"), friendItem("b", "b"), {{"UserId", "n"}, {"XmppId", "n@x"}}}));
    std::vector<std::string> names;
    for (const auto& row : store_->selectFriendList()) names.push_back(row.value("Name", std::string("NULL")));
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "NULL"}));
    EXPECT_EQ(store_->getFriendListMaxIncrementVersion(), 0);

    store_->deleteFriendListWithXmppId(s("a@example.com"));
    store_->deleteFriendListWithUserId(s("b"));
    EXPECT_EQ(friendIds(), (std::vector<std::string>{"n"}));
    store_->deleteFriendList();
    EXPECT_TRUE(store_->selectFriendList().is_null());
    EXPECT_TRUE(store_->selectFriendInfoWithUserId(std::nullopt).is_null());
}

// With no requests stored, the maximum time is 0 and the last request is null. A later request
// with a stored JID replaces the earlier one. Listed requests omit LastUpdateTime, while the last
// request and the maximum both come from the newest time, 400.
TEST_F(FriendsTest, FriendRequests) {
    EXPECT_EQ(store_->getMaxTimeFriendNotify(), 0);
    EXPECT_TRUE(store_->getLastFriendNotify().is_null());
    store_->bulkInsertFriendNotifyList(Value::array(
        {{{"UserId", "a"}, {"XmppId", "a@example.com"}, {"Name", "A"}, {"UserInfo", "hello"}, {"LastUpdateTime", 100}},
         {{"UserId", "b"}, {"XmppId", "b@example.com"}, {"Name", "B"}, {"State", 1}, {"Version", 9}, {"LastUpdateTime", 300}}}));
    store_->insertFriendNotifyWihtUserId(s("c"), s("c@example.com"), s("C"), s("d"), s("c.png"), s("c|"), "hi", 4, 0, 200);
    // A new request from the same JID replaces the old one.
    store_->bulkInsertNotifyList(Value::array(
        {{{"UserId", "a"}, {"XmppId", "a@example.com"}, {"Name", "A again"}, {"Version", 7}, {"LastUpdateTime", 400}}}));

    EXPECT_EQ(raw().query("select UserId, State, Version, LastUpdateTime from IM_Friend_Notify order by UserId"),
              (std::vector<RawDb::Row>{{"a", "0", "7", "400"}, {"b", "1", "0", "300"}, {"c", "0", "4", "200"}}));
    auto list = store_->selectFriendNotifys();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["Name"], "A again");
    EXPECT_FALSE(list[0].contains("LastUpdateTime"));
    EXPECT_EQ(list[2]["UserInfo"], "hi");
    auto last = store_->getLastFriendNotify();
    EXPECT_EQ(last["LastUpdateTime"], 400);
    EXPECT_EQ(store_->getMaxTimeFriendNotify(), 400);

    store_->updateFriendNotifyWithXmppId(s("c@example.com"), 1);
    store_->updateFriendNotifyWithUserId(s("b"), 2);
    // Ordered by UserId, the states read a 0, b 2, c 1.
    EXPECT_EQ(raw().scalar("select group_concat(State) from (select State from IM_Friend_Notify order by UserId)"), "0,2,1");
    store_->deleteFriendNotifyWithUserId(s("b"));
    EXPECT_EQ(store_->selectFriendNotifys().size(), 2u);

    // Requests without a JID replace the earlier one of the same user.
    store_->insertFriendNotifyWihtUserId(s("k"), std::nullopt, s("K1"), std::nullopt, std::nullopt, std::nullopt, nullptr, 0, 0, 1);
    store_->insertFriendNotifyWihtUserId(s("k"), std::nullopt, s("K2"), std::nullopt, std::nullopt, std::nullopt, nullptr, 0, 0, 2);
    store_->bulkInsertFriendNotifyList(Value::array({{{"UserId", "k"}, {"Name", "K3"}}}));
    EXPECT_EQ(raw().query("select Name from IM_Friend_Notify where UserId = 'k'"), (std::vector<RawDb::Row>{{"K3"}}));
}

// Clearing the conversation list empties the session query but leaves message m stored.
TEST_F(FriendsTest, DeletingTheConversationListKeepsMessages) {
    store_->insertSessionWithSessionId(s("bob@example.com"), s("bob"), std::nullopt, 1, 1);
    store_->insertMessageWihtMsgId(s("m"), s("bob@example.com"), std::nullopt, std::nullopt, s("x"), 0, 1, 0, 1, 1, 0);
    store_->deleteSessionList();
    EXPECT_EQ(store_->getSessionListWithSingleChatType(1), Value::array());
    EXPECT_TRUE(store_->checkMsgId(s("m")));
}

// After closeDataBase the shared instance is null, and the fixture's store then answers null and 0
// instead of the stored friend.
TEST_F(FriendsTest, AfterClosingTheSharedStoreYieldsNothing) {
    store_->bulkInsertFriendList(Value::array({friendItem("a", "A")}));
    IMDataManager::shareInstance()->closeDataBase();
    EXPECT_EQ(IMDataManager::shareInstance(), nullptr);
    EXPECT_TRUE(store_->selectFriendList().is_null());
    EXPECT_EQ(store_->getMaxTimeFriendNotify(), 0);
}

}  // namespace
