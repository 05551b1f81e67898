// Conversation rows, the conversation list with its public-account row, and
// recent contacts.
#include "StoreTestSupport.h"

using base::Value;
using Opt = IMDataManager::OptString;

namespace {

// Helpers that fill the store through its own insert calls, so the list queries see rows exactly
// as the app would write them.
class SessionsTest : public StoreTest {
protected:
    // Wraps a string into the store's optional-string type for calls that take OptString.
    Opt s(const std::string& text) { return text; }
    // The date is the message time that orders the rows; the sender defaults to "x" and the
    // recipient is always "to".
    void message(const std::string& id, const std::string& session, int64_t date, const std::string& from = "x",
                 const std::string& content = "text") {
        store_->insertMessageWihtMsgId(id, session, from, std::string("to"), content, 0, 1, 0, 1, date, 0);
    }
    void session(const std::string& id, int chatType, Opt last = std::nullopt) {
        store_->insertSessionWithSessionId(id, id.substr(0, id.find('@')), last, 1, chatType);
    }
    void publicMessage(const std::string& id, const std::string& account, int64_t date) {
        // The content is "news " plus the id, so the message "p3" reads "news p3".
        store_->insetPublicNumberMsgWihtMsgId(id, account, std::nullopt, std::nullopt, std::string("news " + id), 0, 1, 0,
                                              1, date, 0);
    }
    std::vector<std::string> order(const Value& list) {
        std::vector<std::string> out;
        // Any row with ChatType 4 is named "public"; rows without ChatType count as 0 and are
        // named by their XmppId.
        for (const auto& row : list) out.push_back(row.value("ChatType", 0) == 4 ? "public" : row["XmppId"].get<std::string>());
        return out;
    }
};

// The list row shows the newest message of the conversation (m200 at 200), even though the
// session's LastMessageId names m100.
TEST_F(SessionsTest, RowTakesTheNewestMessageWhateverLastMessageIdSays) {
    // The keys U, N and H supply the row's UserId, Name and HeaderSrc.
    store_->InsertOrUpdateUserInfos(Value::array({{{"U", "bob"}, {"N", "Bob"}, {"H", "bob.jpg"}}}));
    message("m100", "bob@example.com", 100, "bob", "older");
    message("m200", "bob@example.com", 200, "bob", "newer");
    session("bob@example.com", 1, std::string("m100"));
    auto list = store_->getSessionListWithSingleChatType(1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (Value{{"XmppId", "bob@example.com"}, {"UserId", "bob"}, {"Name", "Bob"}, {"HeaderSrc", "bob.jpg"},
                              {"LastMsgId", "m200"}, {"Content", "newer"}, {"MsgType", 1}, {"MsgState", 0},
                              {"MsgDirection", 1}, {"MsgDateTime", 200}, {"ChatType", 1}, {"NickName", ""}}));
}

// For a group, Name comes from the group name, HeaderSrc from the card's MP, and NickName is the
// sender of the newest message (ben at 60).
TEST_F(SessionsTest, GroupRowsCarryTheGroupCardAndTheSendersNick) {
    store_->insertGroupName(s("room@conference.example.com"), s("Room"));
    store_->bulkUpdateGroupCards(Value::array({{{"MN", "room@conference.example.com"}, {"MP", "room.png"}}}));
    message("g1", "room@conference.example.com", 50, "ann");
    message("g2", "room@conference.example.com", 60, "ben");
    session("room@conference.example.com", 2);
    session("new@example.com", 1);  // opened, no message yet
    auto list = store_->getSessionListWithSingleChatType(1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["Name"], "Room");
    EXPECT_EQ(list[0]["HeaderSrc"], "room.png");
    EXPECT_EQ(list[0]["NickName"], "ben");
    // A conversation with no message sorts after the room and carries only its base fields, with
    // NickName "".
    EXPECT_EQ(list[1], (Value{{"XmppId", "new@example.com"}, {"UserId", "new"}, {"ChatType", 1}, {"NickName", ""}}));
}

TEST_F(SessionsTest, PublicAccountRowIsPlacedByItsTime) {
    struct Case {
        const char* name;
        int64_t publicTime;  // 0: no public-account message
        std::vector<std::string> order;
    };
    // The public row goes in front of the first row with an older message time and after rows of
    // equal time (200 lands after c200). When it is older than every message row (50), or there is
    // no public message, it does not appear at all. The empty conversation always comes last.
    const std::vector<Case> cases = {
        {"between", 150, {"c300@example.com", "c200@example.com", "public", "c100@example.com", "empty@example.com"}},
        {"newest", 400, {"public", "c300@example.com", "c200@example.com", "c100@example.com", "empty@example.com"}},
        {"oldest", 50, {"c300@example.com", "c200@example.com", "c100@example.com", "empty@example.com"}},
        {"none", 0, {"c300@example.com", "c200@example.com", "c100@example.com", "empty@example.com"}},
        {"same second as a row", 200, {"c300@example.com", "c200@example.com", "public", "c100@example.com", "empty@example.com"}},
    };
    // Inserted out of time order, so the expected order must come from message times, not
    // insertion.
    for (int t : {300, 100, 200}) {
        std::string id = "c" + std::to_string(t) + "@example.com";
        message("m" + std::to_string(t), id, t);
        session(id, 1);
    }
    session("empty@example.com", 1);
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears earlier cases' public messages, so only this case's message counts.
        raw().exec("delete from IM_Public_Number_Message");
        // i advances only when a message is inserted, so the four cases that insert one use p0 to
        // p3; the last, at 200, is p3.
        if (c.publicTime) publicMessage("p" + std::to_string(i++), "robot@example.com", c.publicTime);
        EXPECT_EQ(order(store_->getSessionListWithSingleChatType(1)), c.order);
    }
    store_->checkPublicNumbers({"robot"});
    // robotCnName supplies the public row's Name.
    store_->bulkInsertPublicNumbers(Value::array({{{"robotEnName", "robot"}, {"robotCnName", "Robot"}}}));
    auto list = store_->getSessionListWithSingleChatType(1);
    // The third row is the public row at 200 from the last case, with its content "news p3".
    EXPECT_EQ(list[2], (Value{{"XmppId", "robot@example.com"}, {"Name", "Robot"}, {"Content", "news p3"}, {"MsgType", 1},
                              {"MsgDateTime", 200}, {"ChatType", 4}}));
    // An empty list has no public-account row.
    raw().exec("delete from IM_SessionList");
    // Without conversations there is no lone public row either.
    EXPECT_EQ(store_->getSessionListWithSingleChatType(1), Value::array());
}

