/*
 * Keeps two tables in step with server data: the friend list (IM_Friend_List) and friend requests
 * (IM_Friend_Notify), plus a wipe of IM_SessionList. Every public method runs its SQL inside
 * storeCall, which hands a Database to a lambda. Readers copy their answer into a local captured
 * by reference, so the answer stays null, zero or empty unless that lambda runs and finds rows.
 * UserInfo is archived with StoreArchive on the way in and unarchived by restoreUserInfo on the
 * way out. A row with no XmppId is keyed by its UserId, so each write that may add one first
 * deletes that user's earlier keyless row.
 */
#include "store/IMDataManager.h"

#include "store/DataReader.h"
#include "store/Database.h"
#include "store/StoreArchive.h"
#include "store/StoreValues.h"

using base::Value;
using OptString = IMDataManager::OptString;

namespace {

// The bulk and single request writers both build their value arrays in exactly this column order,
// State before Version, so a new column must be added here and in both places.
const char* const kReplaceRequest =
    "insert or replace into IM_Friend_Notify(UserId, XmppId, Name, DescInfo, HeaderSrc, SearchIndex, "
    "UserInfo, State, Version, LastUpdateTime) values(:UserId, :XmppId, :Name, :DescInfo, :HeaderSrc, "
    ":SearchIndex, :UserInfo, :State, :Version, :LastUpdateTime);";

// Rows without a JID are keyed by their user: the earlier one is replaced.
const char* const kDropKeylessRequest = "Delete From IM_Friend_Notify Where XmppId IS NULL And UserId = :UserId;";
const char* const kDropKeylessFriend = "Delete From IM_Friend_List Where XmppId IS NULL And UserId = :UserId;";

// Replaces the archived UserInfo with its unarchived value. A row without the key is left alone,
// and when unarchiving yields null the key is removed, so callers see no UserInfo rather than a
// null one.
void restoreUserInfo(Value& row) {
    if (!row.contains("UserInfo")) return;
    Value info = StoreArchive::unarchive(row["UserInfo"]);
    if (info.is_null()) {
        row.erase("UserInfo");
    } else {
        row["UserInfo"] = std::move(info);
    }
}

// Takes the rows by value and restores each one's UserInfo; a non-array answer, such as null,
// passes through untouched.
Value restoredRows(Value rows) {
    if (rows.is_array()) {
        for (auto& row : rows) restoreUserInfo(row);
    }
    return rows;
}

}  // namespace

// Makes IM_Friend_List mirror the given list in one store call: rows for users not in the list are
// deleted, keyless rows of listed users are dropped, then every collected row is inserted or
// replaced. The item's Version is stored in the IncrementVersion column. For example, items for
// user A with a JID and user B without one remove every other user's rows, drop B's earlier
// keyless row, and write both.
void IMDataManager::bulkInsertFriendList(const Value& list) {
    storeCall([&](Database& db) {
        Value userIds = Value::array();
        Value rows = Value::array();
        Value keyless = Value::array();
        for (const auto& item : list) {
            Value userId = StoreValues::nonEmptyText(item, "UserId");
            // An item with no non-empty UserId is skipped entirely: it neither protects existing
            // rows from the delete below nor gets written.
            if (userId.is_null()) continue;
            Value xmppId = StoreValues::optional(item, "XmppId");
            userIds.push_back(userId);
            if (xmppId.is_null()) keyless.push_back(Value::array({userId}));
            rows.push_back(Value::array(
                {userId, xmppId, StoreValues::optional(item, "Name"), StoreValues::optional(item, "DescInfo"),
                 StoreValues::optional(item, "HeaderSrc"), StoreValues::optional(item, "SearchIndex"),
                 StoreArchive::archive(StoreValues::optional(item, "UserInfo")),
                 StoreValues::optional(item, "Version"), StoreValues::optional(item, "LastUpdateTime")}));
        }
        // Runs before the inserts, so the rows about to be written are never the ones removed; the
        // placeholder count matches userIds, which are bound in order.
        write(db,
              "Delete From IM_Friend_List Where UserId not in (" + StoreValues::placeholders(userIds.size()) + ");",
              userIds);
        // Runs before the insert, so the user's earlier keyless row is gone by the time the new
        // one is written.
        if (!keyless.empty()) writeBulk(db, kDropKeylessFriend, keyless);
        if (!rows.empty()) {
            writeBulk(db,
                      "insert or replace into IM_Friend_List(UserId, XmppId, Name, DescInfo, HeaderSrc, "
                      "SearchIndex, UserInfo, IncrementVersion, LastUpdateTime) values(:UserId, :XmppId, "
                      ":Name, :DescInfo, :HeaderSrc, :SearchIndex, :UserInfo, :IncrementVersion, "
                      ":LastUpdateTime);",
                      rows);
        }
    });
}

