/*
 * Opens and prepares the per-user SQLite store and provides the helpers every store operation is
 * built on. One process-wide store lives behind a mutex-guarded shared pointer:
 * shareInstanceWihtDBPath makes it, shareInstance reads it, and closeDataBase drops it and closes
 * the file. The constructor opens the file by path and then runs createDb only when the
 * "dbVersion" mark in UserDefaults is missing or differs; it writes the mark only after the schema
 * has committed, and it creates the lookup indexes on every open. Each operation goes through
 * storeCall, which runs one block in a transaction on the path's DatabaseOperator; write and
 * writeBulk throw StoreError to abandon that block.
 */
#include "store/IMDataManager.h"

#include "base/Logger.h"
#include "base/UserDefaults.h"
#include "base/Uuid.h"
#include "store/AppBundle.h"
#include "store/DataReader.h"
#include "store/Database.h"
#include "store/DatabaseManager.h"
#include "store/DatabaseOperator.h"
#include "store/StoreError.h"
#include "store/StoreValues.h"

#include <filesystem>

namespace {

// A function-local static is created on first use, so it exists before any caller locks it,
// whatever the order of static initialisation.
std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

// Empty until shareInstanceWihtDBPath runs, and emptied again by closeDataBase; it is read and
// written only under sharedMutex().
std::shared_ptr<IMDataManager>& sharedStore() {
    static std::shared_ptr<IMDataManager> store;
    return store;
}

// The UserDefaults key for the schema mark; its value comes from versionText().
const char* const kVersionKey = "dbVersion";

}  // namespace

// ---- opening ---------------------------------------------------------------

std::shared_ptr<IMDataManager> IMDataManager::shareInstanceWihtDBPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(sharedMutex());
    auto& store = sharedStore();
    // When a store is already open, the path argument is ignored. For example, after opening path
    // A, a call with path B still returns the store on A.
    if (!store) store = std::make_shared<IMDataManager>(path);
    return store;
}

std::shared_ptr<IMDataManager> IMDataManager::shareInstance() {
    std::lock_guard<std::mutex> lock(sharedMutex());
    return sharedStore();
}

// The file is opened first, so that dbInstance() can find its operator inside storeCall. If the
// open fails, storeCall answers false, and the mark is left unwritten.
IMDataManager::IMDataManager(const std::string& path) : dbPath_(path) {
    BLOG(Info, "DB Path " << dbPath_);
    DatabaseManager::OpenByFullPath(dbPath_);
    std::string version = versionText();
    auto& defaults = base::UserDefaults::standard();
    if (!defaults.hasKey(kVersionKey) || defaults.stringForKey(kVersionKey) != version) {
        bool created = false;
        // The throw inside the block makes the transaction roll back, so storeCall returns false.
        // `ran` and `created` must both hold before the mark is written.
        bool ran = storeCall([&](Database& db) {
            created = createDb(db);
            // A schema that stopped half-way is not kept: the next open runs it again.
            if (!created) throw StoreError("the schema did not complete");
        });
        if (ran && created) {
            defaults.setObject(kVersionKey, version);
            defaults.synchronize();
        }
    }
    // On every open, whatever the mark says, so files made before get them.
    storeCall([](Database& db) { createLookupIndexes(db); });
}

IMDataManager::~IMDataManager() = default;

// For a path ".../u123/data.dat" and a build version whose leading integer is 5, the mark is
// "u123_5". A new build or another user's folder therefore reruns the schema.
std::string IMDataManager::versionText() const {
    std::string folder = std::filesystem::path(dbPath_).parent_path().filename().string();
    return folder + "_" + std::to_string(StoreValues::leadingInteger(AppBundle::bundleVersion()));
}

// domainMutex_ guards domain_, so a setter and a reader on different threads see whole strings.
void IMDataManager::setDomain(const std::string& domain) {
    std::lock_guard<std::mutex> lock(domainMutex_);
    domain_ = domain;
}

std::string IMDataManager::domain() const {
    std::lock_guard<std::mutex> lock(domainMutex_);
    return domain_;
}

// This looks up the operator by path, so it is null once the file is closed or was never opened.
std::shared_ptr<DatabaseOperator> IMDataManager::dbInstance() const {
    return DatabaseManager::GetInstance(dbPath_);
}

