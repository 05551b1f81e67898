// The reads that run on every message and every screen at scale: the newest
// page of a conversation, the unread counts and the conversation list. Their
// query plans must go through indexes, and the rows they answer must stay the
// ones the plain statements give: the same order among equal times, the same
// newest message, the same counts for every stored value.
#include "StatementTrace.h"
#include "StoreTestSupport.h"

#include "store/Database.h"
#include "store/DatabaseOperator.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

using base::Value;
using Opt = IMDataManager::OptString;

namespace {

const char* const kBob = "bob@example.com";

class IndexedReadsTest : public StoreTest {
protected:
    Opt s(const std::string& text) { return text; }
    void add(const std::string& id, const std::string& session, int64_t date, const std::string& content = "text",
             int state = 0, int direction = 1) {
        store_->insertMessageWihtMsgId(id, session, std::string("ann"), std::string("me"), content, 0, 1, state,
                                       direction, date, 0);
    }
    // A message stored without a time (the bulk insert leaves it NULL).
    void addUntimed(const std::string& id, const std::string& session, const std::string& content) {
        store_->bulkInsertMessage(Value::array({{{"MsgId", id}, {"SessionId", session}, {"Content", content},
                                                 {"MsgType", 1}, {"MsgState", 0}, {"MsgDirection", 1}}}));
    }
    std::vector<std::string> column(const Value& rows, const char* key) {
        std::vector<std::string> out;
        for (const auto& row : rows) {
            if (!row.contains(key)) {
                out.push_back("-");
            } else {
                out.push_back(row[key].is_string() ? row[key].get<std::string>() : row[key].dump());
            }
        }
        return out;
    }

    // The statements one store call runs, as SQLite saw them.
    std::vector<std::string> statementsOf(const std::function<void()>& call) {
        StatementTrace trace(store_->dbInstance()->database()->dbInstance());
        call();
        return trace.statements();
    }
};

// ---- results ---------------------------------------------------------------------

TEST_F(IndexedReadsTest, PageKeepsMessagesOfOneSecondInStoringOrder) {
    add("a", kBob, 100);
    add("b", kBob, 200);
    add("c", kBob, 200);
    add("d", kBob, 200);
    add("e", kBob, 300);
    addUntimed("f", kBob, "no time");
    add("other", "x@example.com", 250);
    add("y1", "y@example.com", 400);
    add("y2", "y@example.com", 400);
    // Newest first, the one stored last first among equal times, no time
    // last; each page is then handed out oldest first, so messages of one
    // second keep the order they came in, across page boundaries too.
    const std::vector<std::tuple<int, int, std::vector<std::string>>> cases = {
        {3, 0, {"c", "d", "e"}},
        {3, 3, {"f", "a", "b"}},
        {2, 1, {"c", "d"}},
        {10, 0, {"f", "a", "b", "c", "d", "e"}},
    };
    for (const auto& [limit, offset, expected] : cases) {
        SCOPED_TRACE(std::to_string(limit) + "/" + std::to_string(offset));
        EXPECT_EQ(column(store_->getMgsListBySessionIdWithLimitWihtOffset(s(kBob), limit, offset), "MsgId"),
                  expected);
    }
    EXPECT_EQ(store_->getLastMsgIdByJid(s("y@example.com")), "y2");
}

TEST_F(IndexedReadsTest, ListsInStoringOrderKeepIt) {
    // Times and states in another order than the messages were stored, so an
    // index on either would hand the rows out differently.
    add("z1", "zed@example.com", 600, "hello z", 0);
    add("m1", kBob, 500, "hello 1", 3);
    add("m2", kBob, 400, "hello 2", 0);
    add("c1", "carol@example.com", 50, "hello c", 0);
    add("m3", kBob, 600, "hello 3", 2);
    add("m4", kBob, 100, "hello 4", 0);
    add("m5", kBob, 300, "hello 5", 17);
    const std::vector<std::string> bob = {"m1", "m2", "m3", "m4", "m5"};
    EXPECT_EQ(column(store_->getMgsListBySessionId(s(kBob)), "MsgId"), bob);
    EXPECT_EQ(column(store_->getNotReadMsgListForUserId(s(kBob)), "MsgId"), bob);
    EXPECT_EQ(column(store_->searchMsgIdWithKey(s("hello"), s(kBob)), "MsgId"), bob);
    auto ids = store_->getMsgIdsByMsgState(16, 1);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.end()),
              (std::vector<std::string>{"z1", "m1", "m2", "c1", "m3", "m4", "m5"}));
    // Conversations by their newest unread message; equal times by id.
    EXPECT_EQ(column(store_->getNotReadMsgListWithMsgState(16, 1), "XmppId"),
              (std::vector<std::string>{kBob, "zed@example.com", "carol@example.com"}));
}

