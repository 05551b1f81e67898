// The messages table: storing and changing messages, time bounds, pages with
// the reply map, unread counts, reconciliation and search.
#include "StoreTestSupport.h"

#include "store/Database.h"
#include "store/DatabaseOperator.h"

#include <chrono>
#include <thread>

using base::Value;
using Opt = IMDataManager::OptString;

namespace {

const char* const kBob = "bob@example.com";

// Fixture over the store_ that StoreTest sets up; its helpers keep each call short and turn query
// results into id lists.
class MessagesTest : public StoreTest {
protected:
    // Wraps text as a present optional, so calls can mix present values with std::nullopt for
    // absent ones.
    Opt s(const std::string& text) { return text; }
    // Inserts a message from "from" to "to" on platform 2; with the defaults it is an incoming
    // (direction 1) text message in state 0.
    void add(const std::string& id, const std::string& session, int64_t date, int state = 0, int direction = 1,
             int type = 1, Opt content = std::string("text")) {
        store_->insertMessageWihtMsgId(id, session, std::string("from"), std::string("to"), content, 2, type, state,
                                       direction, date, 0);
    }
    // Collects one key per row in result order, with "-" where a row lacks the key; a result that
    // is not an array, such as null, yields an empty vector.
    std::vector<std::string> ids(const Value& rows, const char* key = "MsgId") {
        std::vector<std::string> out;
        if (rows.is_array()) {
            for (const auto& row : rows) out.push_back(row.value(key, std::string("-")));
        }
        return out;
    }
};

TEST_F(MessagesTest, InsertIgnoresKnownIdsAndAlwaysStoresReadTagZero) {
    // The last argument is 1 here, yet the stored ReadedTag checked below is 0.
    store_->insertMessageWihtMsgId(s("m1"), s(kBob), std::nullopt, std::nullopt, std::nullopt, 3, 1, 0, 1, 100, 1);
    // The same id again with other values: the row keeps its first From, Content and time, so a
    // known id is ignored, not updated.
    store_->insertMessageWihtMsgId(s("m1"), s(kBob), s("x"), s("y"), s("changed"), 3, 1, 0, 1, 200, 0);
    // A missing id or a missing conversation stores nothing, which leaves exactly one row.
    store_->insertMessageWihtMsgId(std::nullopt, s(kBob), s("x"), s("y"), s("no id"), 3, 1, 0, 1, 200, 0);
    store_->insertMessageWihtMsgId(s("m2"), std::nullopt, s("x"), s("y"), s("no conversation"), 3, 1, 0, 1, 200, 0);
    auto rows = raw().query("select MsgId, \"From\", Content, ReadedTag, ExtendedFlag, LastUpdateTime from IM_Message");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (RawDb::Row{"m1", std::nullopt, std::nullopt, "0", "0", "100"}));
    // A message row never holds a key for a NULL column.
    auto row = store_->getMsgsByMsgId(s("m1"));
    // Columns are renamed (Type to MsgType, State to MsgState, Direction to MsgDirection,
    // LastUpdateTime to MsgDateTime), and ReadedTag and ExtendedFlag are left out although both
    // hold 0.
    EXPECT_EQ(row, (Value{{"MsgId", "m1"}, {"Platform", 3}, {"MsgType", 1}, {"MsgState", 0}, {"MsgDirection", 1},
                          {"MsgDateTime", 100}, {"XmppId", kBob}}));
    EXPECT_TRUE(store_->checkMsgId(s("m1")));
    EXPECT_FALSE(store_->checkMsgId(s("m9")));
    // An absent id is answered with false.
    EXPECT_FALSE(store_->checkMsgId(std::nullopt));
}