// Every statement uses IF NOT EXISTS or a column check, so the method can run again on an existing
// file. A table's indexes run only when its CREATE statement succeeds. The result depends only on
// the IM_Friend_Notify steps.
bool IMDataManager::createDb(Database& db) {
    auto run = [&db](const char* sql) { return db.executeNonQuery(sql); };

    if (run("CREATE TABLE IF NOT EXISTS IM_User(UserId TEXT, XmppId TEXT PRIMARY KEY, Name TEXT, "
            "DescInfo TEXT, HeaderSrc TEXT, SearchIndex TEXT, UserInfo BLOB, LastUpdateTime INTEGER, "
            "IncrementVersion INTEGER, ExtendedFlag BLOB);")) {
        run("CREATE INDEX IF NOT EXISTS IX_IM_USER_USERID ON IM_User(UserId);");
        run("CREATE INDEX IF NOT EXISTS IX_IM_USER_XMPPID ON IM_User(XmppId);");
        run("CREATE INDEX IF NOT EXISTS IX_IM_USER_NAME ON IM_User(Name);");
        // CREATE TABLE IF NOT EXISTS leaves an older existing table as it is, so a column that the
        // older shape lacked has to be added here.
        if (!db.checkExistsOnTable(std::string("IM_User"), std::string("IncrementVersion"))) {
            run("ALTER TABLE IM_User ADD IncrementVersion INTEGER;");
        }
    }
    if (run("CREATE TABLE IF NOT EXISTS IM_Group(GroupId TEXT PRIMARY KEY, Name TEXT, Introduce TEXT, "
            "HeaderSrc TEXT, Topic TEXT, LastUpdateTime INTEGER, ExtendedFlag BLOB);")) {
        run("CREATE INDEX IF NOT EXISTS IX_IM_GROUP_GROUPID ON IM_Group(GroupId);");
    }
    if (run("CREATE TABLE IF NOT EXISTS IM_Group_Member(MemberId TEXT PRIMARY KEY, GroupId TEXT, "
            "MemberJid TEXT, Name TEXT, Affiliation TEXT, LastUpdateTime INTEGER, ExtendedFlag BLOB);")) {
        run("CREATE INDEX IF NOT EXISTS IX_IM_GROUP_MEMBER_MEMBERID ON IM_Group_Member(MemberId);");
        run("CREATE INDEX IF NOT EXISTS IX_IM_GROUP_MEMBER_GROUPID ON IM_Group_Member(GroupId);");
    }
    if (run("CREATE TABLE IF NOT EXISTS IM_SessionList(XmppId TEXT PRIMARY KEY, UserId TEXT, "
            "LastMessageId TEXT, LastUpdateTime INTEGER, ChatType INTEGER, ExtendedFlag BLOB);")) {
        run("CREATE INDEX IF NOT EXISTS IX_IM_SESSION_MESSAGEID ON IM_SessionList(LastMessageId);");
    }
    // 'From' and 'To' are quoted because FROM and TO are SQL keywords; the indexes below quote
    // them the same way.
    if (run("CREATE TABLE IF NOT EXISTS IM_Message(MsgId TEXT PRIMARY KEY, XmppId TEXT, Platform INTEGER, "
            "'From' TEXT, 'To' TEXT, Content TEXT, Type INTEGER, State INTEGER, Direction INTEGER, "
            "ContentResolve TEXT, ReadedTag INTEGER DEFAULT 0, LastUpdateTime INTEGER, "
            "ExtendedFlag BLOB);")) {
        run("CREATE INDEX IF NOT EXISTS IX_IM_MESSAGE_XMPPID ON IM_Message(XmppId);");
        run("CREATE INDEX IF NOT EXISTS IX_IM_MESSAGE_FROM ON IM_Message('From');");
        run("CREATE INDEX IF NOT EXISTS IX_IM_MESSAGE_TO ON IM_Message('To');");
        run("CREATE INDEX IF NOT EXISTS IX_IM_MESSAGE_STATE ON IM_Message(State);");
    }
    run("CREATE TABLE IF NOT EXISTS IM_Recent_Contacts(XmppId TEXT PRIMARY KEY, Type INTEGER, "
        "LastUpdateTime INTEGER, ExtendedFlag BLOB);");
    if (run("CREATE TABLE IF NOT EXISTS IM_Public_Number(XmppId TEXT PRIMARY KEY, PublicNumberId TEXT, "
            "PublicNumberType INTEGER, Name TEXT, DescInfo TEXT, HeaderSrc TEXT, SearchIndex TEXT, "
            "PublicNumberInfo BLOB, LastUpdateTime INTEGER, ExtendedFlag BLOB);")) {
        if (!db.checkExistsOnTable(std::string("IM_Public_Number"), std::string("PublicNumberId"))) {
            // Accounts stored before the id column existed are fetched again.
            run("Delete From IM_Public_Number;");
            // SQLite column names are case-insensitive, so the check for "PublicNumberId" matches
            // this column on later opens, and the delete does not run again.
            run("ALTER TABLE IM_Public_Number ADD PublicNumberID TEXT;");
        }
        run("CREATE INDEX IF NOT EXISTS IX_IM_PUBLIC_NUMBER_PNID ON IM_Public_Number(PublicNumberId);");
    }
    if (run("CREATE TABLE IF NOT EXISTS IM_Public_Number_Message(MsgId TEXT PRIMARY KEY, XmppId TEXT, "
            "'From' TEXT, 'To' TEXT, Content TEXT, Type INTEGER, State INTEGER, Direction INTEGER, "
            "ReadedTag INTEGER DEFAULT 0, LastUpdateTime INTEGER, ExtendedFlag BLOB);")) {
        run("CREATE INDEX IF NOT EXISTS IM_PUBLIC_NUMBER_MESSAGE_XMPPID ON IM_Public_Number_Message(XmppId);");
        run("CREATE INDEX IF NOT EXISTS IM_PUBLIC_NUMBER_MESSAGE_FROM ON IM_Public_Number_Message('From');");
        run("CREATE INDEX IF NOT EXISTS IX_IM_PUBLIC_NUMBER_MESSAGE_TO ON IM_Public_Number_Message('To');");
    }
    if (run("CREATE TABLE IF NOT EXISTS IM_Friendster_Message(MsgId TEXT PRIMARY KEY, XmppId TEXT, "
            "FromUser TEXT, ReplyMsgId TEXT, ReplyUser TEXT, Content Text, LastUpdateTime INTEGER, "
            "ExtendedFlag BLOB);")) {
        run("CREATE INDEX IF NOT EXISTS IX_IM_FRIENDSTER_MESSAGE_XMPPID ON IM_Friendster_Message(XmppId);");
        run("CREATE INDEX IF NOT EXISTS IX_IM_FRIENDSTER_MESSAGE_REPLYMSGID ON IM_Friendster_Message(ReplyMsgId);");
    }
    if (run("CREATE TABLE IF NOT EXISTS IM_Friend_List(UserId TEXT, XmppId TEXT PRIMARY KEY, Name TEXT, "
            "DescInfo TEXT, HeaderSrc TEXT, SearchIndex TEXT, UserInfo BLOB, LastUpdateTime INTEGER, "
            "IncrementVersion INTEGER, ExtendedFlag BLOB);")) {
        run("CREATE INDEX IF NOT EXISTS IX_IM_FRIEND_LIST_USERID ON IM_Friend_List(UserId);");
        run("CREATE INDEX IF NOT EXISTS IX_IM_FRIEND_LIST_XMPPID ON IM_Friend_List(XmppId);");
        run("CREATE INDEX IF NOT EXISTS IX_IM_FRIEND_LIST_NAME ON IM_Friend_List(Name);");
    }
    // A failure here ends the method early with false, which keeps the version mark unwritten.
    if (!run("CREATE TABLE IF NOT EXISTS IM_Friend_Notify(UserId TEXT, XmppId TEXT PRIMARY KEY, Name TEXT, "
             "DescInfo TEXT, HeaderSrc TEXT, SearchIndex TEXT, UserInfo BLOB, State INTEGER, "
             "Version INTEGER, LastUpdateTime INTEGER, ExtendedFlag BLOB);")) {
        return false;
    }
    run("CREATE INDEX IF NOT EXISTS IX_IM_FRIEND_NOTIFY_USERID ON IM_Friend_Notify(UserId);");
    run("CREATE INDEX IF NOT EXISTS IX_IM_FRIEND_NOTIFY_XMPPID ON IM_Friend_Notify(XmppId);");
    // The method's result is this last index's outcome.
    return run("CREATE INDEX IF NOT EXISTS IX_IM_FRIEND_NOTIFY_NAME ON IM_Friend_Notify(Name);");
}

