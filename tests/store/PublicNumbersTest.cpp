// Public accounts and their messages, the reply index, and bulk read states.
#include "StoreTestSupport.h"

using base::Value;
using Opt = IMDataManager::OptString;

namespace {

class PublicNumbersTest : public StoreTest {
protected:
    Opt s(const std::string& text) { return text; }
    // Stores a public-account message from svc to alice, content "body <id>", platform 7,
    // incoming, state 0.
    void publicMessage(const std::string& id, const std::string& account, int64_t date, int type = 1) {
        store_->insetPublicNumberMsgWihtMsgId(id, account, std::string("svc"), std::string("alice"), "body " + id, 7, type,
                                              0, 1, date, 0);
    }
    // Stores an ordinary message with content "text <id>" on platform 0.
    void message(const std::string& id, const std::string& session, int64_t date, int state = 0, int direction = 1,
                 int type = 1) {
        store_->insertMessageWihtMsgId(id, session, std::string("from"), std::string("to"), "text " + id, 0, type, state,
                                       direction, date, 0);
    }
    // Joins MsgId=State pairs of the rows matching the spliced SQL condition, ordered by MsgId; no
    // matching row gives the text "NULL".
    std::string states(const std::string& where = "1") {
        return raw().scalar("select group_concat(MsgId || '=' || State) from (select * from IM_Message where " + where +
                            " order by MsgId)");
    }
};

TEST_F(PublicNumbersTest, FollowedListReplacesAccountsButKeepsCards) {
    // robotEnName becomes the account id, rbt_ver its version and headerurl its header.
    store_->bulkInsertPublicNumbers(Value::array({{{"robotEnName", "news"}, {"robotCnName", "News"}, {"rbt_ver", "5"},
                                                   {"headerurl", "http://files/a/b/c.png"}, {"robotDesc", "d"}}}));
    publicMessage("p1", "news@example.com", 10);
    // news, whose card exists, is kept; weather has no card yet and its version reads -1.
    store_->checkPublicNumbers({"news", "weather"});
    auto versions = store_->getPublicNumberVersionList();
    EXPECT_EQ(versions, Value::array({{{"robot_name", "news"}, {"version", 5}}, {{"robot_name", "weather"}, {"version", -1}}}));
    auto card = store_->getPublicNumberCardByJId(s("news@example.com"));
    // HeaderSrc keeps only the last path segment of headerurl, and LastUpdateTime comes from
    // rbt_ver.
    EXPECT_EQ(card["HeaderSrc"], "c.png");
    EXPECT_EQ(card["PublicNumberInfo"]["robotDesc"], "d");  // the whole card, restored
    EXPECT_EQ(card["LastUpdateTime"], 5);
    EXPECT_EQ(card["PublicNumberType"], 0);

    // Dropping news from the list removes its card; an empty list removes every account, so the
    // version list turns null.
    store_->checkPublicNumbers({"weather"});
    EXPECT_TRUE(store_->getPublicNumberCardByJId(s("news@example.com")).is_null());
    store_->checkPublicNumbers({});
    EXPECT_TRUE(store_->getPublicNumberVersionList().is_null());
    EXPECT_TRUE(store_->checkPublicNumberMsgById(s("p1")));  // messages stay
}

TEST_F(PublicNumbersTest, CardBatchWithoutAnIdStoresNothing) {
    // The second card lacks robotEnName, so the whole batch is dropped, the complete first card
    // with it.
    store_->bulkInsertPublicNumbers(Value::array({{{"robotEnName", "a"}}, {{"robotCnName", "no id"}}}));
    EXPECT_TRUE(store_->getPublicNumberList().is_null());
    // An insert missing either the JID or the account id stores nothing.
    store_->insertPublicNumberXmppId(std::nullopt, s("x"), 1, s("X"), std::nullopt, std::nullopt, std::nullopt, nullptr, 1);
    store_->insertPublicNumberXmppId(s("x@example.com"), std::nullopt, 1, s("X"), std::nullopt, std::nullopt, std::nullopt,
                                     nullptr, 1);
    EXPECT_TRUE(store_->getPublicNumberList().is_null());
    // With both present, PublicNumberId holds the account id, not the JID.
    store_->insertPublicNumberXmppId(s("x@example.com"), s("x"), 2, s("X"), s("x.png"), s("desc"), s("xx|"),
                                     Value::binary({1}), 3);
    EXPECT_EQ(raw().query("select PublicNumberId, PublicNumberType, Name, HeaderSrc, DescInfo, SearchIndex, LastUpdateTime "
                          "from IM_Public_Number")[0],
              (RawDb::Row{"x", "2", "X", "x.png", "desc", "xx|", "3"}));
    // Deletion goes by that account id, so the JID matches no row.
    store_->deletePublicNumberId(s("x@example.com"));  // an id, not a JID
    EXPECT_FALSE(store_->getPublicNumberList().is_null());
    store_->deletePublicNumberId(s("x"));
    EXPECT_TRUE(store_->getPublicNumberList().is_null());
}

TEST_F(PublicNumbersTest, AccountListAndSearchCarryTheNewestMessage) {
    store_->bulkInsertPublicNumbers(Value::array({{{"robotEnName", "news"}, {"robotCnName", "News"}},
                                                  {{"robotEnName", "weather"}, {"robotCnName", "Weather"}, {"searchIndex", "tianqi|"}},
                                                  {{"robotEnName", "quiet"}, {"robotCnName", "Quiet"}}}));
    publicMessage("n1", "news@example.com", 100);
    publicMessage("n2", "news@example.com", 300);
    publicMessage("w1", "weather@example.com", 200);
    // Accounts come newest message first, each with that message's content and time; quiet has no
    // message, comes last and lacks a Content key.
    auto list = store_->getPublicNumberList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["PublicNumberId"], "news");
    EXPECT_EQ(list[0]["Content"], "body n2");
    EXPECT_EQ(list[0]["LastUpdateTime"], 300);
    EXPECT_EQ(list[1]["Content"], "body w1");
    EXPECT_EQ(list[2]["PublicNumberId"], "quiet");
    EXPECT_FALSE(list[2].contains("Content"));