TEST_F(MessagesTest, AWriteWaitsForAnotherReaderOfTheFileAndSaysWhenItFails) {
    // A second connection reading inside a transaction holds the file.
    RawDb reader(store_->dbPath());
    // The open transaction with a read keeps this second connection's hold on the file until its
    // commit, so the store's write has to wait.
    reader.exec("begin; select count(*) from IM_Message;");
    // The reader commits only after the insert returns, so a 0.2 time-out runs out first.
    store_->dbInstance()->database()->setBusyTimeout(0.2);
    EXPECT_FALSE(store_->insertMessageWihtMsgId(s("w1"), s(kBob), s("x"), s("y"), s("t"), 0, 1, 0, 1, 100, 0))
        << "a write that did not commit says so";
    reader.exec("commit;");
    // The failed insert left no row behind, even once the reader let go.
    EXPECT_FALSE(store_->checkMsgId(s("w1")));

    // With the default time-out the write waits for a reader that lets go.
    store_->dbInstance()->database()->setBusyTimeout(Database::kBusyTimeout);
    reader.exec("begin; select count(*) from IM_Message;");
    // The reader commits after 500 ms, which the default time-out has to outlast for the insert
    // below to succeed.
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        reader.exec("commit;");
    });
    EXPECT_TRUE(store_->insertMessageWihtMsgId(s("w2"), s(kBob), s("x"), s("y"), s("t"), 0, 1, 0, 1, 100, 0));
    // Joined before checking, so the commit has run and the thread does not outlive the reader it
    // captures.
    letGo.join();
    EXPECT_TRUE(store_->checkMsgId(s("w2")));
    // A duplicate id reports success, as the row it names is already stored.
    EXPECT_TRUE(store_->insertMessageWihtMsgId(s("w2"), s(kBob), s("x"), s("y"), s("again"), 0, 1, 0, 1, 100, 0))
        << "a message stored already is in the store";
}