// In this list a chat-type-4 conversation sorts by its own session time (500), not by its newest
// public message (700).
TEST_F(SessionsTest, PublicAccountConversationsOrderByTheirOwnTime) {
    message("m1", "a@example.com", 100);
    store_->insertSessionWithSessionId(s("a@example.com"), s("a"), std::nullopt, 1, 1);
    store_->insertSessionWithSessionId(s("robot@example.com"), s("robot"), std::nullopt, 500, 4);
    publicMessage("p1", "robot@example.com", 700);
    EXPECT_EQ(order(store_->getPSessionListWithSingleChatType(1)),
              (std::vector<std::string>{"public", "a@example.com"}));  // chat type 4 at its own time 500
    EXPECT_EQ(store_->getPSessionListWithSingleChatType(1)[0]["MsgDateTime"], 500);
}

TEST_F(SessionsTest, SingleConversationLookups) {
    store_->InsertOrUpdateUserInfos(Value::array({{{"U", "bob"}, {"N", "Bob"}, {"H", "bob.jpg"}}}));
    message("m1", "bob@example.com", 100, "bob", "hello");
    message("m2", "bob@example.com", 200, "bob", "later");
    session("bob@example.com", 1, std::string("m1"));
    auto row = store_->getChatSessionWithUserId(s("bob@example.com"));
    // Unlike the list, the single lookup follows LastMessageId (m1 at 100, not the newer m2), and
    // its content key is lower-case "content".
    EXPECT_EQ(row, (Value{{"XmppId", "bob@example.com"}, {"UserId", "bob"}, {"Name", "Bob"}, {"HeaderSrc", "bob.jpg"},
                          {"LastMsgId", "m1"}, {"content", "hello"}, {"MsgType", 1}, {"MsgState", 0},
                          {"MsgDirection", 1}, {"MsgDateTime", 100}, {"ChatType", 1}}));
    auto typed = store_->getChatSessionWithUserIdChatType(s("bob@example.com"), 1);
    // The typed lookup uses "Content" and adds NickName, like the list rows.
    EXPECT_EQ(typed["Content"], "hello");
    EXPECT_EQ(typed["NickName"], "");

    // Insert again replaces time and chat type; deleting keeps the messages.
    store_->insertSessionWithSessionId(s("bob@example.com"), s("bob"), std::nullopt, 999, 3);
    // The second insert replaces the whole row: time 999, chat type 3, and a NULL LastMessageId
    // where m1 stood.
    EXPECT_EQ(raw().query("select LastUpdateTime, ChatType, LastMessageId from IM_SessionList")[0],
              (RawDb::Row{"999", "3", std::nullopt}));
    store_->updateSessionLastMsgIdWihtSessionId(s("bob@example.com"), s("m2"));
    EXPECT_EQ(raw().scalar("select LastMessageId from IM_SessionList"), "m2");
    store_->deleteSession(s("bob@example.com"));
    EXPECT_TRUE(store_->getChatSessionWithUserId(s("bob@example.com")).is_null());
    // Deleting the conversation leaves both of its messages in place.
    EXPECT_EQ(store_->getMgsListBySessionId(s("bob@example.com")).size(), 2u);
}