// Indexes beyond the schema above, for the reads that run on every message
// and every screen: a conversation's newest page and newest message, unread
// counts overall and per conversation, and the newest public-account message.
// Only indexes: the tables and the indexes above stay as they are. An index
// whose table is missing (a damaged file) is left out rather than logged as a
// failure on every open.
const std::vector<IMDataManager::LookupIndex>& IMDataManager::lookupIndexes() {
    // The list is built once and then shared by every call. Each entry gives the index name, its
    // table and the column list placed inside the parentheses.
    static const std::vector<LookupIndex> indexes = {
        // Read backwards: newest first, and among equal times the one stored
        // last first, as the messages were sent or received.
        {"IX_IM_MESSAGE_XMPPID_LASTTIME", "IM_Message", "XmppId, LastUpdateTime"},
        {"IX_IM_MESSAGE_DIRECTION_STATE", "IM_Message", "Direction, State"},
        {"IX_IM_MESSAGE_XMPPID_DIRECTION_STATE", "IM_Message", "XmppId, Direction, State"},
        {"IX_IM_PUBLIC_NUMBER_MESSAGE_TIME", "IM_Public_Number_Message", "LastUpdateTime DESC"},
    };
    return indexes;
}

// This runs outside the version check. IF NOT EXISTS makes later opens cheap, and a file whose
// mark is already current still gets any newly listed index.
void IMDataManager::createLookupIndexes(Database& db) {
    // Its newest-first form ordered equal times the other way round; files
    // made before carry it.
    db.executeNonQuery("DROP INDEX IF EXISTS IX_IM_MESSAGE_XMPPID_TIME;");
    for (const auto& index : lookupIndexes()) {
        // Every table indexed here has a LastUpdateTime column.
        if (!db.checkExistsOnTable(index.table, std::string("LastUpdateTime"))) continue;
        // The SQL is assembled only from the fixed entries of lookupIndexes(), never from outside
        // input.
        db.executeNonQuery("CREATE INDEX IF NOT EXISTS " + index.name + " ON " + index.table + "(" +
                           index.columns + ");");
    }
}