TEST_F(IndexedReadsTest, UnreadCountsMatchThePlainConditionForEveryStoredValue) {
    // States and directions as they can be stored: numbers, NULL and text.
    const std::vector<Value> states = {0, 2, 3, 16, 17, nullptr, "x"};
    const std::vector<Value> directions = {0, 1, nullptr};
    int n = 0;
    Value rows = Value::array();
    for (const char* session : {kBob, "carol@example.com", ""}) {
        for (const auto& state : states) {
            for (const auto& direction : directions) {
                Value row = {{"MsgId", "m" + std::to_string(n++)}, {"SessionId", session}, {"MsgType", 1},
                             {"MsgDateTime", n}};
                if (!state.is_null()) row["MsgState"] = state;
                if (!direction.is_null()) row["MsgDirection"] = direction;
                rows.push_back(row);
            }
        }
    }
    store_->bulkInsertMessage(rows);
    auto db = raw();
    for (int readState : {16, 0, 3, 99}) {
        for (int direction : {1, 0}) {
            SCOPED_TRACE(std::to_string(readState) + "/" + std::to_string(direction));
            std::string where = " State <> " + std::to_string(readState) + " And Direction = " +
                                std::to_string(direction);
            EXPECT_EQ(std::to_string(store_->getNotReaderMsgCountByDidReadState(readState, direction)),
                      db.scalar("select count(*) from IM_Message where" + where));
            for (const Opt& jid : {Opt(kBob), Opt("carol@example.com"), Opt(std::nullopt)}) {
                EXPECT_EQ(std::to_string(store_->getNotReaderMsgCountByJid(jid, readState, direction)),
                          db.scalar("select count(*) from IM_Message where XmppId = '" + jid.value_or("") +
                                    "' And" + where));
            }
        }
    }
    // Received and not read: state 0, 2, 3, 17 and the text, in each of the
    // three conversations.
    EXPECT_EQ(store_->getNotReaderMsgCountByDidReadState(16, 1), 15);
    EXPECT_EQ(store_->getNotReaderMsgCountByJid(s(kBob), 16, 1), 5);
}

