#include "store/IMDataManager.h"

#include "base/Clock.h"
#include "base/Logger.h"
#include "base/TextCase.h"
#include "store/DataReader.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "store/StoreValues.h"

using base::Value;
using OptString = IMDataManager::OptString;

namespace {

// Rows are seven values in placeholder order; an insert that hits an existing key is skipped, so
// the stored row wins.
const char* const kInsertOrIgnoreUser =
    "insert or IGNORE into IM_User(UserId, XmppId, Name, DescInfo, HeaderSrc, UserInfo,LastUpdateTime) "
    "values(:UserID, :XmppId, :Name, :DescInfo, :HeaderSrc, :UserInfo, :LastUpdateTime);";

// The readers depend on this order: SearchIndex is column 7, which selectUserListBySearchStr reads
// by index.
const char* const kUserColumns =
    "UserId, XmppId, Name, DescInfo, HeaderSrc, UserInfo, LastUpdateTime, SearchIndex";

std::string lower(const std::string& text) { return base::TextCase::lowercase(text); }

// Wraps the text for a LIKE substring match: "li" becomes "%li%".
std::string likePattern(const std::string& text) { return "%" + text + "%"; }

// Single-user rows: the name falls back to the user id.
void nameFallback(Value& row) {
    // Only a row with no Name key gets one; an existing Name, even an empty string, is kept.
    if (!row.contains("Name") && row.contains("UserId")) row["Name"] = row["UserId"];
}

}  // namespace

// There is no WHERE clause, so every user's DescInfo becomes NULL.
void IMDataManager::clearUserDescInfo() {
    storeCall([](Database& db) {
        write(db, "Update IM_User Set DescInfo=:DescInfo;", Value::array({nullptr}));
    });
}

// Each item's SearchIndex is all of its values as text, each followed by '|': values "bob" and
// "Bob Li" give "bob|Bob Li|". The U value is both part of the index and the row key.
void IMDataManager::bulkUpdateUserSearchIndexs(const Value& list) {
    storeCall([&](Database& db) {
        Value rows = Value::array();
        for (const auto& item : list) {
            std::string index;
            for (const auto& [key, value] : item.items()) index += StoreValues::textOf(value) + "|";
            // An item without U binds a null id, and UserId = NULL matches no row in SQL.
            rows.push_back(Value::array({index, StoreValues::optional(item, "U")}));
        }
        writeBulk(db, "Update IM_User Set SearchIndex = :SearchIndex Where UserId=:UserId;", rows);
    });
}

void IMDataManager::bulkInsertUserInfosNotSaveDescInfo(const Value& list) {
    // The domain is read once and used for every row's XmppId.
    std::string host = domain();
    storeCall([&](Database& db) {
        Value rows = Value::array();
        for (const auto& item : list) {
            std::string userId = StoreValues::textOf(StoreValues::optional(item, "U"));
            Value name = StoreValues::optional(item, "N");
            // For U "alice" and domain "d" the row is alice, alice@d, the name (or "" without N),
            // three NULLs and LastUpdateTime "0".
            rows.push_back(Value::array({userId, userId + "@" + host,
                                         name.is_null() ? Value("") : name, nullptr, nullptr,
                                         nullptr, "0"}));
        }
        writeBulk(db, kInsertOrIgnoreUser, rows);
    });
}

// Insert or replace rewrites the whole row: UserInfo becomes NULL, LastUpdateTime "0", and
// unlisted columns such as SearchIndex fall back to their defaults.
void IMDataManager::InsertOrUpdateUserInfos(const Value& list) {
    std::string host = domain();
    storeCall([&](Database& db) {
        Value rows = Value::array();
        for (const auto& item : list) {
            const Value& userId = StoreValues::required(item, "U");
            rows.push_back(Value::array({userId, StoreValues::textOf(userId) + "@" + host,
                                         StoreValues::required(item, "N"),
                                         StoreValues::optional(item, "D"),
                                         StoreValues::optional(item, "H"), nullptr, "0"}));
        }
        writeBulk(db,
                  "insert or replace into IM_User(UserId, XmppId, Name, DescInfo, HeaderSrc, "
                  "UserInfo,LastUpdateTime) values(:UserID, :XmppId, :Name, :DescInfo, :HeaderSrc, "
                  ":UserInfo, :LastUpdateTime);",
                  rows);
    });
}

