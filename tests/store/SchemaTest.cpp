// Opening the store: the exact schema, the two migrations, the "dbVersion"
// rules, the shared store and closing.
#include "StoreTestSupport.h"

#include "base/UserDefaults.h"
#include "store/DatabaseManager.h"

using base::Value;

namespace {

// One column as PRAGMA table_info tells it: name, declared type, default, pk.
using Column = std::tuple<std::string, std::string, std::string, std::string>;

std::vector<Column> columnsOf(RawDb& db, const std::string& table) {
    std::vector<Column> columns;
    for (const auto& row : db.query("PRAGMA table_info(" + table + ")")) {
        // A NULL type or default becomes "", matching c()'s defaults; pk is "1" for the
        // single-column primary key and "0" for every other column.
        columns.emplace_back(*row[1], row[2].value_or(""), row[4].value_or(""), *row[5]);
    }
    return columns;
}

// Index name -> its columns, comma-joined.
std::map<std::string, std::string> indexesOf(RawDb& db, const std::string& table) {
    // Keyed by index name, so the map compares equal regardless of the order sqlite_master lists
    // the indexes in.
    std::map<std::string, std::string> indexes;
    // SQLite's own sqlite_autoindex entries, made for TEXT primary keys, are left out, so only the
    // indexes the store created explicitly are compared.
    for (const auto& row : db.query("select name from sqlite_master where type = 'index' and tbl_name = '" + table +
                                    "' and name not like 'sqlite_autoindex%'")) {
        std::string columns;
        // index_info rows come in key order and field 2 is the column name, so an index on
        // (XmppId, LastUpdateTime DESC) reads "XmppId,LastUpdateTime"; sort direction is not
        // visible here, which is why the test checks the SQL text for DESC.
        for (const auto& col : db.query("PRAGMA index_info(" + *row[0] + ")")) {
            columns += (columns.empty() ? "" : ",") + *col[2];
        }
        indexes[*row[0]] = columns;
    }
    return indexes;
}

// Takes pk before the default while the tuple stores the default first; c("ReadedTag", "INTEGER",
// "0", "0") gives {ReadedTag, INTEGER, "0", "0"}: default 0 and not part of the key.
Column c(const char* name, const char* type, const char* pk = "0", const char* dflt = "") {
    return {name, type, dflt, pk};
}

// The expected shape of one table: its columns in declared order and its explicitly created
// indexes by name.
struct TableShape {
    std::string name;
    std::vector<Column> columns;
    std::map<std::string, std::string> indexes;
};

// Shared by IM_User and IM_Friend_List; XmppId is the primary key, and in a fresh file
// IncrementVersion comes before ExtendedFlag.
const std::vector<Column> kUserColumns = {
    c("UserId", "TEXT"), c("XmppId", "TEXT", "1"), c("Name", "TEXT"), c("DescInfo", "TEXT"),
    c("HeaderSrc", "TEXT"), c("SearchIndex", "TEXT"), c("UserInfo", "BLOB"), c("LastUpdateTime", "INTEGER"),
    c("IncrementVersion", "INTEGER"), c("ExtendedFlag", "BLOB")};

// Eleven tables; the fresh-file test compares the total table count against this size, so any
// added or dropped table fails it.
const std::vector<TableShape> kSchema = {
    {"IM_User", kUserColumns,
     {{"IX_IM_USER_USERID", "UserId"}, {"IX_IM_USER_XMPPID", "XmppId"}, {"IX_IM_USER_NAME", "Name"}}},
    {"IM_Group",
     {c("GroupId", "TEXT", "1"), c("Name", "TEXT"), c("Introduce", "TEXT"), c("HeaderSrc", "TEXT"),
      c("Topic", "TEXT"), c("LastUpdateTime", "INTEGER"), c("ExtendedFlag", "BLOB")},
     {{"IX_IM_GROUP_GROUPID", "GroupId"}}},
    {"IM_Group_Member",
     {c("MemberId", "TEXT", "1"), c("GroupId", "TEXT"), c("MemberJid", "TEXT"), c("Name", "TEXT"),
      c("Affiliation", "TEXT"), c("LastUpdateTime", "INTEGER"), c("ExtendedFlag", "BLOB")},
     {{"IX_IM_GROUP_MEMBER_MEMBERID", "MemberId"}, {"IX_IM_GROUP_MEMBER_GROUPID", "GroupId"}}},
    {"IM_SessionList",
     {c("XmppId", "TEXT", "1"), c("UserId", "TEXT"), c("LastMessageId", "TEXT"), c("LastUpdateTime", "INTEGER"),
      c("ChatType", "INTEGER"), c("ExtendedFlag", "BLOB")},
     {{"IX_IM_SESSION_MESSAGEID", "LastMessageId"}}},
    {"IM_Message",
     {c("MsgId", "TEXT", "1"), c("XmppId", "TEXT"), c("Platform", "INTEGER"), c("From", "TEXT"), c("To", "TEXT"),
      c("Content", "TEXT"), c("Type", "INTEGER"), c("State", "INTEGER"), c("Direction", "INTEGER"),
      c("ContentResolve", "TEXT"), c("ReadedTag", "INTEGER", "0", "0"), c("LastUpdateTime", "INTEGER"),
      c("ExtendedFlag", "BLOB")},
     {{"IX_IM_MESSAGE_XMPPID", "XmppId"},
      {"IX_IM_MESSAGE_FROM", "From"},
      {"IX_IM_MESSAGE_TO", "To"},
      {"IX_IM_MESSAGE_STATE", "State"}}},
    {"IM_Recent_Contacts",
     {c("XmppId", "TEXT", "1"), c("Type", "INTEGER"), c("LastUpdateTime", "INTEGER"), c("ExtendedFlag", "BLOB")},
     {}},
    {"IM_Public_Number",
     {c("XmppId", "TEXT", "1"), c("PublicNumberId", "TEXT"), c("PublicNumberType", "INTEGER"), c("Name", "TEXT"),
      c("DescInfo", "TEXT"), c("HeaderSrc", "TEXT"), c("SearchIndex", "TEXT"), c("PublicNumberInfo", "BLOB"),
      c("LastUpdateTime", "INTEGER"), c("ExtendedFlag", "BLOB")},
     {{"IX_IM_PUBLIC_NUMBER_PNID", "PublicNumberId"}}},
    {"IM_Public_Number_Message",
     {c("MsgId", "TEXT", "1"), c("XmppId", "TEXT"), c("From", "TEXT"), c("To", "TEXT"), c("Content", "TEXT"),
      c("Type", "INTEGER"), c("State", "INTEGER"), c("Direction", "INTEGER"), c("ReadedTag", "INTEGER", "0", "0"),
      c("LastUpdateTime", "INTEGER"), c("ExtendedFlag", "BLOB")},
     {{"IM_PUBLIC_NUMBER_MESSAGE_XMPPID", "XmppId"},
      {"IM_PUBLIC_NUMBER_MESSAGE_FROM", "From"},
      {"IX_IM_PUBLIC_NUMBER_MESSAGE_TO", "To"}}},
    {"IM_Friendster_Message",
     {c("MsgId", "TEXT", "1"), c("XmppId", "TEXT"), c("FromUser", "TEXT"), c("ReplyMsgId", "TEXT"),
      c("ReplyUser", "TEXT"), c("Content", "TEXT"), c("LastUpdateTime", "INTEGER"), c("ExtendedFlag", "BLOB")},
     {{"IX_IM_FRIENDSTER_MESSAGE_XMPPID", "XmppId"}, {"IX_IM_FRIENDSTER_MESSAGE_REPLYMSGID", "ReplyMsgId"}}},
    {"IM_Friend_List", kUserColumns,
     {{"IX_IM_FRIEND_LIST_USERID", "UserId"}, {"IX_IM_FRIEND_LIST_XMPPID", "XmppId"}, {"IX_IM_FRIEND_LIST_NAME", "Name"}}},
    {"IM_Friend_Notify",
     {c("UserId", "TEXT"), c("XmppId", "TEXT", "1"), c("Name", "TEXT"), c("DescInfo", "TEXT"), c("HeaderSrc", "TEXT"),
      c("SearchIndex", "TEXT"), c("UserInfo", "BLOB"), c("State", "INTEGER"), c("Version", "INTEGER"),
      c("LastUpdateTime", "INTEGER"), c("ExtendedFlag", "BLOB")},
     {{"IX_IM_FRIEND_NOTIFY_USERID", "UserId"}, {"IX_IM_FRIEND_NOTIFY_XMPPID", "XmppId"}, {"IX_IM_FRIEND_NOTIFY_NAME", "Name"}}},
};

// Indexes the store adds beside the schema above, for its reads at scale.
// They are created on every open; the tables and the indexes above stay
// exactly as they are.
const std::map<std::string, std::map<std::string, std::string>> kLookupIndexes = {
    {"IM_Message",
     {{"IX_IM_MESSAGE_XMPPID_LASTTIME", "XmppId,LastUpdateTime"},
      {"IX_IM_MESSAGE_DIRECTION_STATE", "Direction,State"},
      {"IX_IM_MESSAGE_XMPPID_DIRECTION_STATE", "XmppId,Direction,State"}}},
    {"IM_Public_Number_Message", {{"IX_IM_PUBLIC_NUMBER_MESSAGE_TIME", "LastUpdateTime"}}},
};

// The indexes of a table that the schema specifies, leaving out the lookup
// indexes (which must all be there).
std::map<std::string, std::string> specifiedIndexesOf(RawDb& db, const std::string& table) {
    // Starts from every explicit index, then removes the lookup indexes one by one; any other
    // extra index stays in the map and makes the caller's equality check fail.
    auto indexes = indexesOf(db, table);
    auto extra = kLookupIndexes.find(table);
    if (extra == kLookupIndexes.end()) return indexes;
    for (const auto& [name, columns] : extra->second) {
        auto it = indexes.find(name);
        // A missing lookup index is reported and skipped rather than aborting, so one run lists
        // every absent index.
        if (it == indexes.end()) {
            ADD_FAILURE() << table << " lacks " << name;
            continue;
        }
        EXPECT_EQ(it->second, columns) << name;
        indexes.erase(it);
    }
    return indexes;
}

// Each test starts with alice's store open on the bundle version "25" that the base fixture sets.
class SchemaTest : public StoreTest {
protected:
    // Closes the open store and opens the one at `path` (in a fresh process, as
    // far as the store can tell).
    std::shared_ptr<IMDataManager> reopen(const std::string& path) {
        // The shared store ignores a second path while it is open (see the shared-store test), so
        // it must be closed before the new path can take effect.
        if (auto open = IMDataManager::shareInstance()) open->closeDataBase();
        return IMDataManager::shareInstanceWihtDBPath(path);
    }
    std::string mark() { return base::UserDefaults::standard().stringForKey("dbVersion"); }
};

TEST_F(SchemaTest, FreshFileHasExactlyTheElevenTables) {
    auto db = raw();
    // Only type 'table' is listed, so indexes, including SQLite's automatic ones, do not count
    // towards the eleven.
    auto tables = db.query("select name from sqlite_master where type = 'table' order by name");
    EXPECT_EQ(tables.size(), kSchema.size());
    for (const auto& table : kSchema) {
        SCOPED_TRACE(table.name);
        // Vector equality also checks column order, defaults and which column is the primary key.
        EXPECT_EQ(columnsOf(db, table.name), table.columns);
        EXPECT_EQ(specifiedIndexesOf(db, table.name), table.indexes);
    }
    // The public-account time index runs newest first, the order its reads
    // ask for; the messages' one is read backwards (newest first, the one
    // stored last first among equal times).
    EXPECT_NE(db.scalar("select sql from sqlite_master where name = 'IX_IM_MESSAGE_XMPPID_LASTTIME'")
                  .find("(XmppId, LastUpdateTime)"),
              std::string::npos);
    // index_info cannot show sort direction, so the DESC is checked in the stored CREATE text.
    EXPECT_NE(db.scalar("select sql from sqlite_master where name = 'IX_IM_PUBLIC_NUMBER_MESSAGE_TIME'")
                  .find("(LastUpdateTime DESC)"),
              std::string::npos);
    // The reply table declares its content "Text" (SQLite reports it upper-case).
    EXPECT_NE(db.scalar("select sql from sqlite_master where name = 'IM_Friendster_Message'").find("Content Text"),
              std::string::npos);
    // table_info reports column names unquoted, so only the stored SQL text shows that From and To
    // are declared with single quotes.
    EXPECT_NE(db.scalar("select sql from sqlite_master where name = 'IM_Message'").find("'From' TEXT, 'To' TEXT"),
              std::string::npos);
}

// Simulates a file created before IncrementVersion existed and checks that opening adds the column
// in place.
TEST_F(SchemaTest, OlderUserTableGainsIncrementVersion) {
    std::string path = userPath("bob@example.com");
    {
        // The raw connection lives only in this block, so it is closed before the store opens the
        // file.
        RawDb old(path);
        old.exec("CREATE TABLE IM_User(UserId TEXT, XmppId TEXT PRIMARY KEY, Name TEXT, DescInfo TEXT, HeaderSrc TEXT, "
                 "SearchIndex TEXT, UserInfo BLOB, LastUpdateTime INTEGER, ExtendedFlag BLOB)");
        old.exec("INSERT INTO IM_User(UserId, XmppId, Name) values('carol', 'carol@example.com', 'Carol')");
    }
    auto store = reopen(path);
    RawDb db(path);
    auto columns = columnsOf(db, "IM_User");
    // Nine old columns plus the one that opening adds.
    ASSERT_EQ(columns.size(), 10u);
    // An added column is appended at the end, unlike a fresh file where it precedes ExtendedFlag,
    // so this checks the last column rather than the whole kUserColumns vector.
    EXPECT_EQ(columns.back(), c("IncrementVersion", "INTEGER"));
    // The existing row survives the migration, so the table was altered, not recreated.
    EXPECT_EQ(db.scalar("select Name from IM_User where UserId = 'carol'"), "Carol");
    // The three user indexes are created on the migrated table as well.
    EXPECT_EQ(indexesOf(db, "IM_User").size(), 3u);
}

TEST_F(SchemaTest, OlderPublicNumberTableLosesItsAccountsAndGainsTheIdColumn) {
    std::string path = userPath("bob@example.com");
    {
        RawDb old(path);
        // The old table lacks PublicNumberId, the column the store needs.
        old.exec("CREATE TABLE IM_Public_Number(XmppId TEXT PRIMARY KEY, PublicNumberType INTEGER, Name TEXT, "
                 "DescInfo TEXT, HeaderSrc TEXT, SearchIndex TEXT, PublicNumberInfo BLOB, LastUpdateTime INTEGER, "
                 "ExtendedFlag BLOB)");
        old.exec("INSERT INTO IM_Public_Number(XmppId, Name) values('robot@example.com', 'Robot')");
    }
    auto store = reopen(path);
    // The reopened store gets the same domain the fixture sets, before the public-number calls
    // below.
    store->setDomain("example.com");
    RawDb db(path);
    // Unlike the user table, the old public-account rows do not survive: the table ends up empty.
    EXPECT_EQ(db.scalar("select count(*) from IM_Public_Number"), "0");
    // LIKE is case-insensitive, so this counts the column whatever case it is stored in.
    EXPECT_EQ(db.scalar("select count(*) from pragma_table_info('IM_Public_Number') where name like 'PublicNumberId'"), "1");
    EXPECT_EQ(indexesOf(db, "IM_Public_Number").count("IX_IM_PUBLIC_NUMBER_PNID"), 1u);
    // The migrated table works under the specified column name.
    store->checkPublicNumbers({"robot"});
    auto versions = store->getPublicNumberVersionList();
    ASSERT_TRUE(versions.is_array());
    // A name passed to checkPublicNumbers is listed with version -1 in the migrated table.
    EXPECT_EQ(versions[0], (Value{{"robot_name", "robot"}, {"version", -1}}));
}

// Only one mark is kept, so the schema reruns whenever the user folder or the build differs from
// the last open.
TEST_F(SchemaTest, VersionMarkDecidesWhenTheSchemaRuns) {
    EXPECT_EQ(mark(), "alice@example.com_25");

    // Same user, same build: the schema does not run (a dropped table stays gone).
    raw().exec("DROP TABLE IM_Recent_Contacts");
    // Same folder and build as the mark, so the dropped table is not recreated; this shows the
    // schema step really is skipped.
    reopen(dbPath_);
    EXPECT_EQ(raw().scalar("select count(*) from sqlite_master where name = 'IM_Recent_Contacts'"), "0");

    // Another user: it runs there and the mark names that user.
    reopen(userPath("bob@example.com"));
    EXPECT_EQ(mark(), "bob@example.com_25");

    // Back to the first user: it runs again and restores the table.
    reopen(dbPath_);
    EXPECT_EQ(raw().scalar("select count(*) from sqlite_master where name = 'IM_Recent_Contacts'"), "1");

    // Another build runs it again as well.
    raw().exec("DROP TABLE IM_Recent_Contacts");
    // Only the build part of the mark changes; the same folder still triggers a rerun.
    AppBundle::setBundleVersion("26");
    reopen(dbPath_);
    EXPECT_EQ(mark(), "alice@example.com_26");
    EXPECT_EQ(raw().scalar("select count(*) from sqlite_master where name = 'IM_Recent_Contacts'"), "1");

    // clearDataBaseCache forgets the mark, so the same file runs it again.
    raw().exec("DROP TABLE IM_Recent_Contacts");
    // Removing the key makes the next open of any file rerun the schema.
    IMDataManager::clearDataBaseCache();
    EXPECT_FALSE(base::UserDefaults::standard().hasKey("dbVersion"));
    reopen(dbPath_);
    EXPECT_EQ(raw().scalar("select count(*) from sqlite_master where name = 'IM_Recent_Contacts'"), "1");
}

// Lookup indexes are created on every open, independent of the mark, and must never alter rows.
TEST_F(SchemaTest, LookupIndexesAreAddedOnEveryOpenWithoutTouchingTheData) {
    store_->insertMessageWihtMsgId(std::string("m1"), std::string("bob@example.com"), std::nullopt, std::nullopt,
                                   std::string("kept"), 0, 1, 0, 1, 100, 0);
    // A file made before them: the same schema and data, the mark already set,
    // so the schema itself does not run again.
    for (const auto& [table, indexes] : kLookupIndexes) {
        // Imitates a file made before the lookup indexes existed: the mark already matches, so
        // only the every-open step can bring them back.
        for (const auto& index : indexes) raw().exec("DROP INDEX " + index.first);
    }
    // An older client's newest-first message index, which ordered equal
    // times the other way round, goes (the comparison below sees any extra).
    raw().exec("CREATE INDEX IX_IM_MESSAGE_XMPPID_TIME ON IM_Message(XmppId, LastUpdateTime DESC)");
    reopen(dbPath_);
    auto db = raw();
    for (const auto& table : kSchema) {
        SCOPED_TRACE(table.name);
        EXPECT_EQ(specifiedIndexesOf(db, table.name), table.indexes);
    }
    EXPECT_EQ(db.scalar("select Content from IM_Message where MsgId = 'm1'"), "kept");

    // A file without the messages tables gets none of their indexes, and no
    // error on every open.
    db.exec("DROP TABLE IM_Message");
    db.exec("DROP TABLE IM_Public_Number_Message");
    // Captures from before the reopen, so any error logged while creating indexes is counted.
    LogCapture log;
    reopen(dbPath_);
    // In LIKE, "_" matches any single character, so these patterns are looser than they read,
    // which only makes the zero check stricter.
    EXPECT_EQ(db.scalar("select count(*) from sqlite_master where name like 'IX_IM_MESSAGE%' or "
                        "name like 'IX_IM_PUBLIC_NUMBER_MESSAGE%'"),
              "0");
    EXPECT_EQ(log.countContaining("cast an Error"), 0u);
}

// The build is the leading decimal digits of the bundle version: "2.5.1" gives 2, "1.2" gives 1,
// and "beta", with no leading digit, gives 0.
TEST_F(SchemaTest, BuildNumberIsTheLeadingDigitsOfTheBundleVersion) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"25", "_25"}, {"2.5.1", "_2"}, {"1.2", "_1"}, {"beta", "_0"}};
    for (const auto& [version, suffix] : cases) {
        SCOPED_TRACE(version);
        AppBundle::setBundleVersion(version);
        // A distinct folder per case makes every open differ from the stored mark, so each one
        // writes a new mark.
        reopen(userPath("v" + version + "@example.com"));
        EXPECT_EQ(mark(), "v" + version + "@example.com" + suffix);
    }
}