void IMDataManager::safeSaveForDic(base::Value& dic, const base::Value& object,
                                   const std::string& key) {
    // The method does nothing when the target is not an object, the value is null or the key is
    // empty. Otherwise it overwrites any existing value under the key.
    if (!dic.is_object() || object.is_null() || key.empty()) return;
    dic[key] = object;
}

// This keeps the hyphens of base::Uuid::random(); UUID() below is the compact form.
std::string IMDataManager::OriginalUUID() { return base::Uuid::random(); }

std::string IMDataManager::UUID() {
    std::string uuid = base::Uuid::random();
    std::string compact;
    compact.reserve(32);
    // A 36-character hyphenated UUID loses its four hyphens and becomes 32 characters, the size
    // reserved above.
    for (char c : uuid) {
        if (c != '-') compact += c;
    }
    return compact;
}

void IMDataManager::removeAllMessages() {
    // write throws on failure, so the delete rolls back. The caller cannot see this, because
    // storeCall's result is discarded.
    storeCall([](Database& db) { write(db, "delete from IM_Message;"); });
}

// ---- closing and clearing ----------------------------------------------------

void IMDataManager::closeDataBase() {
    {
        std::lock_guard<std::mutex> lock(sharedMutex());
        auto& store = sharedStore();
        // The shared pointer is dropped when it is this object, or another store on the same path.
        // A shared store on a different path stays.
        if (store && (store.get() == this || store->dbPath_ == dbPath_)) store.reset();
    }
    // The file at this path is closed whether or not this object was the shared store.
    DatabaseManager::CloseByFullPath(dbPath_);
}

void IMDataManager::clearDataBaseCache() {
    // Only the mark is removed and the database file is untouched. The next constructor on any
    // path then runs createDb again.
    auto& defaults = base::UserDefaults::standard();
    defaults.removeObject(kVersionKey);
    defaults.synchronize();
}

// ---- the store-call pattern ----------------------------------------------------

bool IMDataManager::storeCall(const Block& block) const {
    // The operator is fetched afresh on each call, so calls made after closeDataBase return false
    // rather than using a closed file.
    auto op = dbInstance();
    if (!op) return false;
    return op->syncUsingTransaction(block);
}

base::Value IMDataManager::readRows(Database& db, const std::string& sql, const base::Value& params,
                                    const std::vector<std::string>& keys) {
    // The list stays null when the reader fails or no row matches. It becomes an array only at the
    // first row, so callers test for null to mean "none".
    base::Value list;
    auto reader = db.executeReader(sql, params);
    if (!reader) return list;
    while (reader->read()) {
        if (list.is_null()) list = base::Value::array();
        list.push_back(StoreValues::rowFromReader(*reader, keys));
    }
    return list;
}

void IMDataManager::write(Database& db, const std::string& sql, const base::Value& params) {
    // The SQL text goes into the error message, which shows which statement failed.
    if (!db.executeNonQuery(sql, params)) throw StoreError("write failed: " + sql);
}

void IMDataManager::writeBulk(Database& db, const std::string& sql, const base::Value& rows) {
    // This is the bulk counterpart of write: a failed insert throws, so nothing from the enclosing
    // block is kept.
    if (!db.executeBulkInsert(sql, rows)) throw StoreError("bulk write failed: " + sql);
}