TEST_F(IndexedReadsTest, ConversationListKeepsItsNewestMessageAndOrderRules) {
    add("a1", "a@example.com", 100, "a");
    add("b1", "b@example.com", 100, "b");
    add("t1", "tie@example.com", 100, "first stored");
    add("t2", "tie@example.com", 100, "second stored");
    add("t0", "tie@example.com", 90, "older");
    addUntimed("m1", "mixed@example.com", "untimed");
    add("m2", "mixed@example.com", 50, "timed");
    addUntimed("n1", "notime@example.com", "one");
    addUntimed("n2", "notime@example.com", "two");
    for (const char* id : {"tie@example.com", "notime@example.com", "b@example.com", "mixed@example.com",
                           "empty@example.com", "a@example.com"}) {
        store_->insertSessionWithSessionId(s(id), s("u"), std::nullopt, 1, 1);
    }
    // Conversations stored without an id count as one: the one stored last.
    store_->insertSessionWithSessionId(std::nullopt, s("first"), std::nullopt, 1, 1);
    store_->insertSessionWithSessionId(std::nullopt, s("last"), std::nullopt, 1, 1);

    auto list = store_->getSessionListWithSingleChatType(1);
    EXPECT_EQ(column(list, "XmppId"), (std::vector<std::string>{"a@example.com", "b@example.com", "tie@example.com",
                                                               "mixed@example.com", "-", "empty@example.com",
                                                               "notime@example.com"}));
    EXPECT_EQ(column(list, "Content"),
              (std::vector<std::string>{"a", "b", "second stored", "timed", "-", "-", "two"}));
    EXPECT_EQ(column(list, "LastMsgId"), (std::vector<std::string>{"a1", "b1", "t2", "m2", "-", "-", "n2"}));
    EXPECT_EQ(column(list, "MsgDateTime"), (std::vector<std::string>{"100", "100", "100", "50", "-", "-", "-"}));
    EXPECT_EQ(column(list, "UserId"), (std::vector<std::string>{"u", "u", "u", "u", "last", "u", "u"}));
    // Without public-account conversations the other list has the same rows.
    EXPECT_EQ(store_->getPSessionListWithSingleChatType(1), list);
}

// The conversation list as a plain statement gives it (every message of
// every conversation ranked, newest first and the one stored last first
// among equal times, the first joined), run on a copy of the file without
// the lookup indexes: the oracle for the indexed statement.
std::vector<RawDb::Row> plainConversationRows(const std::string& path, bool ownTimeForPublic) {
    std::string copy = path + ".plain";
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    RawDb db(copy);
    for (const auto& index : IMDataManager::lookupIndexes()) db.exec("DROP INDEX " + index.name);
    std::string orderTime = ownTimeForPublic
                                ? "(CASE WHEN s.ChatType = 4 THEN s.LastUpdateTime ELSE m.LastUpdateTime END)"
                                : "m.LastUpdateTime";
    auto rows = db.query(
        "Select s.XmppId, s.UserId, "
        "(CASE WHEN s.ChatType = 1 THEN (Select Name From IM_User Where XmppId = s.XmppId) "
        "ELSE (Select Name From IM_Group Where GroupId = s.XmppId) END) as Name, "
        "(CASE WHEN s.ChatType = 1 THEN (Select HeaderSrc From IM_User Where UserId = s.UserId) "
        "ELSE (Select HeaderSrc From IM_Group Where GroupId = s.XmppId) END) as HeaderSrc, "
        "m.MsgId, m.Content, m.Type, m.State, m.Direction, " +
        orderTime +
        " as MsgDateTime, s.ChatType, (CASE WHEN s.ChatType = 1 THEN '' ELSE m.\"From\" END) as NickName "
        "From IM_SessionList s Left Join (Select *, row_number() Over (Partition By XmppId Order By "
        "LastUpdateTime Desc, rowid Desc) as Rank From IM_Message) m On m.XmppId = s.XmppId And m.Rank = 1 "
        // Of the conversations without an id, the one stored last.
        "Where s.XmppId Is Not Null Or s.rowid = (Select max(rowid) From IM_SessionList Where XmppId Is Null) "
        "Group By s.XmppId "
        "Order By MsgDateTime Desc;");
    std::filesystem::remove(copy);
    return rows;
}

