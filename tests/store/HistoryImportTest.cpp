// The history import: XML bodies to message rows, timestamp rows, filters,
// type mapping, read states, reply records and the read mark.
#include "StoreTestSupport.h"

#include "base/XmlElement.h"

#include <ctime>
#include <functional>

using base::Value;
using Opt = IMDataManager::OptString;

namespace {

// Room that importGroup writes to; its timestamp rows carry it as XmppId.
const char* const kRoom = "room@conference.example.com";
const double kT0 = 1464941700;  // 2016-06-03 08:15:00 UTC

// Formats whole seconds as UTC text for the delay stamp. The cast drops fractions, and gmtime_r
// keeps the result independent of the local zone; kT0 gives "2016-06-03T08:15:00Z".
std::string stamp(double seconds) {
    std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&whole, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return buffer;
}

// Test message whose defaults are a delayed "chat" of msgType 1 at kT0. Empty id, extendInfo and
// replyMsgId are left out of the XML entirely.
struct Msg {
    std::string id;
    double time = kT0;
    std::string text = "hello";
    int msgType = 1;
    std::string kind = "chat";
    std::string extendInfo;
    std::string replyMsgId;
    bool delayed = true;

    // extendInfo is escaped as an attribute value and the text as element content, so JSON quotes
    // survive parsing. The delay child carries the delivery time; with delayed false it is
    // omitted, and the import falls back to the clock.
    std::string xml() const {
        std::string body = "<body msgType=\"" + std::to_string(msgType) + "\" platformType=\"2\"";
        if (!id.empty()) body += " id=\"" + id + "\"";
        if (!extendInfo.empty()) body += " extendInfo=\"" + base::XmlElement::escape(extendInfo, true) + "\"";
        if (!replyMsgId.empty()) body += " replyMsgId=\"" + replyMsgId + "\" replyUser=\"ann\"";
        body += ">" + base::XmlElement::escape(text, false) + "</body>";
        std::string delay = delayed ? "<delay xmlns=\"urn:xmpp:delay\" stamp=\"" + stamp(time) + "\"/>" : "";
        return "<message xmlns=\"jabber:client\" xml:lang=\"en\" type=\"" + kind + "\">" + body + delay + "</message>";
    }
};

// Group history items carry the sender nick in N and the stanza in B.
Value groupItem(const std::string& nick, const Msg& m) { return {{"N", nick}, {"B", m.xml()}}; }

// Chat items carry sender F, recipient T and stanza B.
Value chatItem(const std::string& from, const std::string& to, const Msg& m) {
    return {{"F", from}, {"T", to}, {"B", m.xml()}};
}

// Collects each answered row's MsgType in order, so timestamp rows (101) show up between messages
// (1).
std::vector<int> types(const Value& rows) {
    std::vector<int> out;
    for (const auto& row : rows) out.push_back(row["MsgType"]);
    return out;
}

class HistoryImportTest : public StoreTest {
protected:
    Opt s(const std::string& text) { return text; }
    // Imports into kRoom as nick "me" with supported types 1 and 4096, the given read mark, read
    // state 16 and user "alice". Red-packet notices are matched against "alice", and "me" decides
    // which rows are sent.
    Value importGroup(const Value& items, int64_t mark = 0) {
        return store_->bulkInsertIphoneHistoryGroupMsg(items, kRoom, s("me"), {1, 4096}, mark, 16, s("alice"));
    }
};

// Gaps are measured from the last timestamp row, not from the previous message. In the minute
// stream, 180 is 180 s after the marker at 0, so it gets a new marker although its predecessor is
// only 60 s earlier.
TEST_F(HistoryImportTest, TimestampRowsMarkGapsOfMoreThanTwoMinutesFromTheLastMarker) {
    struct Case {
        const char* name;
        std::vector<double> offsets;
        std::vector<int> types;
    };
    const std::vector<Case> cases = {
        {"steady minute stream", {0, 60, 120, 180}, {101, 1, 1, 1, 101, 1}},
        {"exactly 120 s apart", {0, 120}, {101, 1, 1}},
        {"121 s apart", {0, 121}, {101, 1, 101, 1}},
    };
    // Each case is shifted by 10000 s and uses fresh ids, so rows and markers stored by earlier
    // cases cannot suppress the next case's rows.
    int page = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value items = Value::array();
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            Msg m;
            m.id = "p" + std::to_string(page) + "-" + std::to_string(i);
            m.time = kT0 + 10000 * page + c.offsets[i];
            items.push_back(groupItem("ann", m));
        }
        ++page;
        EXPECT_EQ(types(importGroup(items)), c.types);
    }
}