TEST_F(MessagesTest, UpdatesOfOneMessage) {
    add("m1", kBob, 100, 1, 0);
    // Every column of m1 is replaced, its conversation included; the nullopt content becomes NULL,
    // ExtendedFlag takes 77 and ReadedTag still shows 0.
    store_->updateMessageWihtMsgId(s("m1"), s("other@example.com"), s("a"), s("b"), std::nullopt, 5, 3, 2, 0, 300, 1, 77);
    EXPECT_EQ(raw().query("select XmppId, \"From\", \"To\", Content, Platform, Type, State, Direction, LastUpdateTime, "
                          "ReadedTag, ExtendedFlag from IM_Message")[0],
              (RawDb::Row{"other@example.com", "a", "b", std::nullopt, "5", "3", "2", "0", "300", "0", "77"}));
    // An unknown id changes nothing and adds no row.
    store_->updateMessageWihtMsgId(s("ghost"), s(kBob), s("a"), s("b"), s("c"), 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(raw().scalar("select count(*) from IM_Message"), "1");

    // Revoking rewrites Content and sets Type to the given value, here -1.
    store_->revokeMessageByMsgId(s("m1"), s("revoked"), -1);
    store_->updateMessageWithExtendInfo(s("{\"k\":1}"), s("m1"));
    store_->updateMsgState(3, s("m1"));
    store_->updateMessageReadStateWithMsgId(s("m1"));
    // Each of the four calls touched its own column without undoing another's.
    EXPECT_EQ(raw().query("select Content, Type, ExtendedFlag, State, ReadedTag from IM_Message")[0],
              (RawDb::Row{"revoked", "-1", "{\"k\":1}", "3", "1"}));
    store_->updateMsgsContent(s("edited"), s("m1"));
    EXPECT_EQ(raw().scalar("select Content from IM_Message"), "edited");
}

TEST_F(MessagesTest, StateChangesAcrossMessages) {
    add("a", kBob, 1, 1, 0);
    add("b", kBob, 2, 1, 0);
    add("c", kBob, 3, 2, 0);
    add("d", "x@example.com", 4, 0, 1);
    // a and b, in state 1, move to 3; c in state 2 and d in state 0 keep theirs, giving 3,3,2,0 in
    // MsgId order.
    store_->updateMessageFromState(1, 3);
    EXPECT_EQ(raw().scalar("select group_concat(State) from (select State from IM_Message order by MsgId)"), "3,3,2,0");
    store_->updateMessageReadStateWithSessionId(s(kBob));
    EXPECT_EQ(raw().scalar("select group_concat(ReadedTag) from (select ReadedTag from IM_Message order by MsgId)"),
              "1,1,1,0");
    store_->deleteMessageByMessageId(s("a"), s("unused"));
    // a goes by its id and d with its whole conversation, leaving b and c.
    store_->deleteMessageWithXmppId(s("x@example.com"));
    EXPECT_EQ(raw().scalar("select group_concat(MsgId) from IM_Message"), "b,c");
}

TEST_F(MessagesTest, TimeBoundsRoundOutward) {
    struct Case {
        const char* name;
        // Spliced into a VALUES list after the first row's opening, so the third case closes that
        // row and adds a second one, y at 2000.
        const char* stored;  // SQL values of LastUpdateTime
        int64_t min;
        int64_t max;
    };
    // With no message the lower bound falls back to 1700000000 and the upper to 0; otherwise the
    // minimum rounds down and the maximum up, so 1000.4 gives 1000 and 1001.
    const std::vector<Case> cases = {
        {"no message", nullptr, 1700000000, 0},
        {"fraction", "1000.4", 1000, 1001},
        {"whole and fraction", "1000.4), ('y', 'c', 2000", 1000, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table so an earlier case's rows cannot shift the bounds.
        raw().exec("delete from IM_Message");
        if (c.stored) raw().exec(std::string("insert into IM_Message(MsgId, XmppId, LastUpdateTime) values('x', 'c', ") + c.stored + ")");
        EXPECT_EQ(store_->getMinMsgTimeStampByXmppId(s("c")), c.min);
        EXPECT_EQ(store_->getMaxMsgTimeStampByXmppId(s("c")), c.max);
    }
    // The loop leaves x at 1000.4 and y at 2000, so the newest time over all conversations is 2000
    // and y is c's newest id.
    EXPECT_EQ(store_->lastestMessageTime(), 2000);
    EXPECT_EQ(*store_->getLastMsgIdByJid(s("c")), "y");
    // An unknown conversation yields an empty optional.
    EXPECT_FALSE(store_->getLastMsgIdByJid(s("none")));

    raw().exec("delete from IM_Message");
    EXPECT_EQ(store_->lastestMessageTime(), 0);
    raw().exec("insert into IM_Message(MsgId, XmppId, State, Type, LastUpdateTime) values "
               "('a', 'c', 18, 1, 10), ('b', 'c', 16, 1, 20), ('c', 'c', 2, 1, 30), ('t', 'c', 0, 101, 5)");
    // a (state 18) at 10, b (state 16) at 20, c (state 2) at 30 and t, a type 101 row at 5; with
    // 16 the result is 30.
    EXPECT_EQ(store_->lastestMessageTimeWithNotMessageState(16), 30);
    // Every row's state differs from 1, yet the result is 10, not 30, so the filter is not a plain
    // State != 1 taken with the maximum.
    EXPECT_EQ(store_->lastestMessageTimeWithNotMessageState(1), 10);
}

TEST_F(MessagesTest, PageIsNewestMessagesHandedBackOldestFirstWithTheReplyMap) {
    // m1 to m5 are dated 100 to 500; "other" is newer but belongs to another conversation and
    // never enters these pages.
    for (int i = 1; i <= 5; ++i) add("m" + std::to_string(i), kBob, 100 * i);
    add("other", "x@example.com", 1000);
    // Records m4 as a reply to m2, which the page's reply map reads.
    store_->insertFSMsgWithMsgId(s("m4"), s(kBob), s("bob"), s("m2"), s("alice"), s("re"), 400, nullptr);
    raw().exec("update IM_Message set ReadedTag = 1 where MsgId = 'm5'");

    struct Case {
        int limit, offset;
        std::vector<std::string> ids;
    };
    // Offset counts back from the newest: limit 2 at offset 0 gives m4 and m5, offset 1 skips m5,
    // offset 4 leaves m1, offset 5 gives an empty array, not null; each page comes back oldest
    // first.
    for (const auto& c : std::vector<Case>{{2, 0, {"m4", "m5"}}, {3, 1, {"m2", "m3", "m4"}}, {10, 4, {"m1"}}, {5, 5, {}}}) {
        SCOPED_TRACE(c.offset);
        auto page = store_->getMgsListBySessionIdWithLimitWihtOffset(s(kBob), c.limit, c.offset);
        ASSERT_TRUE(page.is_array());
        EXPECT_EQ(ids(page), c.ids);
    }
    auto page = store_->getMgsListBySessionIdWithLimitWihtOffset(s(kBob), 5, 0);
    // The reply and the message it answers both carry the answered id.
    EXPECT_EQ(ids(page, "ReplyMsgId"), (std::vector<std::string>{"-", "m2", "-", "m2", "-"}));
    // ReadTag comes from ReadedTag: the last entry is m5, marked read above, the first is m1.
    EXPECT_EQ(page[4]["ReadTag"], 1);
    EXPECT_EQ(page[0]["ReadTag"], 0);
    EXPECT_TRUE(store_->getMgsListBySessionIdWithLimitWihtOffset(std::nullopt, 5, 0).is_null());
}

TEST_F(MessagesTest, ListsOfMessages) {
    add("a", kBob, 10, 0, 1, 1);
    add("t", kBob, 9, 0, 1, 101);
    add("r", kBob, 11, 16, 1, 1);
    add("mine", kBob, 12, 2, 0, 1);
    add("img", "x@example.com", 13, 0, 1, 3);
    add("img2", kBob, 14, 0, 1, 3);
    // Bob's rows of every type and state come back in insertion order, not by date: t, dated 9,
    // follows a, dated 10.
    EXPECT_EQ(ids(store_->getMgsListBySessionId(s(kBob))), (std::vector<std::string>{"a", "t", "r", "mine", "img2"}));
    // An unknown conversation gives null, not an empty array.
    EXPECT_TRUE(store_->getMgsListBySessionId(s("none")).is_null());
    // t is a type 101 row, r is in state 16 and mine is sent, so only a and img2 count as unread.
    EXPECT_EQ(ids(store_->getNotReadMsgListForUserId(s(kBob))), (std::vector<std::string>{"a", "img2"}));
    // Type 3 rows across conversations, newest first: img2 at 14 before img at 13.
    auto images = store_->getMsgsByMsgType(3);
    EXPECT_EQ(ids(images), (std::vector<std::string>{"img2", "img"}));
    EXPECT_EQ(images[1]["XmppId"], "x@example.com");
    // No match gives an empty array, unlike the null of the conversation list.
    EXPECT_EQ(store_->getMsgsByMsgType(99), Value::array());
}

TEST_F(MessagesTest, UnreadCounts) {
    add("a", kBob, 1, 0, 1);
    add("b", kBob, 2, 16, 1);
    add("c", kBob, 3, 2, 0);
    add("d", "x@example.com", 4, 0, 1);
    add("e", "x@example.com", 5, 3, 1);
    // Received rows outside state 16 over all conversations are a, d and e; b is in state 16 and c
    // is sent.
    EXPECT_EQ(store_->getNotReaderMsgCountByDidReadState(16, 1), 3);
    EXPECT_EQ(store_->getNotReaderMsgCountByJid(s(kBob), 16, 1), 1);
    EXPECT_EQ(store_->getNotReaderMsgCountByJid(std::nullopt, 16, 1), 0);
    // The total stays 0 until a conversation row exists; with bob's added it becomes 3.
    EXPECT_EQ(store_->getNotReaderMsgCount(), 0);  // no conversation rows yet
    store_->insertSessionWithSessionId(s(kBob), s("bob"), std::nullopt, 1, 1);
    EXPECT_EQ(store_->getNotReaderMsgCount(), 3);
}

TEST_F(MessagesTest, ReconciliationAndIdsByState) {
    store_->setDomain("example.com");
    add("a", kBob, 1, 0, 1);
    add("b", kBob, 2, 0, 1);
    add("c", kBob, 3, 0, 1);
    add("g", "room@conference.example.com", 4, 0, 1);
    add("s", "SystemMessage", 5, 0, 1);
    add("f", "eve@other.org", 6, 0, 1);
    // Only bob's ids return: the group room, SystemMessage and eve in another domain are left out.
    auto asked = store_->getMsgIdsByMsgState(16, 1);
    EXPECT_EQ(asked, Value::array({"a", "b", "c"}));

    // Ids in the second list but not the first move to 16; b, in both, keeps state 0.
    store_->updateMsgIdToDidreadForNotReadMsgIdList({"b"}, {"a", "b", "c"}, 16);
    EXPECT_EQ(raw().scalar("select group_concat(State) from (select State from IM_Message where XmppId = 'bob@example.com' order by MsgId)"),
              "16,0,16");
    EXPECT_EQ(store_->getMsgIdsByMsgState(16, 1), Value::array({"b"}));
    store_->updateMsgIdToDidreadForNotReadMsgIdList({"b"}, {}, 16);  // no statement
    EXPECT_EQ(raw().scalar("select State from IM_Message where MsgId = 'b'"), "0");
}

TEST_F(MessagesTest, BulkInsertSkipsKnownIdsAndRowsWithoutIds) {
    add("known", kBob, 1);
    // "known" is skipped and keeps "text"; n1 keeps ReadedTag 1 and its fractional date as a real;
    // the row without MsgId and n2 without SessionId are skipped; n3 stores NULL content,
    // ReadedTag 0 and an integer date.
    store_->bulkInsertMessage(Value::array(
        {{{"MsgId", "known"}, {"SessionId", kBob}, {"Content", "new"}, {"MsgDateTime", 5.5}},
         {{"MsgId", "n1"}, {"SessionId", kBob}, {"Content", "one"}, {"MsgType", 1}, {"MsgDateTime", 5.5}, {"ReadedTag", 1}},
         {{"SessionId", kBob}, {"Content", "no id"}},
         {{"MsgId", "n2"}, {"Content", "no conversation"}},
         {{"MsgId", "n3"}, {"SessionId", kBob}, {"MsgDateTime", 7}}}));
    EXPECT_EQ(raw().query("select MsgId, Content, ReadedTag, typeof(LastUpdateTime) from IM_Message order by MsgId"),
              (std::vector<RawDb::Row>{{"known", "text", "0", "integer"},
                                       {"n1", "one", "1", "real"},
                                       {"n3", std::nullopt, "0", "integer"}}));
}

TEST_F(MessagesTest, SearchAndConversationIds) {
    add("a", kBob, 1, 0, 1, 1, std::string("price 500"));
    add("b", kBob, 2, 0, 1, 3, std::string("500 image"));
    add("c", "x@example.com", 3, 0, 1, 1, std::string("nothing"));
    add("d", "room@conference.example.com", 4, 0, 1, 1, std::string("x"));
    add("e", "SystemMessage", 5, 0, 1, 1, std::string("x"));
    // Bob appears once although two of his rows match, and no content holds the literal text 50%.
    EXPECT_EQ(store_->searchMsgHistoryWithKey(s("50%")), Value::array({{{"XmppId", kBob}}}));
    // Matching ignores case, and each result row holds only MsgId and Content.
    EXPECT_EQ(store_->searchMsgIdWithKey(s("PRICE"), s(kBob)), Value::array({{{"MsgId", "a"}, {"Content", "price 500"}}}));
    EXPECT_TRUE(store_->searchMsgIdWithKey(s("zzz"), s(kBob)).is_null());
    // Rows carry the key "xmppId"; the group room and SystemMessage are not among them.
    auto users = store_->existsMessageUsers();
    std::vector<std::string> jids;
    for (const auto& row : users) jids.push_back(row["xmppId"]);
    // Sorted because the order of the result is not relied on.
    std::sort(jids.begin(), jids.end());
    EXPECT_EQ(jids, (std::vector<std::string>{kBob, "x@example.com"}));
}

}  // namespace