// Has the same row shape as bulkInsertUserInfosNotSaveDescInfo, but N and D are read as required;
// users already stored keep their row.
void IMDataManager::bulkInsertUserInfos(const Value& list) {
    std::string host = domain();
    storeCall([&](Database& db) {
        Value rows = Value::array();
        for (const auto& item : list) {
            const Value& userId = StoreValues::required(item, "U");
            rows.push_back(Value::array({userId, StoreValues::textOf(userId) + "@" + host,
                                         StoreValues::required(item, "N"),
                                         StoreValues::required(item, "D"), nullptr, nullptr, "0"}));
        }
        writeBulk(db, kInsertOrIgnoreUser, rows);
    });
}

void IMDataManager::updateUser(const OptString& userId, const OptString& headerSrc,
                               const Value& version) {
    storeCall([&](Database& db) {
        // A null version raises StoreError before the update runs; only HeaderSrc and
        // LastUpdateTime change.
        if (version.is_null()) throw StoreError("required value \"version\" is absent");
        write(db,
              "Update IM_User Set HeaderSrc = :HeaderSrc,LastUpdateTime = :LastUpdateTime Where "
              "UserId=:UserId;",
              Value::array({StoreValues::text(headerSrc), version, StoreValues::text(userId)}));
    });
}

// Each card is first inserted or ignored so the user exists, then updated by XmppId. The order
// matters, because the update alone would skip users not yet stored.
void IMDataManager::bulkUpdateUserCardsV2(const Value& cards) {
    storeCall([&](Database& db) {
        Value inserts = Value::array();
        Value updates = Value::array();
        for (const auto& card : cards) {
            Value name = StoreValues::optional(card, "N");
            // Non-string names, empty names and "undefined" in any letter case (for example
            // "Undefined") become null, so the update keeps the stored Name.
            if (!name.is_string() || name.get_ref<const std::string&>().empty() ||
                lower(name.get<std::string>()) == "undefined") {
                name = nullptr;
            }
            Value desc = StoreValues::optional(card, "D");
            const Value& jid = StoreValues::required(card, "X");
            Value head = StoreValues::textOf(jid) + ".jpg";
            const Value& userId = StoreValues::required(card, "U");
            const Value& detail = StoreValues::required(card, "I");
            const Value& version = StoreValues::required(card, "V");
            inserts.push_back(Value::array({userId, jid, name, desc, head, detail, version}));
            // Name and desc appear twice because :Name/:Name1 and :DescInfo/:DescInfo1 are
            // separate placeholders filled in order; the JID comes last for the WHERE clause.
            updates.push_back(Value::array({name, name, desc, desc, head, detail, version, jid}));
        }
        writeBulk(db, kInsertOrIgnoreUser, inserts);
        // The service's cards carry no department: a card without one keeps
        // the department the organisation tree stored.
        writeBulk(db,
                  "Update IM_User Set Name = (CASE WHEN :Name ISNULL then Name else :Name1 end), "
                  "DescInfo = (CASE WHEN :DescInfo ISNULL then DescInfo else :DescInfo1 end), "
                  "HeaderSrc = :HeaderSrc, UserInfo = :UserInfo, "
                  "LastUpdateTime=:LastUpdateTime Where XmppId = :XmppId;",
                  updates);
    });
}

void IMDataManager::insertUserInfoWihtUserId(const OptString& userId, const OptString& name,
                                             const OptString& descInfo, const OptString& headSrc,
                                             const Value& userInfo) {
    // An absent or empty userId is logged and ignored.
    if (!userId || userId->empty()) {
        BLOG(Warn, "Add UserId is NUll");
        return;
    }
    int64_t now = static_cast<int64_t>(base::Clock::shared()->now());
    storeCall([&](Database& db) {
        // These rows carry no JID; the row written earlier for the same user
        // is replaced rather than kept beside the new one.
        write(db, "Delete From IM_User Where XmppId IS NULL And UserId = :UserId;",
              Value::array({*userId}));
        // The values fill placeholders by position, so name goes to Name, descInfo to DescInfo and
        // headSrc to HeaderSrc; XmppId is left unset.
        write(db,
              "insert or replace into IM_User(UserId, Name, DescInfo, HeaderSrc, UserInfo,"
              "LastUpdateTime) values(:UserID, :Domain, :NickName, :Header, :UserInfo, "
              ":LastUpdateTime);",
              Value::array({*userId, StoreValues::text(name), StoreValues::text(descInfo),
                            StoreValues::text(headSrc), userInfo, now}));
    });
}