// A group marker is named "Time Zoriz " plus its message time in UTC. It is dated one second
// before the message, marked incoming and read, and given platform 2; its stored row has type 101
// and no From.
TEST_F(HistoryImportTest, TimestampRowIsNamedAndDatedByItsMessage) {
    Msg m;
    m.id = "m1";
    m.time = kT0;
    auto rows = importGroup(Value::array({groupItem("ann", m)}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["MsgId"], "Time Zoriz 2016-06-03 08:15:00 +0000");
    EXPECT_EQ(rows[0]["MsgDateTime"], kT0 - 1);
    EXPECT_EQ(rows[0]["MsgDirection"], 0);
    EXPECT_EQ(rows[0]["ReadedTag"], 1);
    EXPECT_EQ(rows[0]["Platform"], 2);
    EXPECT_EQ(rows[1]["MsgDateTime"], kT0);
    // The message row stores the sender nick in From and the room as XmppId, and sorts after its
    // marker by time.
    EXPECT_EQ(raw().query("select Type, LastUpdateTime, \"From\", \"To\", XmppId from IM_Message order by LastUpdateTime"),
              (std::vector<RawDb::Row>{{"101", "1464941699", std::nullopt, std::nullopt, kRoom},
                                       {"1", "1464941700", "ann", std::nullopt, kRoom}}));

    // The single-conversation imports date the marker at the message time.
    m.id = "m2";
    m.time = kT0 + 1000;
    // The single-conversation import dates the marker at the message time and leaves it unread.
    auto single = store_->bulkInsertHistoryChatMsgWithXmppIdWihtSupportMsgTypes(
        Value::array({chatItem("bob", "alice", m)}), "bob@example.com", {});
    ASSERT_EQ(single.size(), 2u);
    EXPECT_EQ(single[0]["MsgDateTime"], kT0 + 1000);
    EXPECT_EQ(single[0]["ReadedTag"], 0);
    EXPECT_EQ(single[1]["MsgDirection"], 1);  // the conversation begins with "bob"

    // A message without a delivery time takes the current time; without an id,
    // its time text.
    Msg undated;
    undated.delayed = false;
    // Without a delay the message is dated by the test clock. Without an id, its MsgId is that
    // time formatted as text.
    auto now = importGroup(Value::array({groupItem("ann", undated)}));
    EXPECT_EQ(now[1]["MsgDateTime"], clock_->now());
    EXPECT_EQ(now[1]["MsgId"], "2023-11-14 22:13:20 +0000");
}

// The copy b shares a's time, so its marker gets the same MsgId although it is imported into
// another room. Only the first marker is stored, keeping kRoom.
TEST_F(HistoryImportTest, MarkerOfTheSameSecondIsStoredOnce) {
    Msg a;
    a.id = "a";
    Msg b = a;
    b.id = "b";
    importGroup(Value::array({groupItem("ann", a)}));
    store_->bulkInsertHistoryGroupMsgWithXmppIdWihtMyNickName(Value::array({groupItem("ann", b)}),
                                                               "other@conference.example.com", s("me"));
    EXPECT_EQ(raw().scalar("select count(*) from IM_Message where Type = 101"), "1");
    EXPECT_EQ(raw().scalar("select XmppId from IM_Message where Type = 101"), kRoom);
}

// Notices of type 1024 or 1025 are kept only when From_User equals the user passed in, "alice",
// and an unparsable extendInfo drops them too. A dropped message adds no marker either, and each
// case moves 1000 s on so every kept message gets its own.
TEST_F(HistoryImportTest, RedPacketNoticesAreKeptOnlyForTheUser) {
    struct Case {
        const char* name;
        int msgType;
        std::string extendInfo;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"claimed by me", 1024, R"({"From_User":"alice"})", true},
        {"paid by someone else", 1025, R"({"From_User":"bob"})", false},
        {"unreadable notice", 1024, "{not json", false},
        {"ordinary message", 1, R"({"From_User":"bob"})", true},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Msg m;
        m.id = "rp" + std::to_string(i);
        m.time = kT0 + 1000 * ++i;
        m.msgType = c.msgType;
        m.extendInfo = c.extendInfo;
        auto rows = importGroup(Value::array({groupItem("ann", m)}));
        EXPECT_EQ(rows.size(), c.kept ? 2u : 0u);  // no timestamp row either
        EXPECT_EQ(store_->checkMsgId(m.id), c.kept);
    }
    // The other group imports do not filter.
    Msg m;
    m.id = "rp-plain";
    m.msgType = 1025;
    m.extendInfo = R"({"From_User":"bob"})";
    EXPECT_EQ(store_->bulkInsertHistoryGroupMsgWithXmppIdWihtMyNickNameWihtSupportMsgTypesWithReadMarkTWithDidReadState(
                      Value::array({groupItem("ann", m)}), kRoom, s("me"), {}, 0, 16)
                  .size(),
              2u);
}