TEST_F(SchemaTest, UnopenableDatabaseYieldsNothingAndKeepsTheMark) {
    std::string before = mark();
    // no-such-folder is never created (userPath is not used), so SQLite cannot open the file.
    auto store = reopen(home_.path() + "/no-such-folder/x@example.com/data.dat");
    // A store object is still returned; it just has no database.
    ASSERT_TRUE(store);
    EXPECT_EQ(store->dbInstance(), nullptr);
    EXPECT_TRUE(store->selectFriendList().is_null());
    EXPECT_TRUE(store->getSessionListWithSingleChatType(1).empty());
    EXPECT_FALSE(store->checkExitsUser());
    // A failed open leaves the fixture's mark untouched.
    EXPECT_EQ(mark(), before);
}

// While a store is open, a different path returns the same object; closing clears both the shared
// store and the per-path database entry.
TEST_F(SchemaTest, SharedStoreIgnoresASecondPathAndClosingForgetsIt) {
    auto second = IMDataManager::shareInstanceWihtDBPath(userPath("bob@example.com"));
    EXPECT_EQ(second, store_);
    EXPECT_EQ(second->dbPath(), dbPath_);

    store_->insertSessionWithSessionId(std::string("bob@example.com"), std::string("bob"), std::nullopt, 1, 1);
    store_->closeDataBase();
    EXPECT_EQ(IMDataManager::shareInstance(), nullptr);
    EXPECT_EQ(DatabaseManager::GetInstance(dbPath_), nullptr);
    // A store object kept past closing finds no database and yields nothing.
    EXPECT_TRUE(store_->getChatSessionWithUserId(std::string("bob@example.com")).is_null());
    EXPECT_TRUE(store_->selectFriendList().is_null());

    // Opening the same path again reaches the same data.
    auto again = IMDataManager::shareInstanceWihtDBPath(dbPath_);
    // A new object is created, yet the old one reads the session again, so its reads work whenever
    // its path is open, whichever object opened it.
    EXPECT_NE(again, store_);
    EXPECT_FALSE(store_->getChatSessionWithUserId(std::string("bob@example.com")).is_null());
}