void IMDataManager::insertFriendWithUserId(const OptString& userId, const OptString& xmppId,
                                           const OptString& name, const OptString& searchIndex,
                                           const OptString& descInfo, const OptString& headSrc,
                                           const Value& userInfo, int64_t lastUpdateTime,
                                           int incrementVersion) {
    // A missing or empty user id writes nothing and opens no store call.
    if (!userId || userId->empty()) return;
    storeCall([&](Database& db) {
        // A plain insert: a friend already stored under this JID stays as it
        // is. Without a JID the row is keyed by its user, as in the bulk
        // write: it replaces the user's earlier keyless row.
        if (xmppId) {
            auto existing = db.executeReader("Select 1 From IM_Friend_List Where XmppId = :XmppId;",
                                             Value::array({*xmppId}));
            // A reader that could not be made counts as no match, so the insert still runs.
            if (existing && existing->read()) return;
        } else {
            write(db, kDropKeylessFriend, Value::array({*userId}));
        }
        // Values follow this column list, which puts SearchIndex before DescInfo and
        // LastUpdateTime before IncrementVersion, unlike the bulk write.
        write(db,
              "insert into IM_Friend_List(UserId, XmppId, Name, SearchIndex, DescInfo, HeaderSrc, UserInfo, "
              "LastUpdateTime, IncrementVersion) values(:UserId, :XmppId, :Name, :SearchIndex, :DescInfo, "
              ":HeaderSrc, :UserInfo, :LastUpdateTime, :IncrementVersion);",
              Value::array({*userId, StoreValues::text(xmppId), StoreValues::text(name),
                            StoreValues::text(searchIndex), StoreValues::text(descInfo),
                            StoreValues::text(headSrc), StoreArchive::archive(userInfo), lastUpdateTime,
                            incrementVersion}));
    });
}

void IMDataManager::deleteFriendListWithXmppId(const OptString& xmppId) {
    storeCall([&](Database& db) {
        write(db, "Delete From IM_Friend_List Where XmppId = :XmppId;",
              Value::array({StoreValues::requiredText(xmppId, "XmppId")}));
    });
}

void IMDataManager::deleteFriendListWithUserId(const OptString& userId) {
    storeCall([&](Database& db) {
        write(db, "Delete From IM_Friend_List Where UserId = :UserId;",
              Value::array({StoreValues::requiredText(userId, "UserId")}));
    });
}

// Removes every friend row, with no condition.
void IMDataManager::deleteFriendList() {
    storeCall([](Database& db) { write(db, "Delete From IM_Friend_List;"); });
}

// Empties the whole IM_SessionList table.
void IMDataManager::deleteSessionList() {
    storeCall([](Database& db) { write(db, "Delete From IM_SessionList;"); });
}

// Lists every friend sorted by Name descending, with UserInfo unarchived.
Value IMDataManager::selectFriendList() {
    Value result;
    storeCall([&](Database& db) {
        result = restoredRows(readRows(
            db,
            "Select UserId, XmppId, Name, DescInfo, HeaderSrc, SearchIndex, UserInfo From IM_Friend_List "
            "Order By Name Desc;",
            nullptr, {"UserId", "XmppId", "Name", "DescInfo", "HeaderSrc", "SearchIndex", "UserInfo"}));
    });
    return result;
}

// The column name is pasted into the SQL text while the value is bound; callers here pass only
// UserId or XmppId. Only the first matching row is read, and null comes back when there is none or
// the reader could not be made.
Value IMDataManager::friendRow(Database& db, const std::string& column, const std::string& value) {
    auto reader = db.executeReader(
        "Select UserId, XmppId, Name, DescInfo, HeaderSrc, UserInfo From IM_Friend_List Where " + column +
            " = :Value;",
        Value::array({value}));
    if (!reader || !reader->read()) return nullptr;
    // The key list names the six selected columns in the same order as the select.
    Value row = StoreValues::rowFromReader(*reader, {"UserId", "XmppId", "Name", "DescInfo", "HeaderSrc", "UserInfo"});
    restoreUserInfo(row);
    return row;
}

Value IMDataManager::selectFriendInfoWithUserId(const OptString& userId) {
    Value result;
    storeCall([&](Database& db) { result = friendRow(db, "UserId", StoreValues::requiredText(userId, "UserId")); });
    return result;
}

Value IMDataManager::selectFriendInfoWithXmppId(const OptString& xmppId) {
    Value result;
    storeCall([&](Database& db) { result = friendRow(db, "XmppId", StoreValues::requiredText(xmppId, "XmppId")); });
    return result;
}

// Always answers 0 without opening the store.
int IMDataManager::getFriendListMaxIncrementVersion() { return 0; }