// Mark kT0 with the user given: received messages at or before the mark get 16 and later ones 0;
// sent messages at or before it get 16 and later ones 2. Direction is 1 for received and 0 for
// sent.
TEST_F(HistoryImportTest, GroupStatesFollowTheReadMark) {
    auto page = [&](const char* prefix) {
        Value items = Value::array();
        const std::vector<std::pair<std::string, double>> messages = {
            {"ann", kT0}, {"ann", kT0 + 1}, {"me", kT0 + 1}, {"me", kT0}};
        int i = 0;
        for (const auto& [nick, time] : messages) {
            Msg m;
            m.id = prefix + std::to_string(i++);
            m.time = time;
            items.push_back(groupItem(nick, m));
        }
        return items;
    };
    auto states = [](const Value& rows) {
        std::vector<int> out;
        for (const auto& row : rows) {
            if (row["MsgType"] != 101) out.push_back(row["MsgState"]);
        }
        return out;
    };
    auto filtered = importGroup(page("f"), static_cast<int64_t>(kT0));
    EXPECT_EQ(states(filtered), (std::vector<int>{16, 0, 2, 16}));
    EXPECT_EQ(filtered[3]["MsgDirection"], 0);
    EXPECT_EQ(filtered[2]["MsgDirection"], 1);

    // The import without a user name treats the sent message after the mark as 0 instead of 2.
    auto other = store_->bulkInsertHistoryGroupMsgWithXmppIdWihtMyNickNameWihtSupportMsgTypesWithReadMarkTWithDidReadState(
        page("o"), "o@conference.example.com", s("me"), {}, static_cast<int64_t>(kT0), 16);
    EXPECT_EQ(states(other), (std::vector<int>{16, 0, 0, 16}));

    // Without a read mark every state stays 0.
    auto plain = store_->bulkInsertHistoryGroupMsgWithXmppIdWihtMyNickNameWihtSupportMsgTypes(
        page("p"), "p@conference.example.com", s("me"), {});
    EXPECT_EQ(states(plain), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(HistoryImportTest, ReadMarkAppliesToStoredReceivedMessagesEvenForAnEmptyPage) {
    // The arguments give old-in state 0 as received and old-out state 2 as sent. With mark 2000,
    // old-in at 1000 becomes 16, late-in at 3000 stays 0, and the sent old-out keeps 2.
    store_->insertMessageWihtMsgId(s("old-in"), s(kRoom), std::nullopt, std::nullopt, s("x"), 0, 1, 0, 1, 1000, 0);
    store_->insertMessageWihtMsgId(s("old-out"), s(kRoom), std::nullopt, std::nullopt, s("x"), 0, 1, 2, 0, 1000, 0);
    store_->insertMessageWihtMsgId(s("late-in"), s(kRoom), std::nullopt, std::nullopt, s("x"), 0, 1, 0, 1, 3000, 0);
    EXPECT_TRUE(importGroup(Value::array(), 2000).empty());
    EXPECT_EQ(raw().scalar("select group_concat(MsgId || '=' || State) from (select * from IM_Message order by MsgId)"),
              "late-in=0,old-in=16,old-out=2");
}

// For a type in the supported list (4096), a non-empty extendInfo becomes Content. An empty one,
// or an unsupported type such as 3, keeps the body text.
TEST_F(HistoryImportTest, ContentIsTheExtendInformationOfSupportedTypes) {
    struct Case {
        const char* name;
        int msgType;
        std::string extendInfo;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"supported with extend information", 4096, R"({"card":1})", R"({"card":1})"},
        {"supported without", 4096, "", "body text"},
        {"not supported", 3, R"({"img":1})", "body text"},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Msg m;
        m.id = "c" + std::to_string(i++);
        m.text = "body text";
        m.msgType = c.msgType;
        m.extendInfo = c.extendInfo;
        auto rows = importGroup(Value::array({groupItem("ann", m)}));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1]["Content"], c.content);
    }
}