// Only IM_Message is emptied; the session row still names m1 afterwards.
TEST_F(SchemaTest, RemoveAllMessagesEmptiesOnlyTheMessages) {
    store_->insertMessageWihtMsgId(std::string("m1"), std::string("bob@example.com"), std::nullopt, std::nullopt,
                                   std::string("hi"), 0, 1, 0, 1, 100, 0);
    store_->insertSessionWithSessionId(std::string("bob@example.com"), std::string("bob"), std::string("m1"), 100, 1);
    store_->removeAllMessages();
    EXPECT_EQ(raw().scalar("select count(*) from IM_Message"), "0");
    EXPECT_EQ(raw().scalar("select count(*) from IM_SessionList"), "1");
}

TEST_F(SchemaTest, UuidsAreFreshUpperCaseHex) {
    std::string a = IMDataManager::UUID();
    std::string b = IMDataManager::UUID();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
    // Exactly 32 characters, all upper-case hexadecimal, with no hyphens.
    EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    std::string original = IMDataManager::OriginalUUID();
    // The 36-character textual form, whose first hyphen is at index 8.
    EXPECT_EQ(original.size(), 36u);
    EXPECT_EQ(original[8], '-');
}

// A null value is skipped and so is an empty key, so only the "b" pair lands in the object.
TEST_F(SchemaTest, SafeSaveSetsOnlyPresentValues) {
    Value dic = Value::object();
    IMDataManager::safeSaveForDic(dic, nullptr, "a");
    IMDataManager::safeSaveForDic(dic, 1, "");
    IMDataManager::safeSaveForDic(dic, "x", "b");
    EXPECT_EQ(dic, (Value{{"b", "x"}}));
}

}  // namespace