TEST_F(SessionsTest, GroupConversationList) {
    // With no group conversation the result is null, not an empty array.
    EXPECT_TRUE(store_->getGroupSessionList().is_null());
    message("g1", "a@conference.example.com", 100);
    message("g2", "a@conference.example.com", 110);
    message("h1", "b@conference.example.com", 200);
    store_->insertGroupSessionWithSessionId(s("a@conference.example.com"), s("a"), s("g2"), 1, 2);
    store_->insertGroupSessionWithSessionId(s("b@conference.example.com"), s("b"), s("h1"), 1, 2);
    // A chat-type-1 conversation, which this list leaves out.
    session("bob@example.com", 1);
    // Marks g1 read, so conversation a has exactly one unread message, g2.
    raw().exec("update IM_Message set ReadedTag = 1 where MsgId = 'g1'");
    auto list = store_->getGroupSessionList();
    ASSERT_EQ(list.size(), 2u);
    // Newest first: b at 200 before a, whose time 110 comes from its newest message g2.
    EXPECT_EQ(list[0]["SessionId"], "b@conference.example.com");
    EXPECT_EQ(list[1]["NotReadCount"], 1);
    EXPECT_EQ(list[1]["MsgDateTime"], 110);
}

TEST_F(SessionsTest, RecentContacts) {
    // With no recent contacts the result is null, not an empty array.
    EXPECT_TRUE(store_->getRecentContacts().is_null());
    store_->InsertOrUpdateUserInfos(Value::array({{{"U", "bob"}, {"N", "Bob"}}}));
    store_->insertGroupName(s("room@conference.example.com"), s("Room"));
    store_->insertRecentContact({{"XmppId", "bob@example.com"}, {"ChatType", 0}});
    // Advancing the clock by a second gives room a later time than bob, so room is listed first.
    clock_->advance(1);
    store_->insertRecentContact({{"XmppId", "room@conference.example.com"}, {"ChatType", 2}});
    // A contact without ChatType is not listed; the result below holds only two rows.
    store_->insertRecentContact({{"XmppId", "nochattype@example.com"}});
    auto list = store_->getRecentContacts();
    // Name comes from the user info for a person and from the group name for a room.
    EXPECT_EQ(list, Value::array({{{"XmppId", "room@conference.example.com"}, {"ChatType", 2}, {"Name", "Room"}},
                                  {{"XmppId", "bob@example.com"}, {"ChatType", 0}, {"Name", "Bob"}}}));
    store_->removeRecentContact(s("bob@example.com"));
    EXPECT_EQ(store_->getRecentContacts().size(), 1u);
    // Runs on a store holding a conversation-free list and one recent contact; nothing is checked
    // after it.
    store_->deleteSessionList();
}

}  // namespace