// Only the message with replyMsgId gets a row in the reply table, with sender nick "bob" and
// ReplyUser taken from the replyUser attribute. getFSMsgListByXmppId then lists that reply under
// one thread.
TEST_F(HistoryImportTest, GroupRepliesGoToTheReplyIndex) {
    Msg original;
    original.id = "q";
    Msg reply;
    reply.id = "r";
    reply.time = kT0 + 5;
    reply.replyMsgId = "q";
    importGroup(Value::array({groupItem("ann", original), groupItem("bob", reply)}));
    EXPECT_EQ(raw().query("select MsgId, XmppId, FromUser, ReplyMsgId, ReplyUser, Content from IM_Friendster_Message"),
              (std::vector<RawDb::Row>{{"r", kRoom, "bob", "q", "ann", "hello"}}));
    auto threads = store_->getFSMsgListByXmppId(s(kRoom));
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0]["ReplyMsgList"][0]["MsgId"], "r");
}

// Each unusable item is skipped without adding a row or a marker: non-XML text, a message without
// body, two documents that declare entities, and an item without B. The entity-declaring items are
// expected to be skipped rather than having their entities resolved.
TEST_F(HistoryImportTest, UnreadableItemsAreSkippedAndNoEntityIsExpanded) {
    Msg good;
    good.id = "ok";
    const std::vector<std::string> bad = {
        "not xml at all",
        "<message type=\"chat\"><subject>no body</subject></message>",
        "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<message type=\"chat\"><body id=\"xxe\">&x;</body></message>",
        "<!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<message type=\"chat\"><body id=\"bomb\">&b;</body></message>",
    };
    Value items = Value::array();
    for (const auto& xml : bad) items.push_back({{"N", "ann"}, {"B", xml}});
    items.push_back({{"N", "ann"}});
    items.push_back(groupItem("ann", good));
    auto rows = importGroup(items);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["MsgId"], "ok");
    EXPECT_EQ(raw().scalar("select count(*) from IM_Message"), "2");
}