    // The search matches searchIndex ignoring case; no match gives null.
    auto found = store_->searchPublicNumberListByKeyStr(s("TIAN"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["Name"], "Weather");
    EXPECT_TRUE(store_->searchPublicNumberListByKeyStr(s("zzz")).is_null());
}

TEST_F(PublicNumbersTest, PublicMessagesAndTheirPages) {
    publicMessage("a", "news@example.com", 1);
    // A repeated id keeps the first row and its time of 1.
    publicMessage("a", "news@example.com", 99);  // keeps the first row
    publicMessage("b", "news@example.com", 2, 6);
    publicMessage("c", "news@example.com", 3, 10);
    publicMessage("d", "news@example.com", 4);
    EXPECT_EQ(raw().scalar("select LastUpdateTime from IM_Public_Number_Message where MsgId = 'a'"), "1");
    // Types 6 and 10 are excluded, leaving a and d, newest first; 9 matches no row.
    auto page = store_->getMsgListByPublicNumberId(s("news@example.com"), 10, 0, {6, 9, 10});
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0], (Value{{"MsgId", "d"}, {"XmppId", "news@example.com"}, {"From", "svc"}, {"To", "alice"},
                              {"Content", "body d"}, {"Type", 1}, {"State", 0}, {"Direction", 1}, {"ReadedTag", 0},
                              {"LastUpdateTime", 4}}));
    // Without exclusions four rows remain; offset 1 with limit 2 returns two of them.
    EXPECT_EQ(store_->getMsgListByPublicNumberId(s("news@example.com"), 2, 1, {}).size(), 2u);
    // Offset 4 passes all four rows and gives null rather than an empty array.
    EXPECT_TRUE(store_->getMsgListByPublicNumberId(s("news@example.com"), 10, 4, {}).is_null());
    EXPECT_FALSE(store_->checkPublicNumberMsgById(s("zz")));
}