TEST_F(IndexedReadsTest, ConversationListMatchesThePlainGroupedStatement) {
    // A deterministic mix: equal times, messages without a time, unknown and
    // system chat types, public-account conversations with their own time,
    // conversations without an id, users sharing a user id, missing cards.
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto db = raw();
    for (int u = 0; u < 12; ++u) {
        std::string id = "u" + std::to_string(u);
        // A namesake at another domain, stored first for some.
        if (u % 4 == 0) {
            db.exec("insert into IM_User(UserId, XmppId, Name, HeaderSrc) values('" + id + "', '" + id +
                    "@other.com', 'Other " + id + "', 'other-" + id + ".jpg')");
        }
        if (u % 5 != 4) {
            db.exec("insert into IM_User(UserId, XmppId, Name, HeaderSrc) values('" + id + "', '" + id +
                    "@example.com', 'User " + id + "', '" + id + ".jpg')");
        }
    }
    for (int g = 0; g < 5; ++g) {
        store_->insertGroupName(s("g" + std::to_string(g) + "@conference.example.com"), s("Group " + std::to_string(g)));
    }
    std::vector<std::string> ids;
    const std::vector<std::optional<int>> chatTypes = {1, 2, 3, 4, std::nullopt, 7};
    for (int c = 0; c < 48; ++c) {
        bool group = next(3) == 0;
        std::string id = group ? "g" + std::to_string(next(6)) + "@conference.example.com"
                               : "u" + std::to_string(next(14)) + "@example.com";
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
        ids.push_back(id);
        auto type = chatTypes[next(static_cast<uint32_t>(chatTypes.size()))];
        db.exec("insert into IM_SessionList(XmppId, UserId, LastUpdateTime, ChatType) values('" + id + "', '" +
                id.substr(0, id.find('@')) + "', " + std::to_string(100 * next(4)) + ", " +
                (type ? std::to_string(*type) : "NULL") + ")");
    }
    db.exec("insert into IM_SessionList(UserId, ChatType) values('nobody', 1), ('nobody2', 2)");
    db.exec("insert into IM_SessionList(XmppId, UserId, ChatType) values('untimed@example.com', 'untimed', 2)");
    addUntimed("n1", "untimed@example.com", "one");
    addUntimed("n2", "untimed@example.com", "two");
    int n = 0;
    for (int k = 0; k < 150; ++k) {
        std::string session = next(10) == 0 ? "stray@example.com" : ids[next(static_cast<uint32_t>(ids.size()))];
        std::string id = "m" + std::to_string(n++);
        if (next(6) == 0) {
            addUntimed(id, session, "untimed " + id);
        } else {
            add(id, session, 100 * (1 + next(4)), "text " + id, static_cast<int>(next(3)), static_cast<int>(next(2)));
        }
    }

    auto asRows = [](const Value& list) {
        std::vector<RawDb::Row> out;
        const char* keys[] = {"XmppId",  "UserId",       "Name",        "HeaderSrc", "LastMsgId", "Content",
                              "MsgType", "MsgState",     "MsgDirection", "MsgDateTime", "ChatType", "NickName"};
        for (const auto& row : list) {
            RawDb::Row values;
            for (const char* key : keys) {
                if (!row.contains(key)) {
                    values.push_back(std::nullopt);
                } else {
                    values.push_back(row[key].is_string() ? row[key].get<std::string>() : row[key].dump());
                }
            }
            out.push_back(values);
        }
        return out;
    };
    auto plain = plainConversationRows(dbPath_, false);
    ASSERT_GT(plain.size(), 15u);
    EXPECT_EQ(asRows(store_->getSessionListWithSingleChatType(1)), plain);
    EXPECT_EQ(asRows(store_->getPSessionListWithSingleChatType(1)), plainConversationRows(dbPath_, true));
}

TEST_F(IndexedReadsTest, PublicAccountRowTakesTheFirstStoredOfTheNewest) {
    add("m1", kBob, 100);
    store_->insertSessionWithSessionId(s(kBob), s("bob"), std::nullopt, 1, 1);
    for (const char* id : {"p1", "p2", "p3"}) {
        store_->insetPublicNumberMsgWihtMsgId(s(id), s(std::string("robot-") + id + "@example.com"), std::nullopt,
                                              std::nullopt, s(id), 0, 1, 0, 1, std::string(id) == "p1" ? 150 : 300, 0);
    }
    auto list = store_->getSessionListWithSingleChatType(1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["Content"], "p2");
    EXPECT_EQ(list[0]["XmppId"], "robot-p2@example.com");
}