TEST_F(HistoryImportTest, GroupedChatImportSortsItemsIntoConversations) {
    // Pre-stores "dup" with content "x", so the import's copy is expected to keep the stored row.
    store_->insertMessageWihtMsgId(s("dup"), s("bob@example.com"), std::nullopt, std::nullopt, s("x"), 0, 1, 0, 1, 1, 0);
    auto msg = [](const std::string& id, double offset, const std::string& kind = "chat") {
        Msg m;
        m.id = id;
        m.time = kT0 + offset;
        m.kind = kind;
        return m;
    };
    Value items = Value::array();
    items.push_back(chatItem("bob", "alice", msg("b1", 0)));                       // received from bob
    items.push_back(chatItem("alice", "bob", msg("b2", 10)));                      // sent to bob
    items.push_back(chatItem("alice", "carl", msg("c1", 20, "note")));             // note: type -11
    items.push_back(chatItem("bob", "alice", msg("dup", 30)));                     // already stored
    items.push_back(chatItem("dave", "alice", msg("d1", 40)));                     // dropped below
    items.push_back(chatItem("dave", "alice", msg("d2", 50, "headline")));         // drops dave's entry
    Value unread = chatItem("eve", "alice", msg("", 60));                          // no id: a UUID
    // R of 0 marks the message unread, and FH supplies the partner's domain in place of the
    // user's.
    unread["R"] = 0;
    unread["FH"] = "partner.org";
    items.push_back(unread);
    Value read = chatItem("bob", "alice", msg("b3", 70));
    read["R"] = 1;
    items.push_back(read);

    auto result = store_->bulkInsertHistoryChatMsgToSupportedMsgTypesWithDidReadState(items, "alice@example.com", {}, 16);
    ASSERT_TRUE(result.is_object());
    EXPECT_EQ(result.size(), 3u);
    EXPECT_FALSE(result.contains("dave@example.com"));

    auto& bob = result["bob@example.com"];
    std::vector<std::string> bobIds;
    for (const auto& row : bob["msgList"]) bobIds.push_back(row["MsgId"]);
    // b3 is only 70 s after b1, so bob's list has a single marker; dup is not answered.
    EXPECT_EQ(bobIds, (std::vector<std::string>{"Time Zoriz 2016-06-03 08:15:00 +0000", "b1", "b2", "b3"}));
    EXPECT_EQ(bob["lastDate"], static_cast<int64_t>(kT0));
    EXPECT_EQ(bob["msgList"][1]["MsgDirection"], 1);
    EXPECT_EQ(bob["msgList"][2]["MsgDirection"], 0);
    EXPECT_EQ(bob["msgList"][1]["From"], "bob");
    EXPECT_EQ(bob["msgList"][1]["To"], "alice");
    EXPECT_EQ(bob["msgList"][1]["MsgState"], 16);  // no "R": read
    EXPECT_EQ(bob["msgList"][3]["ReadedTag"], 1);

    // A "note" message is expected to be stored with type -11.
    EXPECT_EQ(result["carl@example.com"]["msgList"][1]["MsgType"], -11);
    auto& eve = result["eve@partner.org"]["msgList"][1];
    EXPECT_EQ(eve["MsgState"], 0);
    EXPECT_EQ(eve["ReadedTag"], 0);
    EXPECT_EQ(eve["MsgId"].get<std::string>().size(), 32u);

    // Dave's rows gathered before the drop are stored all the same; the
    // headline is not; the duplicate keeps its stored row.
    EXPECT_TRUE(store_->checkMsgId(s("d1")));
    EXPECT_FALSE(store_->checkMsgId(s("d2")));
    EXPECT_EQ(raw().scalar("select Content from IM_Message where MsgId = 'dup'"), "x");
}