TEST_F(PublicNumbersTest, ReplyThreadsOfAGroup) {
    const std::string room = "room@conference.example.com";
    message("q1", room, 10);
    message("q2", room, 20);
    auto reply = [&](const std::string& id, const std::string& to, int64_t date) {
        store_->insertFSMsgWithMsgId(id, room, std::string("ann"), to, std::string("bob"), "re " + id, date, nullptr);
    };
    // No replies yet gives null.
    EXPECT_TRUE(store_->getFSMsgListByXmppId(s(room)).is_null());
    reply("r1", "q1", 30);
    reply("r2", "q2", 40);
    reply("r3", "q1", 50);
    reply("r4", "gone", 60);  // replies to a message no longer stored
    // r4 answers a message that is not stored; this second r1 is ignored, so r1 still answers q1.
    reply("r1", "q2", 70);    // a known id keeps its row

    // Only stored messages with replies become threads; q1 leads because its newest reply, r3 at
    // 50, is newer than q2's r2 at 40.
    auto threads = store_->getFSMsgListByXmppId(s(room));
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0]["MsgId"], "q1");  // newest reply first
    // MsgDate is the answered message's own date, 10.
    EXPECT_EQ(threads[0]["MsgDate"], 10);
    EXPECT_EQ(threads[0]["ReaderTag"], 0);
    auto& replies = threads[0]["ReplyMsgList"];
    // Replies in a thread are oldest first, r1 at 30 then r3 at 50.
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0], (Value{{"MsgId", "r1"}, {"xmppId", room}, {"fromUser", "ann"}, {"replyMsgId", "q1"},
                                 {"replyUser", "bob"}, {"content", "re r1"}, {"MsgDate", 30}}));
    EXPECT_EQ(replies[1]["MsgId"], "r3");
    EXPECT_EQ(threads[1]["MsgId"], "q2");

    // One thread fetched by the answered id has the same shape as a list entry.
    auto one = store_->getFSMsgListByReplyMsgId(s("q1"));
    ASSERT_EQ(one["ReplyMsgList"].size(), 2u);
    EXPECT_EQ(one["ReplyMsgList"][0]["MsgId"], "r1");
    // A reply target that is not stored, or an absent id, gives null.
    EXPECT_TRUE(store_->getFSMsgListByReplyMsgId(s("gone")).is_null());
    EXPECT_TRUE(store_->getFSMsgListByReplyMsgId(std::nullopt).is_null());
    EXPECT_TRUE(store_->getFSMsgListByXmppId(std::nullopt).is_null());

    // Rows whose replied messages are all gone: an empty list, not none.
    raw().exec("delete from IM_Message");
    EXPECT_EQ(store_->getFSMsgListByXmppId(s(room)), Value::array());

    // A batch with an item lacking a required key writes nothing.
    store_->bulkInsertFSMsgWithMsgList(Value::array({{{"MsgId", "b1"}, {"XmppId", room}, {"FromUser", "a"},
                                                      {"ReplyMsgId", "q1"}, {"MsgDate", 1}},
                                                     {{"MsgId", "b2"}, {"XmppId", room}, {"FromUser", "a"}, {"MsgDate", 1}}}));
    EXPECT_EQ(raw().scalar("select count(*) from IM_Friendster_Message where MsgId like 'b%'"), "0");
}