// Looks the user up by XmppId. A NULL HeaderSrc, a missing row or an absent jid gives nullopt.
OptString IMDataManager::getUserHeaderSrcByUserId(const OptString& jid) {
    if (!jid) return std::nullopt;
    OptString result;
    storeCall([&](Database& db) {
        auto reader = db.executeReader("Select HeaderSrc From IM_User Where XmppId=:XmppId;",
                                       Value::array({*jid}));
        if (reader && reader->read()) {
            Value value = reader->objectForColumnIndex(0);
            if (value.is_string()) result = value.get<std::string>();
        }
    });
    return result;
}

// Returns the first row whose UserId matches, or a default Value; an absent userId returns null
// without a query.
Value IMDataManager::selectUserByID(const OptString& userId) {
    if (!userId) return nullptr;
    Value result;
    storeCall([&](Database& db) {
        auto reader = db.executeReader(
            "Select UserId, XmppId, Name, DescInfo, HeaderSrc, UserInfo,LastUpdateTime from IM_User "
            "Where UserId = :UserId;",
            Value::array({*userId}));
        if (reader && reader->read()) {
            result = StoreValues::rowFromReader(
                *reader, {"UserId", "XmppId", "Name", "DescInfo", "HeaderScr", "UserInfo", "LastUpdateTime"});
            nameFallback(result);
        }
    });
    return result;
}

// Works like selectUserByID but is keyed on XmppId and also carries SearchIndex.
Value IMDataManager::selectUserByJID(const OptString& jid) {
    if (!jid) return nullptr;
    Value result;
    storeCall([&](Database& db) {
        auto reader = db.executeReader(
            "Select UserId, XmppId, Name, DescInfo, HeaderSrc, UserInfo,LastUpdateTime,SearchIndex "
            "from IM_User Where XmppId = :XmppId;",
            Value::array({*jid}));
        if (reader && reader->read()) {
            result = StoreValues::rowFromReader(*reader, {"UserId", "XmppId", "Name", "DescInfo", "HeaderScr",
                                                          "UserInfo", "LastUpdateTime", "SearchIndex"});
            nameFallback(result);
        }
    });
    return result;
}

// The one string is bound three times for exact matches on Name, UserId or XmppId. Only the first
// row is kept, and without ORDER BY which row that is depends on the database.
Value IMDataManager::selectUserByIndex(const OptString& text) {
    if (!text) return nullptr;
    Value result;
    storeCall([&](Database& db) {
        auto reader = db.executeReader(
            "Select UserId, XmppId, Name, DescInfo, HeaderSrc, SearchIndex,LastUpdateTime from "
            "IM_User Where Name = :Name OR UserId = :UserId OR XmppId = :XmppId;",
            Value::array({*text, *text, *text}));
        if (reader && reader->read()) {
            result = StoreValues::rowFromReader(*reader, {"UserId", "XmppId", "Name", "DescInfo", "HeaderScr",
                                                          "SearchIndex", "LastUpdateTime"});
            nameFallback(result);
        }
    });
    return result;
}

namespace {
// Every non-NULL value of the first column (rows without one are skipped).
Value columnList(Database& db, const char* sql) {
    Value list;
    auto reader = db.executeReader(sql);
    while (reader && reader->read()) {
        Value value = reader->objectForColumnIndex(0);
        if (value.is_null()) continue;
        // The array is created only on the first non-NULL value, so an empty table yields a
        // default Value, not [].
        if (list.is_null()) list = Value::array();
        list.push_back(std::move(value));
    }
    return list;
}
}  // namespace

Value IMDataManager::selectXmppIdList() {
    Value result;
    storeCall([&](Database& db) { result = columnList(db, "Select XmppId From IM_User;"); });
    return result;
}

Value IMDataManager::selectUserIdList() {
    Value result;
    storeCall([&](Database& db) { result = columnList(db, "Select UserId From IM_User;"); });
    return result;
}

// Matches the text as a substring of UserId, Name or SearchIndex, then puts exact hits before the
// rest, keeping reader order within each group. A hit is a case-sensitive equal UserId, XmppId or
// Name, or the lowercased text equal to a whole '|' entry of the lowercased index.
Value IMDataManager::selectUserListBySearchStr(const OptString& text) {
    if (!text) return nullptr;
    Value result;
    storeCall([&](Database& db) {
        std::string pattern = likePattern(*text);
        auto reader = db.executeReader(
            std::string("Select ") + kUserColumns +
                " From IM_User Where UserId like :UserId OR Name like :Name OR SearchIndex like :SearchIndex;",
            Value::array({pattern, pattern, pattern}));
        Value exact = Value::array();
        Value others = Value::array();
        // For "Li" the entry is "|li|"; the index "Li|lisa|" becomes "|li|lisa|" and is a hit,
        // while a user named only "Lisa" lands in others.
        std::string entry = "|" + lower(*text) + "|";
        while (reader && reader->read()) {
            Value row = StoreValues::rowFromReader(*reader, {"UserId", "XmppId", "Name", "DescInfo", "HeaderSrc"});
            Value index = reader->objectForColumnIndex(7);
            auto equals = [&](const char* key) {
                return row.contains(key) && row[key].is_string() && row[key].get<std::string>() == *text;
            };
            bool hit = equals("UserId") || equals("XmppId") || equals("Name") ||
                       ("|" + lower(StoreValues::textOf(index))).find(entry) != std::string::npos;
            (hit ? exact : others).push_back(std::move(row));
        }
        // With no rows at all, result stays a default Value.
        if (exact.empty() && others.empty()) return;
        result = std::move(exact);
        for (auto& row : others) result.push_back(std::move(row));
    });
    return result;
}