TEST_F(HistoryImportTest, GroupedImportsWithADomain) {
    Msg m;
    m.id = "x1";
    Value items = Value::array({chatItem("alice", "bob", m)});
    Msg h = m;
    h.id = "x2";
    h.kind = "headline";
    h.time = kT0 + 500;
    items.push_back(chatItem("carl", "alice", h));

    // The domain variant builds partner keys from "corp.net". It gets the user name alone, so
    // alice→bob is sent (direction 0); carl's headline is filtered out and not stored.
    auto withState = store_->bulkInsertHistoryChatMsgDomainToSupportedMsgTypesWithDidReadState(items, "corp.net", "alice",
                                                                                              {}, 16);
    EXPECT_EQ(withState["bob@corp.net"]["msgList"][1]["MsgDirection"], 0);
    EXPECT_FALSE(withState.contains("carl@corp.net"));
    EXPECT_FALSE(store_->checkMsgId(s("x2")));

    // Clears the table so the second call does not find x1 already stored.
    raw().exec("delete from IM_Message");
    auto plain = store_->bulkInsertHistoryChatMsgDomainToSupportedMsgTypes(items, "corp.net", "alice", {});
    // No filters: the headline is stored; rows carry no read tag and state 0.
    auto& carl = plain["carl@corp.net"]["msgList"];
    ASSERT_EQ(carl.size(), 2u);
    EXPECT_FALSE(carl[1].contains("ReadedTag"));
    EXPECT_EQ(carl[1]["MsgState"], 0);
    EXPECT_EQ(carl[0]["MsgDirection"], 1);  // a timestamp row takes its message's direction here
    EXPECT_TRUE(store_->checkMsgId(s("x2")));
    EXPECT_EQ(raw().scalar("select ReadedTag from IM_Message where MsgId = 'x1'"), "0");
}

// R given as the string "0" still marks the message unread, and a message without R is read (16).
// The note becomes -11, and the "groupchat" message is not stored. All three share kT0, so one
// marker plus two messages make three rows.
TEST_F(HistoryImportTest, SingleConversationImportWithReadState) {
    Msg chat;
    chat.id = "s1";
    Msg note = chat;
    note.id = "s2";
    note.kind = "note";
    Msg other = chat;
    other.id = "s3";
    other.kind = "groupchat";
    Value unread = chatItem("alice", "bob", chat);
    unread["R"] = "0";
    auto rows = store_->bulkInsertHistoryChatMsgWithXmppIdWihtSupportMsgTypesWithDidReadState(
        Value::array({unread, chatItem("bob", "alice", note), chatItem("bob", "alice", other)}), "bob@example.com", {}, 16);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["MsgDateTime"], kT0);
    EXPECT_EQ(rows[1]["MsgDirection"], 0);  // "bob@example.com" does not begin with "alice"
    EXPECT_EQ(rows[1]["MsgState"], 0);
    EXPECT_EQ(rows[1]["ReadedTag"], 0);
    EXPECT_EQ(rows[2]["MsgType"], -11);
    EXPECT_EQ(rows[2]["MsgState"], 16);
    EXPECT_FALSE(store_->checkMsgId(s("s3")));
}

