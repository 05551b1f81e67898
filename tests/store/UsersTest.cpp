// The users table: bulk imports, card updates, single-user rows and search.
#include "StoreTestSupport.h"

using base::Value;
using Opt = IMDataManager::OptString;

namespace {

class UsersTest : public StoreTest {
protected:
    // This wraps a C string into the store's optional string type, so that calls taking OptString
    // stay short.
    Opt s(const char* text) { return std::string(text); }
};

TEST_F(UsersTest, BulkImportsKeepOrReplaceStoredUsers) {
    // Keys U, N and D become UserId, Name and DescInfo. In this fixture XmppId comes out as the
    // user id plus "@example.com", as the later query shows.
    store_->bulkInsertUserInfos(Value::array({{{"U", "li"}, {"N", "Li"}, {"D", "Sales"}}}));
    // These columns are set by hand so the later steps can show whether each import keeps them or
    // clears them.
    raw().exec("update IM_User set SearchIndex = 'li|', UserInfo = x'01', IncrementVersion = 3 where UserId = 'li'");

    // Insert-or-ignore: the stored user stays as it is.
    store_->bulkInsertUserInfosNotSaveDescInfo(Value::array({{{"U", "li"}, {"N", "Other"}}, {{"U", "wang"}}}));
    auto row = raw().query("select Name, DescInfo, SearchIndex, XmppId, LastUpdateTime from IM_User where UserId = 'li'");
    EXPECT_EQ(row[0], (RawDb::Row{"Li", "Sales", "li|", "li@example.com", "0"}));
    EXPECT_EQ(raw().scalar("select Name || '/' || XmppId from IM_User where UserId = 'wang'"), "/wang@example.com");

    // Insert-or-replace: the row is written anew, clearing what it does not name.
    store_->InsertOrUpdateUserInfos(Value::array({{{"U", "li"}, {"N", "Li Lei"}, {"H", "li.png"}}}));
    row = raw().query("select Name, DescInfo, HeaderSrc, SearchIndex, UserInfo, IncrementVersion from IM_User where UserId = 'li'");
    EXPECT_EQ(row[0], (RawDb::Row{"Li Lei", std::nullopt, "li.png", std::nullopt, std::nullopt, std::nullopt}));
}

// Each call gets a list whose first entry is complete and whose second lacks a required value. A
// count of zero afterwards shows that the valid entry was not kept either, and the error is logged
// exactly once.
TEST_F(UsersTest, RequiredValuesMissingStoreNoneOfTheList) {
    struct Case {
        const char* name;
        std::function<void(IMDataManager&)> call;
    };
    const std::vector<Case> cases = {
        {"bulkInsertUserInfos without D",
         [](IMDataManager& m) {
             m.bulkInsertUserInfos(Value::array({{{"U", "a"}, {"N", "A"}, {"D", "d"}}, {{"U", "b"}, {"N", "B"}}}));
         }},
        {"InsertOrUpdateUserInfos without N",
         [](IMDataManager& m) { m.InsertOrUpdateUserInfos(Value::array({{{"U", "a"}, {"N", "A"}}, {{"U", "b"}}})); }},
        {"card without V",
         [](IMDataManager& m) {
             m.bulkUpdateUserCardsV2(Value::array({{{"U", "a"}, {"X", "a@example.com"}, {"I", "x"}, {"V", 1}},
                                                    {{"U", "b"}, {"X", "b@example.com"}, {"I", "x"}}}));
         }},
        {"updateUser without version",
         [](IMDataManager& m) { m.updateUser(std::string("a"), std::string("h"), nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture per case keeps the log count from carrying over between cases.
        LogCapture log;
        c.call(*store_);
        EXPECT_EQ(raw().scalar("select count(*) from IM_User"), "0");
        EXPECT_EQ(log.countContaining("syncUsingTransaction cast a Error!"), 1u);
    }
}

TEST_F(UsersTest, CardUpdateKeepsTheStoredNameAndDepartmentWhenTheCardHasNone) {
    store_->bulkInsertUserInfos(Value::array({{{"U", "li"}, {"N", "Li"}, {"D", "Sales"}}}));
    struct Case {
        const char* name;
        Value n;
        const char* storedName;
        Value d;
        const char* storedDesc;
    };
    // The department from the organisation tree stays unless a card brings
    // one (the service's cards bring none).
    const std::vector<Case> cases = {{"Undefined", "Undefined", "Li", nullptr, "Sales"},
                                     {"empty", "", "Li", nullptr, "Sales"},
                                     {"absent", nullptr, "Li", nullptr, "Sales"},
                                     {"new name", "Lei", "Lei", nullptr, "Sales"},
                                     {"new department", nullptr, "Lei", "Ops", "Ops"}};
    // The version is pre-incremented, so the first card carries V = 2, and each later card carries
    // a higher value.
    int version = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value card = {{"U", "li"}, {"X", "li@example.com"}, {"I", Value::binary({1, 2})}, {"V", ++version}};
        if (!c.n.is_null()) card["N"] = c.n;
        // Null in the case table means the card leaves out the key, which differs from sending an
        // empty string.
        if (!c.d.is_null()) card["D"] = c.d;
        store_->bulkUpdateUserCardsV2(Value::array({card}));
        auto row = raw().query("select Name, DescInfo, HeaderSrc, hex(UserInfo), LastUpdateTime from IM_User where UserId = 'li'");
        ASSERT_EQ(row.size(), 1u);
        // Head, detail and version are always overwritten.
        EXPECT_EQ(row[0], (RawDb::Row{c.storedName, c.storedDesc, "li@example.com.jpg", "0102", std::to_string(version)}));
    }
    // A new user from a card without a name: NULL name, the user id as "Name".
    store_->bulkUpdateUserCardsV2(Value::array({{{"U", "wang"}, {"X", "wang@example.com"}, {"N", "undefined"},
                                                 {"D", "Ops"}, {"I", "x"}, {"V", "7"}}}));
    EXPECT_EQ(raw().scalar("select Name from IM_User where UserId = 'wang'"), "NULL");
    auto user = store_->selectUserByJID(s("wang@example.com"));
    // When the stored Name is NULL, the single-user lookup fills "Name" with the UserId.
    EXPECT_EQ(user["Name"], "wang");
    EXPECT_EQ(user["DescInfo"], "Ops");
    // V was sent as the text "7" and comes back as the number 7.
    EXPECT_EQ(user["LastUpdateTime"], 7);
}

TEST_F(UsersTest, SingleUserRowsUseHeaderScrWhileListsUseHeaderSrc) {
    store_->InsertOrUpdateUserInfos(Value::array({{{"U", "li"}, {"N", "Li"}, {"H", "li.png"}}}));
    for (const Value& row : {store_->selectUserByID(s("li")), store_->selectUserByJID(s("li@example.com")),
                             store_->selectUserByIndex(s("Li"))}) {
        EXPECT_EQ(row["HeaderScr"], "li.png");
        EXPECT_FALSE(row.contains("HeaderSrc"));
        EXPECT_FALSE(row.contains("DescInfo"));  // NULL columns leave no key
    }
    // Only "HeaderScr" is present in single-user rows, which also leave out UserInfo.
    EXPECT_FALSE(store_->selectUserByIndex(s("li")).contains("UserInfo"));
    auto list = store_->selectUserListBySearchStr(s("li"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["HeaderSrc"], "li.png");
    EXPECT_EQ(*store_->getUserHeaderSrcByUserId(s("li@example.com")), "li.png");
    EXPECT_FALSE(store_->getUserHeaderSrcByUserId(s("li")));  // a bare user id is not a JID
    EXPECT_FALSE(store_->getUserHeaderSrcByUserId(std::nullopt));
    // A missing id gives a null Value, not an empty object.
    EXPECT_TRUE(store_->selectUserByID(std::nullopt).is_null());
    EXPECT_TRUE(store_->selectUserByJID(s("nobody@example.com")).is_null());
}

TEST_F(UsersTest, SearchMatchesLikeAndPutsExactHitsFirst) {
    store_->bulkInsertUserInfos(Value::array({{{"U", "alice"}, {"N", "Alice Li"}, {"D", ""}},
                                              {{"U", "li2"}, {"N", "Bob"}, {"D", ""}},
                                              {{"U", "carol"}, {"N", "Carol"}, {"D", ""}},
                                              {{"U", "dan"}, {"N", "Dan"}, {"D", ""}}}));
    raw().exec("update IM_User set SearchIndex = 'carol|lilei|cl|' where UserId = 'carol'");

    // Matching ignores letter case and looks at name, user id and search index. "LI" hits alice by
    // name, li2 by id and carol by index, while dan has no hit.
    auto list = store_->selectUserListBySearchStr(s("LI"));
    std::vector<std::string> ids;
    for (const auto& row : list) ids.push_back(row["UserId"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"alice", "li2", "carol"}));

    list = store_->selectUserListBySearchStr(s("lilei"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["UserId"], "carol");

    // The exact hit comes first although it was stored later.
    list = store_->selectUserListBySearchStr(s("dan"));
    ASSERT_EQ(list.size(), 1u);
    // jordan only matches "dan" as a substring of its name. alice is given "dan" as a whole index
    // entry between bars.
    store_->bulkInsertUserInfos(Value::array({{{"U", "jordan"}, {"N", "Jordan"}, {"D", ""}}}));
    raw().exec("update IM_User set SearchIndex = 'dan|' where UserId = 'alice'");
    list = store_->selectUserListBySearchStr(s("dan"));
    ids.clear();
    for (const auto& row : list) ids.push_back(row["UserId"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"alice", "dan", "jordan"}));

    // No hit gives a null Value, not an empty array.
    EXPECT_TRUE(store_->selectUserListBySearchStr(s("zzz")).is_null());
}

TEST_F(UsersTest, ExactSearchHitsCompareLettersBeyondAscii) {
    // Both rows match by UserId; only the second one's search index holds
    // the searched text as a whole entry, in another letter case.
    store_->bulkInsertUserInfos(Value::array({{{"U", "ÉLODIE-1"}, {"N", "A"}, {"D", ""}},
                                              {{"U", "ÉLODIE-2"}, {"N", "B"}, {"D", ""}}}));
    // Only ÉLODIE-2's index holds the searched word as a whole entry. It is in lowercase with a
    // non-ASCII first letter, so it leads only if the exact comparison folds case beyond ASCII.
    raw().exec("update IM_User set SearchIndex = 'x|élodie|' where UserId = 'ÉLODIE-2'");
    auto list = store_->selectUserListBySearchStr(s("ÉLODIE"));
    std::vector<std::string> ids;
    for (const auto& row : list) ids.push_back(row["UserId"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"ÉLODIE-2", "ÉLODIE-1"}));
}

TEST_F(UsersTest, SearchInsideAGroupMatchesMembersByNick) {
    store_->bulkInsertUserInfos(Value::array({{{"U", "li"}, {"N", "Li"}, {"D", ""}}, {{"U", "wang"}, {"N", "Wang"}, {"D", ""}}}));
    store_->insertGroupMember({{"name", "Li"}, {"jid", "li@example.com"}, {"affiliation", "member"}}, s("room@conference.example.com"));
    store_->insertGroupMember({{"name", "Zed"}, {"jid", "zed@example.com"}, {"affiliation", "member"}}, s("room@conference.example.com"));
    store_->insertGroupMember({{"name", "Wang"}, {"jid", "wang@example.com"}, {"affiliation", "member"}}, s("other@conference.example.com"));

    // Only members of the given room are searched, by their nick. "l" hits Li but not Zed, and
    // wang sits in another room, so the second search finds nothing.
    auto list = store_->selectUserListBySearchStrInGroup(s("l"), s("room@conference.example.com"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["UserId"], "li");
    // The group search returns an empty list on no hit, unlike the plain search, which returns
    // null.
    EXPECT_TRUE(store_->selectUserListBySearchStrInGroup(s("wang"), s("room@conference.example.com")).empty());
}

TEST_F(UsersTest, ListsAndLookupsByIdLists) {
    // On an empty table, the XmppId list is null, while lookups by empty id lists give an empty
    // object and an empty array.
    EXPECT_FALSE(store_->checkExitsUser());
    EXPECT_TRUE(store_->selectXmppIdList().is_null());
    EXPECT_EQ(store_->selectUsersDicByXmppIds({}), Value::object());
    EXPECT_EQ(store_->selectUserListByUserIds({}), Value::array());

    store_->bulkInsertUserInfos(Value::array({{{"U", "a"}, {"N", "A"}, {"D", ""}}, {{"U", "b"}, {"N", "B"}, {"D", ""}}}));
    store_->insertUserInfoWihtUserId(s("c"), s("C"), std::nullopt, std::nullopt, nullptr);  // no JID
    EXPECT_TRUE(store_->checkExitsUser());
    // User c has no JID, so the XmppId list leaves it out while the UserId list includes it.
    EXPECT_EQ(store_->selectXmppIdList(), Value::array({"a@example.com", "b@example.com"}));
    EXPECT_EQ(store_->selectUserIdList(), Value::array({"a", "b", "c"}));

    // The duplicate JID collapses into one key, and the unknown JID adds no key, so one entry
    // remains.
    auto dict = store_->selectUsersDicByXmppIds({"a@example.com", "a@example.com", "zz@example.com"});
    ASSERT_EQ(dict.size(), 1u);
    EXPECT_EQ(dict["a@example.com"]["Name"], "A");
    EXPECT_EQ(store_->selectUserListByUserIds({"b", "c"}).size(), 2u);
}

TEST_F(UsersTest, InsertWithoutJidReplacesTheUsersEarlierRow) {
    LogCapture log;
    store_->insertUserInfoWihtUserId(std::nullopt, s("X"), std::nullopt, std::nullopt, nullptr);
    store_->insertUserInfoWihtUserId(s(""), s("X"), std::nullopt, std::nullopt, nullptr);
    // A missing user id and an empty one are both refused, each with its own log line.
    EXPECT_EQ(log.countContaining("Add UserId is NUll"), 2u);

    store_->insertUserInfoWihtUserId(s("li"), s("Li"), s("first"), s("h1"), Value::binary({1}));
    clock_->advance(5);
    // The second insert for li replaces the whole row. Its nullopt header clears HeaderSrc, and
    // its time of 1700000005 after advance(5) implies that the fixture clock started at
    // 1700000000.
    store_->insertUserInfoWihtUserId(s("li"), s("Li Lei"), s("second"), std::nullopt, Value::binary({2}));
    store_->insertUserInfoWihtUserId(s("wang"), s("Wang"), std::nullopt, std::nullopt, nullptr);
    auto rows = raw().query("select UserId, Name, DescInfo, HeaderSrc, hex(UserInfo), LastUpdateTime from IM_User "
                            "where XmppId IS NULL order by UserId");
    // li and wang are the only rows without an XmppId, so replacing li left one row for it, not
    // two.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (RawDb::Row{"li", "Li Lei", "second", std::nullopt, "02", "1700000005"}));
    EXPECT_EQ(store_->selectUserByID(s("li"))["DescInfo"], "second");
}

TEST_F(UsersTest, SmallUpdates) {
    store_->bulkInsertUserInfos(Value::array({{{"U", "a"}, {"N", "A"}, {"D", "desc"}}, {{"U", "b"}, {"N", "B"}, {"D", "x"}}}));
    // updateUser writes the header path and uses the version as LastUpdateTime.
    store_->updateUser(s("a"), s("a.jpg"), 12);
    EXPECT_EQ(raw().query("select HeaderSrc, LastUpdateTime from IM_User where UserId = 'a'")[0],
              (RawDb::Row{"a.jpg", "12"}));
    store_->clearUserDescInfo();
    EXPECT_EQ(raw().scalar("select count(*) from IM_User where DescInfo IS NOT NULL"), "0");
    // The new SearchIndex is built as UserId, "|", the P value and "|".
    store_->bulkUpdateUserSearchIndexs(Value::array({{{"U", "a"}, {"P", "pinyin"}}}));
    EXPECT_EQ(raw().scalar("select SearchIndex from IM_User where UserId = 'a'"), "a|pinyin|");
}

}  // namespace
