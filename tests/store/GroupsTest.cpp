// Groups, their cards and their members.
#include "StoreTestSupport.h"

using base::Value;
using Opt = IMDataManager::OptString;

namespace {

// Fixture whose helpers read IM_Group and IM_Group_Member directly through raw(). Each test can
// then check the stored rows and not only what the store answers.
class GroupsTest : public StoreTest {
protected:
    // Wraps a literal in the store's optional string type. It never yields nullopt, so the tests
    // pass std::nullopt directly wherever they need an absent value.
    Opt s(const char* text) { return std::string(text); }
    // Builds a member with the three keys the member inserts read. The tests expect the stored
    // MemberId to be the room id, a slash and this nick, e.g. kRoom + "/A".
    Value member(const char* nick, const char* jid, const char* affiliation) {
        return {{"name", nick}, {"jid", jid}, {"affiliation", affiliation}};
    }
    // Reads the five card columns of one group in a fixed order, so each check compares against a
    // five-element Row. An unknown group gives an empty Row, which the ghost check relies on.
    RawDb::Row group(const char* id) {
        auto rows = raw().query(std::string("select Name, Introduce, HeaderSrc, Topic, LastUpdateTime from IM_Group "
                                            "where GroupId = '") + id + "'");
        return rows.empty() ? RawDb::Row{} : rows[0];
    }
    // Lists each member as "MemberId:Affiliation", ordered by MemberId so results do not depend on
    // insertion order. For example, nick A with affiliation owner in kRoom gives kRoom +
    // "/A:owner".
    std::vector<std::string> memberIds(const char* room) {
        std::vector<std::string> ids;
        for (const auto& row : raw().query(std::string("select MemberId || ':' || Affiliation from IM_Group_Member "
                                                       "where GroupId = '") + room + "' order by MemberId")) {
            ids.push_back(*row[0]);
        }
        return ids;
    }
};

// Once a group row exists, the bulk insert and insertGroupName are expected to leave it alone.
// After the card sets Name "Room" and version "4", both the bulk entry for kRoom and the rename to
// "Renamed" still leave "Room" and "4". The second bulk entry is created.
TEST_F(GroupsTest, InsertsKeepStoredGroups) {
    store_->insertGroup(s(kRoom));
    // A group made by insertGroup alone is expected to have Name "room", null card texts and
    // LastUpdateTime "0".
    EXPECT_EQ(group(kRoom), (RawDb::Row{"room", std::nullopt, std::nullopt, std::nullopt, "0"}));
    store_->bulkUpdateGroupCards(Value::array({{{"MN", kRoom}, {"SN", "Room"}, {"VS", "4"}}}));
    store_->bulkinsertGroups(Value::array({Value::array({kRoom, "room", 0}),
                                           Value::array({"b@conference.example.com", "b", 0})}));
    store_->insertGroupName(s(kRoom), s("Renamed"));
    EXPECT_EQ(group(kRoom), (RawDb::Row{"Room", std::nullopt, std::nullopt, std::nullopt, "4"}));
    EXPECT_TRUE(store_->checkGroup(s("b@conference.example.com")));
    EXPECT_FALSE(store_->checkGroup(s("c@conference.example.com")));
}

// In a card update, an empty string or a missing key keeps the stored text. VS is written every
// time: the "no version" case takes the version from 3 back to 0. An integer VS is stored as text,
// so 3 reads back as "3".
TEST_F(GroupsTest, CardUpdatesKeepStoredTextsForEmptyOnesAndAlwaysWriteTheVersion) {
    store_->insertGroupName(s(kRoom), s("Room"));
    struct Case {
        const char* name;
        Value card;
        RawDb::Row expected;
    };
    const std::vector<Case> cases = {
        {"topic only", {{"MN", kRoom}, {"SN", ""}, {"MT", "News"}, {"VS", 3}}, {"Room", std::nullopt, std::nullopt, "News", "3"}},
        {"no version", {{"MN", kRoom}, {"MD", "About"}, {"MP", "r.png"}}, {"Room", "About", "r.png", "News", "0"}},
        {"all texts", {{"MN", kRoom}, {"SN", "New"}, {"MD", "Intro"}, {"MP", "n.png"}, {"MT", "T"}, {"VS", "9"}},
         {"New", "Intro", "n.png", "T", "9"}},
    };
    // All cases update the same row in order, so each expected Row carries the texts left by the
    // cases before it. Reordering the cases changes their expectations.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_->bulkUpdateGroupCards(Value::array({c.card}));
        EXPECT_EQ(group(kRoom), c.expected);
    }
    // A group not stored is not created; a card without MN stores nothing of the list.
    store_->bulkUpdateGroupCards(Value::array({{{"MN", "ghost@conference.example.com"}, {"SN", "G"}}}));
    EXPECT_TRUE(group("ghost@conference.example.com").empty());
    // The batch holds a valid card for kRoom followed by a card without MN. Name stays "New", so
    // the invalid card is expected to discard the valid one too.
    store_->bulkUpdateGroupCards(Value::array({{{"MN", kRoom}, {"SN", "Lost"}}, {{"SN", "no id"}}}));
    EXPECT_EQ(group(kRoom)[0], "New");