TEST_F(PublicNumbersTest, ReadMarksSetStatesUpToTheMark) {
    const std::string room = "room@conference.example.com";
    // Received room messages at 1000, 1001 and 1002, a sent one at 1000 in state 2, and messages
    // in another domain's room and in bob's conversation.
    message("g-in-old", room, 1000, 0, 1);
    message("g-in-edge", room, 1001, 0, 1);
    message("g-in-new", room, 1002, 0, 1);
    message("g-out", room, 1000, 2, 0);
    message("o-in", "room@conference.other.org", 1000, 0, 1);
    message("u-in", "bob@example.com", 1000, 0, 1);
    message("u-out", "bob@example.com", 1000, 2, 0);

    // 1001.999 s: up to and including second 1001; received messages only.
    store_->updateGroupMsgWihtMsgState(16, Value::array({{{"id", "room"}, {"t", 1001999}}}));
    EXPECT_EQ(states("XmppId = '" + room + "'"), "g-in-edge=16,g-in-new=0,g-in-old=16,g-out=2");
    // A domain key switches the room's domain to conference.other.org.
    store_->updateGroupMsgWihtMsgState(16, Value::array({{{"id", "room"}, {"domain", "conference.other.org"}, {"t", 5000000}}}));
    EXPECT_EQ(states("MsgId = 'o-in'"), "o-in=16");

    // A single-chat mark changes both directions.
    store_->updateUserMsgWihtMsgState(16, Value::array({{{"u", "bob"}, {"t", 1000000}}}));
    EXPECT_EQ(states("XmppId = 'bob@example.com'"), "u-in=16,u-out=16");
    // The item without "u" stops the whole batch: bob's rows stay 16 rather than turning 3.
    store_->updateUserMsgWihtMsgState(3, Value::array({{{"u", "bob"}, {"t", 1000000}}, {{"t", 1}}}));
    EXPECT_EQ(states("XmppId = 'bob@example.com'"), "u-in=16,u-out=16");  // an item without "u": nothing

    // Sets the state of each listed id, whatever its conversation.
    store_->bulkUpdateChatMsgWithMsgState(5, Value::array({{{"id", "g-in-new"}}, {{"id", "u-in"}}}));
    EXPECT_EQ(states("State = 5"), "g-in-new=5,u-in=5");
    // An item without "id" drops the whole batch, g-in-new included.
    store_->bulkUpdateChatMsgWithMsgState(6, Value::array({{{"id", "g-in-new"}}, {{"nope", 1}}}));
    EXPECT_EQ(states("State = 6"), "NULL");  // none

    // Received rows dated up to 1000 move to 7 from any state they held: g-in-old, o-in and u-in;
    // g-in-edge at 1001 and sent rows stay.
    store_->updateAllMsgWithMsgState(7, 1, 1000);
    EXPECT_EQ(states("State = 7"), "g-in-old=7,o-in=7,u-in=7");
    // Both directions of bob's conversation move to 8.
    store_->updateSystemMsgState(8, s("bob@example.com"));
    EXPECT_EQ(states("State = 8"), "u-in=8,u-out=8");
}

TEST_F(PublicNumbersTest, UnreadListShowsTheNewestRealMessagePerConversation) {
    // Gives bob a name that the unread list reports as Name.
    store_->InsertOrUpdateUserInfos(Value::array({{{"U", "bob"}, {"N", "Bob"}}}));
    message("b1", "bob@example.com", 100, 0, 1);
    message("b2", "bob@example.com", 150, 16, 1);
    message("bt", "bob@example.com", 160, 0, 0, 101);  // newest row is a timestamp row
    message("c1", "carl@example.com", 200, 0, 1);
    message("d1", "dan@example.com", 300, 16, 1);  // read: not listed
    // A conversation is listed when a received message is outside state 16, so dan is not; bob's
    // entry shows the newest message not of type 101, b2, although bt is newer and b2 itself is
    // read.
    auto list = store_->getNotReadMsgListWithMsgState(16, 1);
    ASSERT_EQ(list.size(), 2u);
    // carl leads with 200 and has no Name, as no user info is stored for carl.
    EXPECT_EQ(list[0]["XmppId"], "carl@example.com");
    EXPECT_FALSE(list[0].contains("Name"));
    EXPECT_EQ(list[1], (Value{{"MsgId", "b2"}, {"XmppId", "bob@example.com"}, {"NickName", "from"}, {"Content", "text b2"},
                              {"MsgType", 1}, {"MsgDirection", 1}, {"MsgDateTime", 150}, {"Name", "Bob"}}));

    store_->insertSessionWithSessionId(s("bob@example.com"), s("bob"), std::nullopt, 1, 1);
    publicMessage("p1", "news@example.com", 1);
    // Clearing history empties the messages table but leaves conversations and public-account
    // messages.
    store_->clearHistoryMsg();
    EXPECT_EQ(raw().scalar("select count(*) from IM_Message"), "0");
    EXPECT_EQ(raw().scalar("select count(*) from IM_SessionList"), "1");
    EXPECT_EQ(raw().scalar("select count(*) from IM_Public_Number_Message"), "1");
    EXPECT_TRUE(store_->getNotReadMsgListWithMsgState(16, 1).is_null());
}

}  // namespace
