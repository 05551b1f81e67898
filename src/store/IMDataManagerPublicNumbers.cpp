/*
 * Keeps the local table of public number accounts and the table of their messages in step with the
 * server, and answers lookups on both. Each call hands its work to storeCall, which passes a
 * Database to a lambda. Writes go through write or writeBulk with positional parameter arrays;
 * reads go through readers or readRows with key lists that must line up with the selected columns.
 * Cards are archived into PublicNumberInfo on bulk insert, and restoreCard unarchives them when
 * full rows are read back. On an account row LastUpdateTime holds a version number, which
 * getPublicNumberVersionList reports, while accountRows shows the newest message time under that
 * key.
 */
#include "store/IMDataManager.h"

#include "store/DataReader.h"
#include "store/Database.h"
#include "store/StoreArchive.h"
#include "store/StoreError.h"
#include "store/StoreValues.h"

using base::Value;
using OptString = IMDataManager::OptString;

namespace {

// Output keys for accountRows, one per selected column in order. MsgTime, the newest message time,
// comes out as LastUpdateTime and m.Type comes out as MsgType, so a new column needs a key at the
// same place.
const std::vector<std::string> kAccountKeys = {"XmppId",     "PublicNumberId", "PublicNumberType",
                                               "Name",       "DescInfo",       "HeaderSrc",
                                               "SearchIndex", "PublicNumberInfo", "LastUpdateTime",
                                               "Content",    "MsgType"};

// The last path component of a URL or path ("c.png" of ".../b/c.png").
std::string lastPathComponent(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Trailing slashes are trimmed first while more than one character is left, so "a/b.png/"
    // gives "b.png". A lone "/" is returned as it is, and a string with no slash comes back whole.
    auto slash = path.rfind('/');
    return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

// A row without PublicNumberInfo is left alone. A card that unarchives to null drops the key, so
// the raw archive never stays in the row.
void restoreCard(Value& row) {
    if (!row.contains("PublicNumberInfo")) return;
    Value card = StoreArchive::unarchive(row["PublicNumberInfo"]);
    if (card.is_null()) {
        row.erase("PublicNumberInfo");
    } else {
        row["PublicNumberInfo"] = std::move(card);
    }
}

// Lists accounts newest conversation first, optionally filtered. The left join keeps accounts
// without messages; their MsgTime is null and SQLite sorts nulls last under Desc. Grouping by
// XmppId with max() makes SQLite take Content and Type from the message holding the greatest time.
// The result is null, not an empty array, when no account matches.
Value accountRows(Database& db, const OptString& key) {
    std::string sql =
        "Select p.XmppId, p.PublicNumberId, p.PublicNumberType, p.Name, p.DescInfo, p.HeaderSrc, "
        "p.SearchIndex, p.PublicNumberInfo, max(m.LastUpdateTime) as MsgTime, m.Content, m.Type "
        "From IM_Public_Number p Left Join IM_Public_Number_Message m On m.XmppId = p.XmppId";
    Value params = nullptr;
    if (key) {
        // The same %key% pattern is bound three times, once per placeholder, because parameters
        // are positional; key "ab" matches "xaby" in any of the three columns. An empty key gives
        // "%%", which still drops rows where all three columns are null.
        std::string pattern = "%" + *key + "%";
        sql += " Where p.PublicNumberId like :PublicNumberId Or p.Name like :Name Or p.SearchIndex like :SearchIndex";
        params = Value::array({pattern, pattern, pattern});
    }
    sql += " Group By p.XmppId Order By MsgTime Desc;";
    Value result;
    auto reader = db.executeReader(sql, params);
    while (reader && reader->read()) {
        Value row = StoreValues::rowFromReader(*reader, kAccountKeys);
        restoreCard(row);
        // The array is created only on the first row, which is what leaves an empty result null.
        if (result.is_null()) result = Value::array();
        result.push_back(std::move(row));
    }
    return result;
}

}  // namespace

// Makes the account table match the given ids: rows for jids not in the list are deleted, and
// missing ids get a stub row. Ids become jids as id@domain, so "news" on host "h" becomes
// "news@h". An empty list clears the whole table.
void IMDataManager::checkPublicNumbers(const IdList& publicNumberIds) {
    std::string host = domain();
    storeCall([&](Database& db) {
        if (publicNumberIds.empty()) {
            write(db, "Delete From IM_Public_Number;");
            return;
        }
        Value jids = Value::array();
        Value rows = Value::array();
        for (const auto& id : publicNumberIds) {
            std::string jid = id + "@" + host;
            jids.push_back(jid);
            // A stub stores only jid, id and LastUpdateTime -1. insert or IGNORE leaves an
            // existing row, with its card and version, untouched.
            rows.push_back(Value::array({jid, id, -1}));
        }
        write(db,
              "Delete From IM_Public_Number Where XmppId not in (" +
                  StoreValues::placeholders(jids.size()) + ");",
              jids);
        writeBulk(db,
                  "insert or IGNORE into IM_Public_Number(XmppId, PublicNumberId, LastUpdateTime) "
                  "values(:XmppId, :PublicNumberId, :LastUpdateTime);",
                  rows);
    });
}

// Stores server cards, replacing any row with the same key. Each card must carry robotEnName,
// which becomes PublicNumberId and, with @domain, the XmppId. PublicNumberType is fixed at 0, and
// rbt_ver, as an integer, is stored in LastUpdateTime as the version.
void IMDataManager::bulkInsertPublicNumbers(const Value& cards) {
    std::string host = domain();
    storeCall([&](Database& db) {
        Value rows = Value::array();
        for (const auto& card : cards) {
            const Value& id = StoreValues::required(card, "robotEnName");
            Value header = StoreValues::optional(card, "headerurl");
            // Only the file name of headerurl is kept, so ".../img/logo.png" becomes "logo.png".
            if (!header.is_null()) header = lastPathComponent(StoreValues::textOf(header));
            // The whole card is archived into PublicNumberInfo so restoreCard can hand it back on
            // reads.
            rows.push_back(Value::array({StoreValues::textOf(id) + "@" + host, id, 0,
                                         StoreValues::optional(card, "robotCnName"),
                                         StoreValues::optional(card, "robotDesc"), header,
                                         StoreValues::optional(card, "searchIndex"),
                                         StoreArchive::archive(card),
                                         StoreValues::integerOf(StoreValues::optional(card, "rbt_ver"))}));
        }
        writeBulk(db,
                  "insert or replace into IM_Public_Number(XmppId, PublicNumberId, PublicNumberType, Name, "
                  "DescInfo, HeaderSrc, SearchIndex, PublicNumberInfo, LastUpdateTime) values(:XmppId, "
                  ":PublicNumberId, :PublicNumberType, :Name, :DescInfo, :HeaderSrc, :SearchIndex, "
                  ":PublicNumberInfo, :LastUpdateTime);",
                  rows);
    });
}

// Writes one account row, replacing any existing one; nothing is written when xmppId is empty.
// version goes into LastUpdateTime, where the version list reads it.
void IMDataManager::insertPublicNumberXmppId(const OptString& xmppId, const OptString& publicNumberId,
                                             int publicNumberType, const OptString& name,
                                             const OptString& headerSrc, const OptString& descInfo,
                                             const OptString& searchIndex, const Value& publicInfo,
                                             int version) {
    if (!xmppId) return;
    storeCall([&](Database& db) {
        write(db,
              "insert or replace into IM_Public_Number(XmppId, PublicNumberId, PublicNumberType, Name, "
              "DescInfo, HeaderSrc, SearchIndex, PublicNumberInfo, LastUpdateTime) values(:XmppId, "
              ":PublicNumberId, :PublicNumberType, :Name, :DescInfo, :HeaderSrc, :SearchIndex, "
              ":PublicNumberInfo, :LastUpdateTime);",
              Value::array({*xmppId, StoreValues::requiredText(publicNumberId, "PublicNumberId"),
                            publicNumberType, StoreValues::text(name), StoreValues::text(descInfo),
                            StoreValues::text(headerSrc), StoreValues::text(searchIndex), publicInfo,
                            version}));
    });
}

// Removes accounts by PublicNumberId rather than by jid; rows in IM_Public_Number_Message are not
// touched here.
void IMDataManager::deletePublicNumberId(const OptString& publicNumberId) {
    storeCall([&](Database& db) {
        write(db, "Delete From IM_Public_Number Where PublicNumberId = :PublicNumberId;",
              Value::array({StoreValues::requiredText(publicNumberId, "PublicNumberId")}));
    });
}

// Reports each stored version: PublicNumberId as robot_name and LastUpdateTime as version, so
// stubs from checkPublicNumbers show -1.
Value IMDataManager::getPublicNumberVersionList() {
    Value result;
    storeCall([&](Database& db) {
        result = readRows(db, "Select PublicNumberId, LastUpdateTime From IM_Public_Number;", nullptr,
                          {"robot_name", "version"});
    });
    return result;
}

Value IMDataManager::getPublicNumberList() {
    Value result;
    storeCall([&](Database& db) { result = accountRows(db, std::nullopt); });
    return result;
}

Value IMDataManager::searchPublicNumberListByKeyStr(const OptString& key) {
    Value result;
    // A null key searches with an empty string, which still applies the Where clause, unlike
    // getPublicNumberList.
    storeCall([&](Database& db) { result = accountRows(db, key.value_or("")); });
    return result;
}

// Returns the row for an exact jid with its card unarchived, or null when no row matches. Here
// LastUpdateTime is the stored version, not a message time.
Value IMDataManager::getPublicNumberCardByJId(const OptString& jid) {
    Value result;
    storeCall([&](Database& db) {
        auto reader = db.executeReader(
            "Select XmppId, PublicNumberId, PublicNumberType, Name, DescInfo, HeaderSrc, SearchIndex, "
            "PublicNumberInfo, LastUpdateTime From IM_Public_Number Where XmppId = :XmppId;",
            Value::array({StoreValues::requiredText(jid, "XmppId")}));
        if (reader && reader->read()) {
            result = StoreValues::rowFromReader(*reader, {"XmppId", "PublicNumberId", "PublicNumberType", "Name",
                                                          "DescInfo", "HeaderSrc", "SearchIndex",
                                                          "PublicNumberInfo", "LastUpdateTime"});
            restoreCard(result);
        }
    });
    return result;
}

// sessionId is written as XmppId and msgDate as LastUpdateTime; the platform argument is not
// stored. insert or IGNORE skips a row that clashes with an existing key instead of overwriting
// it.
void IMDataManager::insetPublicNumberMsgWihtMsgId(const OptString& msgId, const OptString& sessionId,
                                                  const OptString& from, const OptString& to,
                                                  const OptString& content, int /*platform*/, int msgType,
                                                  int msgState, int msgDirection, int64_t msgDate,
                                                  int readedTag) {
    storeCall([&](Database& db) {
        write(db,
              "insert or IGNORE into IM_Public_Number_Message(MsgId, XmppId, \"From\", \"To\", Content, "
              "Type, State, Direction, ReadedTag, LastUpdateTime) values(:MsgId, :XmppId, :From, :To, "
              ":Content, :Type, :State, :Direction, :ReadedTag, :LastUpdateTime);",
              Value::array({StoreValues::requiredText(msgId, "MsgId"),
                            StoreValues::requiredText(sessionId, "XmppId"), StoreValues::text(from),
                            StoreValues::text(to), StoreValues::text(content), msgType, msgState,
                            msgDirection, readedTag, msgDate}));
    });
}

// True when any message row has this MsgId; also false when no reader comes back.
bool IMDataManager::checkPublicNumberMsgById(const OptString& msgId) {
    bool found = false;
    storeCall([&](Database& db) {
        auto reader = db.executeReader("Select 1 From IM_Public_Number_Message Where MsgId = :MsgId;",
                                       Value::array({StoreValues::requiredText(msgId, "MsgId")}));
        found = reader && reader->read();
    });
    return found;
}

// Pages through one account's messages newest first, leaving out the given types. Parameters bind
// by position in placeholder order: jid, each filter type, then limit and offset. Types {5, 7}
// with limit 20 and offset 40 bind [jid, 5, 7, 20, 40].
Value IMDataManager::getMsgListByPublicNumberId(const OptString& jid, int limit, int offset,
                                                const TypeList& filterTypes) {
    Value result;
    storeCall([&](Database& db) {
        Value params = Value::array({StoreValues::requiredText(jid, "XmppId")});
        std::string sql =
            "Select MsgId, XmppId, \"From\", \"To\", Content, Type, State, Direction, ReadedTag, "
            "LastUpdateTime From IM_Public_Number_Message Where XmppId = :XmppId";
        if (!filterTypes.empty()) {
            sql += " And Type not in (" + StoreValues::placeholders(filterTypes.size()) + ")";
            for (int type : filterTypes) params.push_back(type);
        }
        sql += " Order By LastUpdateTime Desc Limit ? Offset ?;";
        params.push_back(limit);
        params.push_back(offset);
        result = readRows(db, sql, params,
                          {"MsgId", "XmppId", "From", "To", "Content", "Type", "State", "Direction",
                           "ReadedTag", "LastUpdateTime"});
    });
    return result;
}