// ---- query plans -----------------------------------------------------------------

// What one statement's plan must and may do beside searching indexes.
struct PlanRule {
    std::vector<std::string> uses;  // plan lines it must hold (the indexes it reads)
    std::set<std::string> scans;    // tables (or aliases) it may walk whole
    bool maySort = false;           // whether it may sort its result
};

void expectIndexedPlan(RawDb& db, const std::string& sql, const PlanRule& rule) {
    SCOPED_TRACE(sql);
    auto plan = db.query("EXPLAIN QUERY PLAN " + sql);
    ASSERT_FALSE(plan.empty());
    std::string all;
    for (const auto& row : plan) {
        std::string detail = row[3].value_or("");
        all += detail + "\n";
        SCOPED_TRACE(detail);
        if (detail.rfind("SCAN ", 0) == 0) {
            std::string target = detail.substr(5, detail.find(' ', 5) - 5);
            EXPECT_TRUE(detail == "SCAN CONSTANT ROW" || rule.scans.count(target)) << "walks " << target;
        }
        if (detail.rfind("SEARCH ", 0) == 0) EXPECT_NE(detail.find(" USING "), std::string::npos);
        if (detail.find("TEMP B-TREE") != std::string::npos) EXPECT_TRUE(rule.maySort) << "sorts";
    }
    for (const auto& line : rule.uses) EXPECT_NE(all.find(line), std::string::npos) << line << " not in\n" << all;
}

TEST_F(IndexedReadsTest, PagesUnreadCountsAndTheListReadThroughIndexes) {
    const PlanRule replies{{"IX_IM_FRIENDSTER_MESSAGE_XMPPID (XmppId=?)"}};
    const PlanRule newestPublic{{"SCAN a USING INDEX IX_IM_PUBLIC_NUMBER_MESSAGE_TIME"}, {"a"}};
    // The list walks the conversations and sorts them; each one's newest
    // message is one index search and one row.
    const PlanRule list{{"COVERING INDEX IX_IM_MESSAGE_XMPPID_LASTTIME (XmppId=? AND LastUpdateTime>?)",
                         "SEARCH m USING INTEGER PRIMARY KEY (rowid=?)"},
                        {"s"},
                        true};
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<PlanRule> rules;  // one per statement, in order
    };
    const std::vector<Case> cases = {
        {"page",
         [&] { store_->getMgsListBySessionIdWithLimitWihtOffset(s(kBob), 20, 0); },
         {replies, {{"SEARCH IM_Message USING INDEX IX_IM_MESSAGE_XMPPID_LASTTIME (XmppId=?)"}}}},
        // Counts read only the index, the rows below and above the read state.
        {"unread of one conversation",
         [&] { store_->getNotReaderMsgCountByJid(s(kBob), 16, 1); },
         {{{"COVERING INDEX IX_IM_MESSAGE_XMPPID_DIRECTION_STATE (XmppId=? AND Direction=? AND State<?)",
            "COVERING INDEX IX_IM_MESSAGE_XMPPID_DIRECTION_STATE (XmppId=? AND Direction=? AND State>?)"}}}},
        {"unread of all",
         [&] { store_->getNotReaderMsgCountByDidReadState(16, 1); },
         {{{"COVERING INDEX IX_IM_MESSAGE_DIRECTION_STATE (Direction=? AND State<?)",
            "COVERING INDEX IX_IM_MESSAGE_DIRECTION_STATE (Direction=? AND State>?)"}}}},
        {"conversation list", [&] { store_->getSessionListWithSingleChatType(1); }, {newestPublic, list}},
        {"list with own times", [&] { store_->getPSessionListWithSingleChatType(1); }, {list}},
    };
    auto db = raw();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto statements = statementsOf(c.call);
        ASSERT_EQ(statements.size(), c.rules.size());
        for (size_t i = 0; i < statements.size(); ++i) expectIndexedPlan(db, statements[i], c.rules[i]);
    }
}

}  // namespace