// Joins the group's members to users by equal Name, with the search filter in the ON clause.
// Members with no matching user come back with NULL user columns and are skipped. An absent text
// gives "%%".
Value IMDataManager::selectUserListBySearchStrInGroup(const OptString& text, const OptString& groupJid) {
    Value result = Value::array();
    const bool open = storeCall([&](Database& db) {
        std::string pattern = likePattern(text.value_or(""));
        auto reader = db.executeReader(
            "Select b.UserId, b.XmppId, b.Name, b.DescInfo, b.HeaderSrc, b.UserInfo, b.LastUpdateTime "
            "From IM_Group_Member a Left Join IM_User b On a.Name = b.Name And (b.UserId like :UserId "
            "OR b.Name like :Name OR b.SearchIndex like :SearchIndex) Where a.GroupId = :GroupId;",
            Value::array({pattern, pattern, pattern, StoreValues::text(groupJid)}));
        while (reader && reader->read()) {
            if (reader->objectForColumnIndex(0).is_null() && reader->objectForColumnIndex(1).is_null()) {
                continue;  // the member has no matching user
            }
            result.push_back(
                StoreValues::rowFromReader(*reader, {"UserId", "XmppId", "Name", "DescInfo", "HeaderSrc"}));
        }
    });
    // Null is returned only when storeCall reports false; otherwise an empty match gives [].
    if (!open) return nullptr;
    return result;
}

// Returns an object keyed by XmppId. Empty input returns {} without a query, and the IN list gets
// one placeholder per id.
Value IMDataManager::selectUsersDicByXmppIds(const IdList& jids) {
    Value result = Value::object();
    if (jids.empty()) return result;
    const bool open = storeCall([&](Database& db) {
        Value params = Value::array();
        for (const auto& jid : jids) params.push_back(jid);
        auto reader = db.executeReader(std::string("Select ") + kUserColumns +
                                           " From IM_User Where XmppId in (" +
                                           StoreValues::placeholders(jids.size()) + ");",
                                       params);
        while (reader && reader->read()) {
            Value row = StoreValues::rowFromReader(*reader, {"UserId", "XmppId", "Name", "DescInfo", "HeaderSrc",
                                                             "UserInfo", "LastUpdateTime", "SearchIndex"});
            // Rows missing either id are dropped, and for a duplicate XmppId the later row
            // replaces the earlier one.
            if (!row.contains("UserId") || !row.contains("XmppId")) continue;
            std::string key = StoreValues::textOf(row["XmppId"]);
            result[key] = std::move(row);
        }
    });
    if (!open) return nullptr;
    return result;
}

Value IMDataManager::selectUserListByUserIds(const IdList& userIds) {
    Value result = Value::array();
    if (userIds.empty()) return result;
    const bool open = storeCall([&](Database& db) {
        Value params = Value::array();
        for (const auto& id : userIds) params.push_back(id);
        Value rows = readRows(db,
                              std::string("Select ") + kUserColumns + " From IM_User Where UserId in (" +
                                  StoreValues::placeholders(userIds.size()) + ");",
                              params,
                              {"UserId", "XmppId", "Name", "DescInfo", "HeaderSrc", "UserInfo",
                               "LastUpdateTime", "SearchIndex"});
        // A non-array from readRows leaves the result as [].
        if (rows.is_array()) result = std::move(rows);
    });
    if (!open) return nullptr;
    return result;
}

// Reads at most one row; a failed query gives false.
bool IMDataManager::checkExitsUser() {
    bool exists = false;
    storeCall([&](Database& db) {
        auto reader = db.executeReader("Select UserId From IM_User Limit 1;");
        exists = reader && reader->read();
    });
    return exists;
}