// A long history in one call is parsed while it is being written. What it
// answers and stores must be what the same items give page by page; with the
// messages more than two minutes apart, every message gets its timestamp row
// either way, so both must match exactly.
TEST_F(HistoryImportTest, LongHistoryInOneCallMatchesThePageByPageImport) {
    // Each case supplies a builder for item i and a one-call import. Items are 130 s apart, so
    // every message gets its own marker whether imported whole or in pages.
    struct Case {
        const char* name;
        std::function<Value(int)> item;                       // item i
        std::function<Value(const Value&)> import;            // one call
    };
    const std::vector<Case> cases = {
        {"group",
         [](int i) {
             Msg m;
             m.id = "g" + std::to_string(i);
             m.time = kT0 + i * 130.0;
             m.text = "text " + std::to_string(i);
             // Every seventh message replies to the one before it, so the reply table is compared
             // between runs as well.
             if (i % 7 == 0) m.replyMsgId = "g" + std::to_string(i - 1);
             if (i % 11 == 0) {  // a red-packet notice for someone else: left out
                 m.msgType = 1024;
                 m.extendInfo = R"({"From_User":"zed"})";
             }
             // Every third message is sent by "me", so sent rows on both sides of the read mark
             // are covered.
             return groupItem(i % 3 ? "ann" : "me", m);
         },
         [this](const Value& items) { return importGroup(items, static_cast<int64_t>(kT0 + 1000 * 130.0)); }},
        {"one conversation",
         [](int i) {
             Msg m;
             m.id = "c" + std::to_string(i);
             m.time = kT0 + i * 130.0;
             if (i % 5 == 0) m.kind = "note";
             // When i is a multiple of both 5 and 13, the headline overrides the note.
             if (i % 13 == 0) m.kind = "headline";  // left out
             Value item = chatItem(i % 2 ? "bob" : "alice", i % 2 ? "alice" : "bob", m);
             // Every fourth item is unread, so both read states appear.
             if (i % 4 == 0) item["R"] = 0;
             return item;
         },
         [this](const Value& items) {
             return store_->bulkInsertHistoryChatMsgWithXmppIdWihtSupportMsgTypesWithDidReadState(
                 items, "bob@example.com", {1}, 16);
         }},
    };
    const int total = 3000;  // well past the length that gets a thread of its own
    const int page = 500;
    // Rows are read in insertion order, so both runs must write the same rows in the same order,
    // not just the same set.
    auto stored = [&] {
        return raw().query("select MsgId, XmppId, \"From\", \"To\", Content, Type, State, Direction, "
                           "LastUpdateTime, ReadedTag from IM_Message order by rowid");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value items = Value::array();
        for (int i = 0; i < total; ++i) items.push_back(c.item(i));

        Value whole = c.import(items);
        auto wholeTable = stored();
        auto wholeReplies = raw().query("select * from IM_Friendster_Message order by rowid");
        // The table is cleared between runs, because stored ids would otherwise make the paged run
        // skip its duplicates.
        raw().exec("delete from IM_Message; delete from IM_Friendster_Message;");

        Value paged = Value::array();
        for (int first = 0; first < total; first += page) {
            Value part = Value::array();
            for (int i = first; i < first + page; ++i) part.push_back(items[i]);
            // Appends each page's answer in order, so the concatenation can be compared with the
            // single call's answer.
            for (auto& row : c.import(part)) paged.push_back(std::move(row));
        }
        EXPECT_GT(whole.size(), static_cast<size_t>(total));  // timestamp rows between the messages
        EXPECT_EQ(whole, paged);
        EXPECT_EQ(wholeTable, stored());
        EXPECT_EQ(wholeReplies, raw().query("select * from IM_Friendster_Message order by rowid"));
        raw().exec("delete from IM_Message; delete from IM_Friendster_Message;");
    }
    // Without an open store the rows are still answered; nothing is written.
    Value items = Value::array();
    for (int i = 0; i < total; ++i) items.push_back(cases[0].item(i));
    // After closeDataBase the import still answers its rows, but raw() finds none stored.
    store_->closeDataBase();
    Value rows = importGroup(items);
    EXPECT_GT(rows.size(), static_cast<size_t>(total));
    EXPECT_EQ(raw().scalar("select count(*) from IM_Message"), "0");
}

TEST_F(HistoryImportTest, JsonTextsParseOrAnswerNothing) {
    // A JSON object text parses to the same Value, "{}" gives an empty object, and nullopt gives
    // null.
    EXPECT_EQ(IMDataManager::dictionaryWithJsonString(s(R"({"a":[1,2]})")), (Value{{"a", {1, 2}}}));
    EXPECT_EQ(IMDataManager::dictionaryWithJsonString(s("{}")), Value::object());
    EXPECT_TRUE(IMDataManager::dictionaryWithJsonString(std::nullopt).is_null());

    // Text that is no JSON object answers nothing, and the log says why.
    struct Case {
        const char* text;
        const char* why;  // a piece of the logged reason
    };
    const Case cases[] = {
        {"{oops", "parse error"},
        {"", "parse error"},
        {"[1,2]", "not an object"},
        {"42", "not an object"},
        {"\"From_User\"", "not an object"},
        {"null", "not an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // LogCapture collects only the lines logged while it lives, so each case counts its own
        // logged failure prefix and reason.
        LogCapture log;
        EXPECT_TRUE(IMDataManager::dictionaryWithJsonString(s(c.text)).is_null());
        ASSERT_EQ(log.countContaining("json解析失败："), 1u);
        EXPECT_EQ(log.countContaining(c.why), 1u) << log.lines().front();
    }
}

}  // namespace