    // An empty nick keeps "New" and null topic and header keep "T" and "n.png". Only the
    // description becomes "D2" and the version becomes 11.
    store_->updateGroupWihtNickNameWithTopicWithDescWithHeaderSrcWithVersion(s(kRoom), s(""), std::nullopt, s("D2"),
                                                                            std::nullopt, 11);
    EXPECT_EQ(group(kRoom), (RawDb::Row{"New", "D2", "n.png", "T", "11"}));
    // A nullptr version makes the whole call change nothing, even the non-empty nick "X".
    store_->updateGroupWihtNickNameWithTopicWithDescWithHeaderSrcWithVersion(s(kRoom), s("X"), std::nullopt, std::nullopt,
                                                                            std::nullopt, nullptr);
    EXPECT_EQ(group(kRoom)[0], "New");  // the version is required

    // Unlike the combined update, a null topic here clears Topic to NULL. clearGroupCardVersion
    // sets LastUpdateTime to NULL, as the expected Row shows.
    store_->updateGroupWithTopic(s(kRoom), std::nullopt);
    store_->updateGroupWihtNickName(s(kRoom), s("N"));
    store_->updateGroupWithDesc(s(kRoom), s("I"));
    store_->updateGroupWithHeaderSrc(s(kRoom), s("h"));
    store_->clearGroupCardVersion();
    EXPECT_EQ(group(kRoom), (RawDb::Row{"N", "I", "h", std::nullopt, std::nullopt}));
}

// getGroupList answers null on an empty table. Names come back in byte order, so the uppercase
// "Zulu" sorts before "alpha".
TEST_F(GroupsTest, GroupReads) {
    EXPECT_TRUE(store_->getGroupList().is_null());
    store_->insertGroupName(s("b@conference.example.com"), s("beta"));
    store_->insertGroupName(s("a@conference.example.com"), s("Zulu"));
    store_->insertGroupName(s(kRoom), s("alpha"));
    std::vector<std::string> names;
    for (const auto& row : store_->getGroupList()) names.push_back(row["Name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Zulu", "alpha", "beta"}));  // byte order

    // The card is expected to hold only the non-null columns: GroupId, Name, and the
    // LastUpdateTime of 0 written by insertGroupName.
    auto card = store_->getGroupCardByGroupId(s(kRoom));
    EXPECT_EQ(card, (Value{{"GroupId", kRoom}, {"Name", "alpha"}, {"LastUpdateTime", 0}}));
    EXPECT_TRUE(store_->getGroupCardByGroupId(std::nullopt).is_null());
    // An empty id list gives null, and the unknown id "x" is skipped, so three ids yield two
    // cards.
    EXPECT_TRUE(store_->getGroupVCardByGroupIds({}).is_null());
    EXPECT_EQ(store_->getGroupVCardByGroupIds({kRoom, "b@conference.example.com", "x"}).size(), 2u);
    // No HeaderSrc was ever set, so the optional comes back empty.
    EXPECT_FALSE(store_->getGroupHeaderSrc(s(kRoom)));

    // With messages at 500 and 700 in kRoom, each stored group is expected to get its latest
    // message time. That is 700 here, and 0 for groups without messages, giving one row for each
    // of the three groups.
    store_->insertMessageWihtMsgId(s("m1"), s(kRoom), std::nullopt, std::nullopt, s("x"), 0, 1, 0, 1, 500, 0);
    store_->insertMessageWihtMsgId(s("m2"), s(kRoom), std::nullopt, std::nullopt, s("x"), 0, 1, 0, 1, 700, 0);
    std::map<std::string, Value> times;
    for (const auto& row : store_->getGroupListMsgMaxTime()) times[row["GroupId"]] = row["LastUpdateTime"];
    EXPECT_EQ(times[kRoom], 700);
    EXPECT_EQ(times["b@conference.example.com"], 0);
    EXPECT_EQ(times.size(), 3u);
}