// Shared by the two bulk request writers. Unlike the friend list, items without a UserId are still
// written with a null user, and the table is not cleared: rows that no new row replaces stay. With
// versionFromItem false every row gets Version 0; State, Version and LastUpdateTime go through
// integerOf.
void IMDataManager::storeFriendRequests(const Value& list, bool versionFromItem) {
    storeCall([&](Database& db) {
        Value rows = Value::array();
        Value keyless = Value::array();
        for (const auto& item : list) {
            Value xmppId = StoreValues::optional(item, "XmppId");
            Value userId = StoreValues::optional(item, "UserId");
            if (xmppId.is_null()) keyless.push_back(Value::array({userId}));
            rows.push_back(Value::array(
                {userId, xmppId, StoreValues::optional(item, "Name"), StoreValues::optional(item, "DescInfo"),
                 StoreValues::optional(item, "HeaderSrc"), StoreValues::optional(item, "SearchIndex"),
                 StoreArchive::archive(StoreValues::optional(item, "UserInfo")),
                 StoreValues::integerOf(StoreValues::optional(item, "State")),
                 versionFromItem ? StoreValues::integerOf(StoreValues::optional(item, "Version")) : 0,
                 StoreValues::integerOf(StoreValues::optional(item, "LastUpdateTime"))}));
        }
        // An empty list writes nothing, not even the keyless deletes.
        if (rows.empty()) return;
        // Keyless deletes run first, so each JID-less request's earlier row for the same user is
        // gone before the new one is written.
        if (!keyless.empty()) writeBulk(db, kDropKeylessRequest, keyless);
        writeBulk(db, kReplaceRequest, rows);
    });
}

// Stores version 0 for every request.
void IMDataManager::bulkInsertFriendNotifyList(const Value& list) { storeFriendRequests(list, false); }

// Takes each request's Version from its item.
void IMDataManager::bulkInsertNotifyList(const Value& list) { storeFriendRequests(list, true); }

void IMDataManager::insertFriendNotifyWihtUserId(const OptString& userId, const OptString& xmppId,
                                                 const OptString& name, const OptString& descInfo,
                                                 const OptString& headSrc, const OptString& searchIndex,
                                                 const Value& userInfo, int version, int state,
                                                 int64_t lastUpdateTime) {
    storeCall([&](Database& db) {
        // Only when no JID is given is the user's earlier keyless request removed; with a JID
        // nothing is deleted beforehand.
        if (!xmppId) write(db, kDropKeylessRequest, Value::array({StoreValues::text(userId)}));
        // state precedes version here to match the State, Version order of kReplaceRequest,
        // although the parameters arrive the other way round.
        write(db, kReplaceRequest,
              Value::array({StoreValues::text(userId), StoreValues::text(xmppId), StoreValues::text(name),
                            StoreValues::text(descInfo), StoreValues::text(headSrc),
                            StoreValues::text(searchIndex), StoreArchive::archive(userInfo), state, version,
                            lastUpdateTime}));
    });
}

void IMDataManager::deleteFriendNotifyWithUserId(const OptString& userId) {
    storeCall([&](Database& db) {
        write(db, "Delete From IM_Friend_Notify Where UserId = :UserId;",
              Value::array({StoreValues::requiredText(userId, "UserId")}));
    });
}

// Lists requests newest first, each with UserInfo unarchived.
Value IMDataManager::selectFriendNotifys() {
    Value result;
    storeCall([&](Database& db) {
        result = restoredRows(readRows(
            db,
            "Select UserId, XmppId, Name, DescInfo, HeaderSrc, UserInfo, State From IM_Friend_Notify Order By "
            "LastUpdateTime Desc;",
            nullptr, {"UserId", "XmppId", "Name", "DescInfo", "HeaderSrc", "UserInfo", "State"}));
    });
    return result;
}

// Same columns as selectFriendNotifys plus LastUpdateTime, limited to the newest row; the answer
// stays null when the table is empty.
Value IMDataManager::getLastFriendNotify() {
    Value result;
    storeCall([&](Database& db) {
        Value rows = restoredRows(readRows(
            db,
            "Select UserId, XmppId, Name, DescInfo, HeaderSrc, UserInfo, State, LastUpdateTime From "
            "IM_Friend_Notify Order By LastUpdateTime Desc Limit 1;",
            nullptr, {"UserId", "XmppId", "Name", "DescInfo", "HeaderSrc", "UserInfo", "State", "LastUpdateTime"}));
        if (rows.is_array() && !rows.empty()) result = rows[0];
    });
    return result;
}

// Sets the state on every request row with this JID; no row is added when none matches.
void IMDataManager::updateFriendNotifyWithXmppId(const OptString& xmppId, int state) {
    storeCall([&](Database& db) {
        write(db, "Update IM_Friend_Notify Set State = :State Where XmppId = :XmppId;",
              Value::array({state, StoreValues::requiredText(xmppId, "XmppId")}));
    });
}

void IMDataManager::updateFriendNotifyWithUserId(const OptString& userId, int state) {
    storeCall([&](Database& db) {
        write(db, "Update IM_Friend_Notify Set State = :State Where UserId = :UserId;",
              Value::array({state, StoreValues::requiredText(userId, "UserId")}));
    });
}

// max() always yields exactly one row, NULL when the table is empty, and integerOf converts that
// value; 0 stays only if no reader or row comes back.
int64_t IMDataManager::getMaxTimeFriendNotify() {
    int64_t result = 0;
    storeCall([&](Database& db) {
        auto reader = db.executeReader("Select max(LastUpdateTime) From IM_Friend_Notify;");
        if (reader && reader->read()) result = StoreValues::integerOf(reader->objectForColumnIndex(0));
    });
    return result;
}
