// Every value reaches SQL as a bound parameter: ids, names and search texts
// with quotes, percent signs and SQL fragments are stored and found as text.
#include "StoreTestSupport.h"

using base::Value;
using Opt = IMDataManager::OptString;

namespace {

class BoundValuesTest : public StoreTest {};

// Quotes, a percent sign, an underscore, a semicolon and whole SQL statements. Each text must come
// back unchanged and must leave the schema as it was.
const std::vector<std::string> kHostile = {
    "o'brien",
    "say \"hi\"",
    "100%",
    "a_b",
    "x'); DROP TABLE IM_Message; --",
    "' OR '1'='1",
    "semi;colon",
};

TEST_F(BoundValuesTest, HostileTextsAreStoredAndFoundAsPlainText) {
    int i = 0;
    for (const auto& text : kHostile) {
        SCOPED_TRACE(text);
        // The index keeps the ids unique, so the first id is o'brien0. i has already been
        // incremented at the insert, so the times start at 101.
        std::string id = text + std::to_string(i++);
        std::string jid = id + "@example.com";

        store_->insertMessageWihtMsgId(id, jid, text, text, text, 0, 1, 0, 1, 100 + i, 0);
        EXPECT_TRUE(store_->checkMsgId(id));
        auto row = store_->getMsgsByMsgId(id);
        EXPECT_EQ(row["Content"], text);
        EXPECT_EQ(row["XmppId"], jid);
        EXPECT_EQ(store_->getMgsListBySessionIdWithLimitWihtOffset(jid, 5, 0).size(), 1u);
        EXPECT_EQ(store_->getNotReaderMsgCountByJid(jid, 16, 1), 1);
        // [0] presumes that the search found at least one row.
        EXPECT_EQ(store_->searchMsgIdWithKey(text, jid)[0]["Content"], text);

        store_->InsertOrUpdateUserInfos(Value::array({{{"U", id}, {"N", text}}}));
        EXPECT_EQ(store_->selectUserByJID(jid)["Name"], text);
        EXPECT_EQ(store_->selectUserByIndex(text)["UserId"], id);
        bool found = false;
        for (const auto& user : store_->selectUserListBySearchStr(text)) found |= user["UserId"] == id;
        EXPECT_TRUE(found);
        // The second id contains a quote and names no stored user, so only jid's row comes back.
        EXPECT_EQ(store_->selectUsersDicByXmppIds({jid, "zz'@example.com"}).size(), 1u);

        std::string room = id + "@conference.example.com";
        store_->insertGroupName(room, text);
        store_->bulkInsertGroupMember(Value::array({{{"name", text}, {"jid", jid}, {"affiliation", "member"}}}), room);
        EXPECT_TRUE(store_->checkGroupMember(text, room));
        EXPECT_EQ(store_->getGroupCardByGroupId(room)["Name"], text);
        EXPECT_EQ(store_->getGroupVCardByGroupIds({room})[0]["Name"], text);

        store_->insertSessionWithSessionId(jid, id, id, 1, 1);
        EXPECT_EQ(store_->getChatSessionWithUserId(jid)["content"], text);

        store_->insertFSMsgWithMsgId(id + "r", room, text, id, text, text, 1, nullptr);
        EXPECT_EQ(store_->getFSMsgListByReplyMsgId(id)["ReplyMsgList"][0]["fromUser"], text);

        store_->insertFriendWithUserId(id, jid, text, text, text, text, nullptr, 1, 1);
        EXPECT_EQ(store_->selectFriendInfoWithUserId(id)["Name"], text);
        store_->updateMsgIdToDidreadForNotReadMsgIdList({id}, {id, "other"}, 16);
        EXPECT_EQ(store_->getMsgsByMsgId(id)["MsgState"], 0);
    }
    // After the loop there is one message per text, and no text removed another's row.
    auto db = raw();
    EXPECT_EQ(db.scalar("select count(*) from IM_Message"), std::to_string(kHostile.size()));
    // The table count checks that no statement inside a text created or dropped a table.
    EXPECT_EQ(db.scalar("select count(*) from sqlite_master where type = 'table'"), "11");
}

TEST_F(BoundValuesTest, LikeWildcardsInSearchTextStillFindTheLiteralText) {
    store_->InsertOrUpdateUserInfos(Value::array({{{"U", "p1"}, {"N", "50% off"}}, {{"U", "p2"}, {"N", "500 off"}}}));
    std::vector<std::string> ids;
    // "50%" acts as a LIKE pattern in which % matches any run of characters, so both "50% off" and
    // "500 off" match; the expected order is p1 then p2.
    for (const auto& user : store_->selectUserListBySearchStr(std::string("50%"))) ids.push_back(user["UserId"]);
    // The literal text is found; "%" inside the text also acts as LIKE's wildcard.
    EXPECT_EQ(ids, (std::vector<std::string>{"p1", "p2"}));
    ids.clear();
    // "% off" matches both names in the same way, with the leading % matching 50% in one and 500
    // in the other.
    for (const auto& user : store_->selectUserListBySearchStr(std::string("% off"))) ids.push_back(user["UserId"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"p1", "p2"}));
}

}  // namespace