TEST_F(GroupsTest, MemberListReplacementKeepsStoredRowsAndDropsAbsentOnes) {
    // The two inserts seed kRoom with A as owner and C, plus A in another room. The bulk call then
    // replaces kRoom's list: A keeps its stored owner affiliation rather than admin, B is added,
    // absent C is dropped, and the other room is untouched.
    store_->insertGroupMember(member("A", "a@example.com", "owner"), s(kRoom));
    store_->insertGroupMember(member("C", "c@example.com", "member"), s(kRoom));
    store_->insertGroupMember(member("A", "a@example.com", "member"), s("other@conference.example.com"));
    store_->bulkInsertGroupMember(Value::array({member("A", "a@example.com", "admin"), member("B", "b@example.com", "none")}),
                                  s(kRoom));
    EXPECT_EQ(memberIds(kRoom), (std::vector<std::string>{std::string(kRoom) + "/A:owner", std::string(kRoom) + "/B:none"}));
    EXPECT_EQ(memberIds("other@conference.example.com").size(), 1u);

    // A member without "affiliation" makes the whole list change nothing.
    store_->bulkInsertGroupMember(Value::array({member("D", "d@example.com", "none"), {{"name", "E"}, {"jid", "e@x"}}}),
                                  s(kRoom));
    EXPECT_EQ(memberIds(kRoom).size(), 2u);

    // An empty list deletes nothing.
    store_->bulkInsertGroupMember(Value::array(), s(kRoom));
    EXPECT_EQ(memberIds(kRoom).size(), 2u);

    // insertGroupMember writes a changed affiliation.
    store_->insertGroupMember(member("A", "a@example.com", "admin"), s(kRoom));
    EXPECT_EQ(memberIds(kRoom)[0], std::string(kRoom) + "/A:admin");
}

// Member reads join members to user rows through the jid's user part, so "stranger" with no user
// row is left out. Results are ordered by nick, so bb comes before zz.
TEST_F(GroupsTest, MemberReads) {
    store_->bulkInsertUserInfos(Value::array({{{"U", "a"}, {"N", "Anna"}, {"D", ""}}, {{"U", "b"}, {"N", "Bert"}, {"D", ""}}}));
    store_->insertGroupMember(member("zz", "a@example.com", "owner"), s(kRoom));
    store_->insertGroupMember(member("bb", "b@example.com", "member"), s(kRoom));
    store_->insertGroupMember(member("cc", "stranger@example.com", "member"), s(kRoom));

    auto members = store_->getGroupMember(s(kRoom));
    ASSERT_EQ(members.size(), 2u);  // the stranger has no user row
    EXPECT_EQ(members[0], (Value{{"jid", std::string(kRoom) + "/bb"}, {"name", "bb"}, {"xmppjid", "b@example.com"},
                                 {"affiliation", "member"}}));
    // The Pirun variant keeps the same order but takes the name from the user row, so zz at index
    // 1 appears as "Anna".
    EXPECT_EQ(store_->getPirunGroupMember(s(kRoom))[1]["name"], "Anna");
    // The search matches the user name "Anna" with the lowercase "ann", yet the plain variant
    // still answers the nick "zz".
    auto found = store_->getGroupMemberBySearchStr(s(kRoom), s("ann"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["name"], "zz");
    EXPECT_EQ(store_->getPirunGroupMemberBySearchStr(s(kRoom), s("ann"))[0]["name"], "Anna");

    // Lookup by real jid answers jid, nick and affiliation but no xmppjid. The same jid in a room
    // it is not in answers null.
    auto owner = store_->getGroupMemberInfoByJid(s("a@example.com"), s(kRoom));
    EXPECT_EQ(owner, (Value{{"jid", std::string(kRoom) + "/zz"}, {"name", "zz"}, {"affiliation", "owner"}}));
    EXPECT_TRUE(store_->getGroupMemberInfoByJid(s("a@example.com"), s("other@conference.example.com")).is_null());
    // checkGroupMember matches the nick ("bb"), not the user id ("b").
    EXPECT_TRUE(store_->checkGroupMember(s("bb"), s(kRoom)));
    EXPECT_FALSE(store_->checkGroupMember(s("b"), s(kRoom)));
}

// deleteGroupMember removes by nick and deleteGroupMemberJid by real jid, each within one room.
// deleteGroupMemberWithGroupId clears a room's members but keeps the group, while deleteGroup
// removes both.
TEST_F(GroupsTest, Deletions) {
    store_->insertGroup(s(kRoom));
    store_->insertGroup(s("b@conference.example.com"));
    for (const char* room : {kRoom, "b@conference.example.com"}) {
        store_->insertGroupMember(member("A", "a@example.com", "member"), s(room));
        store_->insertGroupMember(member("B", "b@example.com", "member"), s(room));
    }
    store_->deleteGroupMember(s("A"), s(kRoom));
    EXPECT_EQ(memberIds(kRoom), (std::vector<std::string>{std::string(kRoom) + "/B:member"}));
    store_->deleteGroupMemberJid(s("b@example.com"), s(kRoom));
    EXPECT_TRUE(memberIds(kRoom).empty());
    store_->deleteGroupMemberWithGroupId(s("b@conference.example.com"));
    EXPECT_TRUE(memberIds("b@conference.example.com").empty());
    EXPECT_TRUE(store_->checkGroup(s("b@conference.example.com")));

    store_->insertGroupMember(member("A", "a@example.com", "member"), s(kRoom));
    store_->deleteGroup(s(kRoom));
    EXPECT_FALSE(store_->checkGroup(s(kRoom)));
    EXPECT_TRUE(memberIds(kRoom).empty());
}

}  // namespace
