/*
 * Reads and writes chat messages in the IM_Message table through storeCall, which hands each query
 * a Database and whose result some readers use to tell a failed call from an empty answer. Writers
 * bind parameters positionally from Value::array, so each array follows the order its placeholders
 * appear in the SQL. Readers either walk a reader by hand or use readRows with a key list that
 * names the selected columns in order. Bulk inserts turn message objects into a flat value list
 * that writeMessageRows checks before one bulk statement. The paged reader also joins reply links
 * from IM_Friendster_Message.
 */
#include "store/IMDataManager.h"

#include "base/Clock.h"
#include "store/DataReader.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "store/StoreValues.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

using base::Value;
using OptString = IMDataManager::OptString;

namespace {

// From and To are quoted because From is an SQL keyword; the nine columns pair by position with
// the nine keys below, so both lists must change together.
const char* const kBaseColumns =
    "MsgId, \"From\", \"To\", Content, Platform, Type, State, Direction, LastUpdateTime";
const std::vector<std::string> kBaseKeys = {"MsgId", "From", "To", "Content", "Platform",
                                            "MsgType", "MsgState", "MsgDirection", "MsgDateTime"};

// Takes the list by value, so the shared constant is left untouched and a copy with one extra key
// comes back.
std::vector<std::string> withKey(std::vector<std::string> keys, const std::string& key) {
    keys.push_back(key);
    return keys;
}


// An absent key becomes "%%", which matches any non-NULL content; a % or _ inside the key still
// acts as a LIKE wildcard.
std::string likePattern(const OptString& key) { return "%" + key.value_or("") + "%"; }

}  // namespace

// The readedTag argument is ignored; ReadedTag and ExtendedFlag are always stored as 0.
bool IMDataManager::insertMessageWihtMsgId(const OptString& msgId, const OptString& sessionId,
                                           const OptString& from, const OptString& to,
                                           const OptString& content, int platform, int msgType,
                                           int msgState, int msgDirection, int64_t msgDate,
                                           int /*readedTag*/) {
    // Returns false without touching the store; otherwise the result is storeCall's.
    if (!msgId || !sessionId) return false;  // a message needs its id and conversation
    // Insert or IGNORE skips, without an error, a row that breaks a table constraint, so an
    // existing row is left as it was.
    return storeCall([&](Database& db) {
        write(db,
              "insert or IGNORE into IM_Message(MsgId, XmppId, \"From\", \"To\", Content, Platform, "
              "Type, State, Direction, LastUpdateTime, ReadedTag, ExtendedFlag) values(:MsgId, "
              ":XmppId, :From, :To, :Content, :Platform, :Type, :State, :Direction, "
              ":LastUpdateTime, :ReadedTag, :ExtendedFlag);",
              Value::array({*msgId, *sessionId, StoreValues::text(from), StoreValues::text(to),
                            StoreValues::text(content), platform, msgType, msgState, msgDirection,
                            msgDate, 0, 0}));
    });
}

// Every column but MsgId is overwritten, and ReadedTag is reset to 0 whatever readedTag says;
// MsgId is bound last because its placeholder comes last.
void IMDataManager::updateMessageWihtMsgId(const OptString& msgId, const OptString& sessionId,
                                           const OptString& from, const OptString& to,
                                           const OptString& content, int platform, int msgType,
                                           int msgState, int msgDirection, int64_t msgDate,
                                           int /*readedTag*/, int extendedFlag) {
    storeCall([&](Database& db) {
        write(db,
              "Update IM_Message Set XmppId = :XmppId, \"From\" = :From, \"To\" = :To, Content = "
              ":Content, Platform = :Platform, Type = :Type, State = :State, Direction = "
              ":Direction, LastUpdateTime = :LastUpdateTime, ReadedTag = :ReadedTag, ExtendedFlag = "
              ":ExtendedFlag Where MsgId = :MsgId;",
              Value::array({StoreValues::text(sessionId), StoreValues::text(from),
                            StoreValues::text(to), StoreValues::text(content), platform, msgType,
                            msgState, msgDirection, msgDate, 0, extendedFlag,
                            StoreValues::text(msgId)}));
    });
}

// Only Content and Type change; state, direction and time stay as they were.
void IMDataManager::revokeMessageByMsgId(const OptString& msgId, const OptString& content, int msgType) {
    storeCall([&](Database& db) {
        write(db, "Update IM_Message Set Content = :Content, Type = :Type Where MsgId = :MsgId;",
              Value::array({StoreValues::text(content), msgType, StoreValues::text(msgId)}));
    });
}

// The extendInfo text goes into the ExtendedFlag column, which other writers fill with integers.
void IMDataManager::updateMessageWithExtendInfo(const OptString& extendInfo, const OptString& msgId) {
    storeCall([&](Database& db) {
        write(db, "Update IM_Message Set ExtendedFlag = :ExtendedFlag Where MsgId = :MsgId;",
              Value::array({StoreValues::text(extendInfo), StoreValues::text(msgId)}));
    });
}

void IMDataManager::updateMsgsContent(const OptString& content, const OptString& msgId) {
    storeCall([&](Database& db) {
        write(db, "Update IM_Message Set Content = :Content Where MsgId = :MsgId;",
              Value::array({StoreValues::text(content), StoreValues::text(msgId)}));
    });
}

void IMDataManager::updateMsgState(int state, const OptString& msgId) {
    storeCall([&](Database& db) {
        write(db, "Update IM_Message Set State = :State Where MsgId = :MsgId;",
              Value::array({state, StoreValues::text(msgId)}));
    });
}

// Returns the ids of the rows it moves, in rowid order.
std::vector<std::string> IMDataManager::updateMessageFromState(int fromState, int toState) {
    std::vector<std::string> moved;
    storeCall([&](Database& db) {
        // The ids must be read before the update, since afterwards the moved rows can no longer be
        // told apart by state. When both states are equal, nothing is collected and the update
        // changes nothing.
        if (fromState != toState) {
            auto reader = db.executeReader("Select MsgId From IM_Message Where State = :State Order By rowid;",
                                           Value::array({fromState}));
            while (reader && reader->read()) {
                const Value id = reader->objectForColumnIndex(0);
                // Rows with a NULL MsgId are still updated but not reported.
                if (!id.is_null()) moved.push_back(StoreValues::textOf(id));
            }
        }
        write(db, "Update IM_Message Set State=:tMsgState Where State=:fMsgState;",
              Value::array({toState, fromState}));
    });
    return moved;
}

void IMDataManager::updateMessageReadStateWithMsgId(const OptString& msgId) {
    storeCall([&](Database& db) {
        write(db, "Update IM_Message Set ReadedTag = 1 Where MsgId = :MsgId;",
              Value::array({StoreValues::text(msgId)}));
    });
}

void IMDataManager::updateMessageReadStateWithSessionId(const OptString& sessionId) {
    storeCall([&](Database& db) {
        write(db, "Update IM_Message Set ReadedTag = 1 Where XmppId = :XmppId;",
              Value::array({StoreValues::text(sessionId)}));
    });
}

// Marks sourceMsgIds as read with didReadState, then sets notReadMsgIds back to state 0.
void IMDataManager::updateMsgIdToDidreadForNotReadMsgIdList(const IdList& notReadMsgIds,
                                                            const IdList& sourceMsgIds,
                                                            int didReadState) {
    // With no source ids nothing is written at all, even when notReadMsgIds is not empty.
    if (sourceMsgIds.empty()) return;
    storeCall([&](Database& db) {
        // The state comes first because its ? precedes the IN list; placeholders(n) supplies one
        // slot per id.
        Value params = Value::array({didReadState});
        for (const auto& id : sourceMsgIds) params.push_back(id);
        write(db,
              "Update IM_Message Set State = ? Where MsgId in (" +
                  StoreValues::placeholders(sourceMsgIds.size()) + ");",
              params);
        // This runs second, so an id in both lists ends at 0: with source {a,b} and not-read {b},
        // a gets didReadState and b gets 0.
        if (!notReadMsgIds.empty()) {
            Value unread = Value::array({0});
            for (const auto& id : notReadMsgIds) unread.push_back(id);
            write(db,
                  "Update IM_Message Set State = ? Where MsgId in (" +
                      StoreValues::placeholders(notReadMsgIds.size()) + ");",
                  unread);
        }
    });
}

void IMDataManager::deleteMessageWithXmppId(const OptString& xmppId) {
    storeCall([&](Database& db) {
        write(db, "Delete From IM_Message Where XmppId = :XmppId;", Value::array({StoreValues::text(xmppId)}));
    });
}

// The jid argument is ignored; the match is by MsgId alone.
void IMDataManager::deleteMessageByMessageId(const OptString& msgId, const OptString& /*jid*/) {
    storeCall([&](Database& db) {
        write(db, "Delete From IM_Message Where MsgId = :MsgId;", Value::array({StoreValues::text(msgId)}));
    });
}

// A missing id answers false without a query; otherwise true as soon as one matching row exists.
bool IMDataManager::checkMsgId(const OptString& msgId) {
    if (!msgId) return false;
    bool found = false;
    storeCall([&](Database& db) {
        auto reader = db.executeReader("Select 1 From IM_Message Where MsgId = :MsgId;", Value::array({*msgId}));
        found = reader && reader->read();
    });
    return found;
}

// Rows that are not objects, or whose MsgId or SessionId is missing or NULL, are skipped. Each
// kept row adds exactly width pointers to values, in kKeys order. The pointers refer into the
// rows, so the rows must stay alive and unchanged until the bulk insert returns.
void IMDataManager::writeMessageRows(Database& db, const std::vector<const Value*>& rows) {
    static const char* const kKeys[] = {"MsgId",   "SessionId", "From",         "To",          "Content", "Platform",
                                        "MsgType", "MsgState",  "MsgDirection", "MsgDateTime", "ReadedTag"};
    const size_t width = std::size(kKeys);
    // The rows' own values, bound in place. Rows made together share their
    // layout, so each key is looked for first where the last row had it.
    std::vector<const Value*> values;
    values.reserve(rows.size() * width);
    size_t where[std::size(kKeys)] = {};
    for (const Value* row : rows) {
        if (!row->is_object()) continue;
        // The object's entries are indexed directly, so its storage keeps insertion order and
        // supports random access; where[k] holds an entry position, not a key.
        const auto entries = row->get_ref<const Value::object_t&>().begin();
        const size_t size = row->size();
        size_t first = values.size();
        for (size_t k = 0; k < width; ++k) {
            // The cached position is reused only when it is in range and holds the same key;
            // otherwise a linear scan runs. If the key is missing, where[k] becomes size and a
            // nullptr is pushed. With rows of identical layout, only the first row is scanned.
            if (where[k] >= size || entries[where[k]].first != kKeys[k]) {
                where[k] = size;
                for (size_t i = 0; i < size; ++i) {
                    if (entries[i].first == kKeys[k]) {
                        where[k] = i;
                        break;
                    }
                }
            }
            values.push_back(where[k] < size ? &entries[where[k]].second : nullptr);
        }
        // Slot 0 is MsgId and slot 1 is SessionId; a nullptr, meaning a missing key, counts the
        // same as a JSON null.
        auto absent = [&](size_t i) { return !values[first + i] || values[first + i]->is_null(); };
        if (absent(0) || absent(1)) values.resize(first);  // stores nothing for it
    }
    // An empty list, or one with no usable row, sends no statement.
    if (values.empty()) return;
    // A row without "ReadedTag" stores the column default (0): COALESCE
    // keeps every value bound while leaving NULL out of the read tag.
    if (!db.executeBulkInsert("insert or IGNORE into IM_Message(MsgId, XmppId, \"From\", \"To\", Content, "
                              "Platform, Type, State, Direction, LastUpdateTime, ReadedTag) values(:MsgId, "
                              ":XmppId, :From, :To, :Content, :Platform, :Type, :State, :Direction, "
                              ":LastUpdateTime, COALESCE(:ReadedTag, 0));",
                              width, values)) {
        // A failed bulk statement raises StoreError rather than reporting false.
        throw StoreError("bulk write of messages failed");
    }
}

void IMDataManager::bulkInsertMessage(const Value& rows) {
    std::vector<const Value*> list;
    list.reserve(rows.size());
    // Iterating a Value yields its elements, so rows is expected to be an array of message
    // objects.
    for (const auto& row : rows) list.push_back(&row);
    storeCall([&](Database& db) { writeMessageRows(db, list); });
}

// The sessionId argument is ignored; each row must carry its own SessionId.
void IMDataManager::bulkInsertMessageWihtSessionId(const Value& rows, const OptString& /*sessionId*/) {
    bulkInsertMessage(rows);
}

// Returns 0 when storeCall returns false, and the current clock time when the conversation has no
// messages.
int64_t IMDataManager::getMinMsgTimeStampByXmppId(const OptString& xmppId) {
    int64_t result = 0;
    bool found = false;
    const bool open = storeCall([&](Database& db) {
        auto reader = db.executeReader("Select min(LastUpdateTime) From IM_Message Where XmppId = :XmppId;",
                                       Value::array({StoreValues::text(xmppId)}));
        if (reader && reader->read()) {
            Value value = reader->objectForColumnIndex(0);
            if (!value.is_null()) {
                found = true;
                // Rounded down, so 12.5 becomes 12; the max reader rounds up, so together they
                // cover fractional times.
                result = static_cast<int64_t>(std::floor(StoreValues::doubleOf(value)));
            }
        }
    });
    if (!open) return 0;
    if (!found) return static_cast<int64_t>(base::Clock::shared()->now());
    return result;
}

int64_t IMDataManager::getMaxMsgTimeStampByXmppId(const OptString& xmppId) {
    int64_t result = 0;
    storeCall([&](Database& db) {
        auto reader = db.executeReader("Select max(LastUpdateTime) From IM_Message Where XmppId = :XmppId;",
                                       Value::array({StoreValues::text(xmppId)}));
        if (reader && reader->read()) {
            Value value = reader->objectForColumnIndex(0);
            // Rounded up, so 12.5 becomes 13; a conversation with no messages gives 0.
            if (!value.is_null()) result = static_cast<int64_t>(std::ceil(StoreValues::doubleOf(value)));
        }
    });
    return result;
}

// Newest LastUpdateTime over all conversations; 0 when the table returns no row.
int64_t IMDataManager::lastestMessageTime() {
    int64_t result = 0;
    storeCall([&](Database& db) {
        auto reader = db.executeReader(
            "select LastUpdateTime from IM_Message order by LastUpdateTime desc limit 1");
        if (reader && reader->read()) result = StoreValues::integerOf(reader->objectForColumnIndex(0));
    });
    return result;
}

// Despite the name, this takes the oldest time (min) among messages whose State lacks at least one
// bit of stateMask, ignoring Type 101. With mask 6, state 2 gives 2, which is not 6, so it counts;
// states 6 and 7 are left out. The mask is bound twice because each placeholder has its own slot.
int64_t IMDataManager::lastestMessageTimeWithNotMessageState(int64_t stateMask) {
    int64_t result = 0;
    storeCall([&](Database& db) {
        auto reader = db.executeReader(
            "Select min(LastUpdateTime) From IM_Message Where (State & :Mask) <> :Mask1 And Type <> 101;",
            Value::array({stateMask, stateMask}));
        if (reader && reader->read()) result = StoreValues::integerOf(reader->objectForColumnIndex(0));
    });
    return result;
}

OptString IMDataManager::getLastMsgIdByJid(const OptString& jid) {
    OptString result;
    storeCall([&](Database& db) {
        auto reader = db.executeReader(
            "Select MsgId From IM_Message Where XmppId = :XmppId Order By LastUpdateTime Desc, rowid Desc "
            "Limit 1;",
            Value::array({StoreValues::text(jid)}));
        if (reader && reader->read()) {
            Value value = reader->objectForColumnIndex(0);
            if (!value.is_null()) result = StoreValues::textOf(value);
        }
    });
    return result;
}

// Every message of the conversation, in the order it was stored.
Value IMDataManager::getMgsListBySessionId(const OptString& sessionId) {
    Value result;
    storeCall([&](Database& db) {
        // In storing order, whichever index serves the conversation.
        result = readRows(db,
                          std::string("Select ") + kBaseColumns +
                              " From IM_Message Where XmppId = :XmppId Order By rowid;",
                          Value::array({StoreValues::text(sessionId)}), kBaseKeys);
    });
    return result;
}

Value IMDataManager::getMgsListBySessionIdWithLimitWihtOffset(const OptString& sessionId, int limit,
                                                              int offset) {
    // A missing session, or storeCall returning false, gives nullptr; an empty page gives an empty
    // array.
    if (!sessionId) return nullptr;
    Value result = Value::array();
    const bool open = storeCall([&](Database& db) {
        // The reply map: a reply and the message it answers both map to the
        // answered message's id.
        std::map<std::string, std::string> replies;
        auto index = db.executeReader(
            "Select MsgId, ReplyMsgId From IM_Friendster_Message Where XmppId = :XmppId;",
            Value::array({*sessionId}));
        // Links without a reply id are skipped. If A answers B, the map holds A to B and B to B,
        // so both rows get ReplyMsgId B.
        while (index && index->read()) {
            Value msgId = index->objectForColumnIndex(0);
            Value replyId = index->objectForColumnIndex(1);
            if (replyId.is_null()) continue;
            std::string reply = StoreValues::textOf(replyId);
            if (!msgId.is_null()) replies[StoreValues::textOf(msgId)] = reply;
            replies[reply] = reply;
        }
        // Closes the first reader before the page query opens another on the same database.
        index.reset();

        // Newest first; among equal times (whole seconds) the one stored last
        // comes first, so a page handed out oldest first keeps the order the
        // messages came in. The index read backwards gives this order, so only
        // the page is read.
        static const std::string pageSql =
            std::string("Select ") + kBaseColumns +
            ", ReadedTag From IM_Message Where XmppId = :XmppId Order By LastUpdateTime Desc, rowid Desc "
            "Limit :Limit Offset :Offset;";
        // The ReadedTag column is exposed under the key "ReadTag".
        static const std::vector<std::string> keys = withKey(kBaseKeys, "ReadTag");
        auto reader = db.executeReader(pageSql, Value::array({*sessionId, limit, offset}));
        std::vector<Value> page;
        while (reader && reader->read()) {
            Value row = StoreValues::rowFromReader(*reader, keys);
            auto msgId = row.find("MsgId");
            if (!replies.empty() && msgId != row.end()) {
                // String ids are looked up in place; any other id is converted with textOf first.
                auto it = msgId->is_string() ? replies.find(msgId->get_ref<const std::string&>())
                                             : replies.find(StoreValues::textOf(*msgId));
                if (it != replies.end()) row["ReplyMsgId"] = it->second;
            }
            page.push_back(std::move(row));
        }
        auto& rows = result.get_ref<Value::array_t&>();
        rows.reserve(page.size());
        // Reversal hands the page out oldest first: with limit 20 and offset 0, the newest 20
        // arrive oldest to newest, and offset 20 gives the 20 before them.
        for (auto it = page.rbegin(); it != page.rend(); ++it) rows.push_back(std::move(*it));
    });
    if (!open) return nullptr;
    return result;
}

// Incoming messages (Direction 1) whose State is not 16, excluding Type 101, in stored order.
Value IMDataManager::getNotReadMsgListForUserId(const OptString& sessionId) {
    Value result;
    storeCall([&](Database& db) {
        result = readRows(db,
                          std::string("Select ") + kBaseColumns +
                              " From IM_Message Where XmppId = :XmppId And State <> 16 And Direction = 1 "
                              "And Type <> 101 Order By rowid;",
                          Value::array({StoreValues::text(sessionId)}), kBaseKeys);
    });
    return result;
}

// Newest first, each row also carrying its XmppId.
Value IMDataManager::getMsgsByMsgType(int msgType) {
    Value result = Value::array();
    const bool open = storeCall([&](Database& db) {
        Value rows = readRows(db,
                              std::string("Select ") + kBaseColumns +
                                  ", XmppId From IM_Message Where Type = :Type Order By LastUpdateTime Desc;",
                              Value::array({msgType}), withKey(kBaseKeys, "XmppId"));
        // A non-array read leaves the empty array, so callers get nullptr only when storeCall
        // returns false.
        if (rows.is_array()) result = std::move(rows);
    });
    if (!open) return nullptr;
    return result;
}

Value IMDataManager::getMsgsByMsgId(const OptString& msgId) {
    Value result;
    storeCall([&](Database& db) {
        auto reader = db.executeReader(
            std::string("Select ") + kBaseColumns + ", XmppId From IM_Message Where MsgId = :MsgId;",
            Value::array({StoreValues::text(msgId)}));
        // Only the first matching row is returned; the result stays a default Value when none
        // matches.
        if (reader && reader->read()) result = StoreValues::rowFromReader(*reader, withKey(kBaseKeys, "XmppId"));
    });
    return result;
}

// Ids of messages in the given direction whose state differs from state and whose conversation
// belongs to this domain.
Value IMDataManager::getMsgIdsByMsgState(int state, int direction) {
    std::string host = domain();
    Value result;
    storeCall([&](Database& db) {
        auto reader = db.executeReader(
            "Select XmppId, MsgId From IM_Message Where State <> :State And Direction = :Direction "
            "Order By rowid;",
            Value::array({state, direction}));
        while (reader && reader->read()) {
            std::string xmppId = StoreValues::textOf(reader->objectForColumnIndex(0));
            Value msgId = reader->objectForColumnIndex(1);
            // The part after the last '@' is compared; an XmppId without '@' is compared whole.
            // For u@hx, hx must begin with domain() as StoreValues::hasPrefix judges.
            auto at = xmppId.rfind('@');
            std::string hostPart = at == std::string::npos ? xmppId : xmppId.substr(at + 1);
            if (!StoreValues::hasPrefix(hostPart, host) || msgId.is_null()) continue;
            // The array is created on the first match, so no matches return a null Value rather
            // than an empty array.
            if (result.is_null()) result = Value::array();
            result.push_back(msgId);
        }
    });
    return result;
}

// Counts messages in receiveDirection whose State differs from didReadState; for 16 that is State
// < 16 plus State > 16.
int IMDataManager::getNotReaderMsgCountByDidReadState(int didReadState, int receiveDirection) {
    int count = 0;
    storeCall([&](Database& db) {
        // "State <> x" as the two ranges below and above x (the same rows for
        // every value, NULL included), so each is counted on the index.
        auto reader = db.executeReader(
            "Select (Select count(*) From IM_Message Where Direction = :Direction And State < :State) + "
            "(Select count(*) From IM_Message Where Direction = :Direction1 And State > :State1);",
            Value::array({receiveDirection, didReadState, receiveDirection, didReadState}));
        // A negative count from the reader is clamped to 0.
        if (reader) count = std::max(reader->count(), 0);
    });
    return count;
}

int IMDataManager::getNotReaderMsgCountByJid(const OptString& jid, int didReadState, int receiveDirection) {
    int count = 0;
    storeCall([&](Database& db) {
        // A missing jid is matched as the empty string.
        std::string xmppId = jid.value_or("");
        auto reader = db.executeReader(
            "Select (Select count(*) From IM_Message Where XmppId = :XmppId And Direction = :Direction And "
            "State < :State) + (Select count(*) From IM_Message Where XmppId = :XmppId1 And Direction = "
            ":Direction1 And State > :State1);",
            Value::array({xmppId, receiveDirection, didReadState, xmppId, receiveDirection, didReadState}));
        if (reader) count = std::max(reader->count(), 0);
    });
    return count;
}

// Unlike the counts above, this uses ReadedTag = 0 instead of State, and only for conversations
// listed in IM_SessionList.
int IMDataManager::getNotReaderMsgCount() {
    int count = 0;
    storeCall([&](Database& db) {
        auto reader = db.executeReader(
            "Select count(*) From IM_Message Where ReadedTag = 0 And XmppId in (Select XmppId From IM_SessionList);");
        if (reader) count = std::max(reader->count(), 0);
    });
    return count;
}

// One row per conversation having a Type 1 message whose content contains the key; SQLite LIKE
// ignores case for ASCII letters.
Value IMDataManager::searchMsgHistoryWithKey(const OptString& key) {
    Value result;
    storeCall([&](Database& db) {
        result = readRows(db,
                          "Select XmppId From IM_Message Where Type = 1 And Content like :Key Group By XmppId;",
                          Value::array({likePattern(key)}), {"XmppId"});
    });
    return result;
}

// Id and content of the matching Type 1 messages in one conversation, in stored order.
Value IMDataManager::searchMsgIdWithKey(const OptString& key, const OptString& xmppId) {
    Value result;
    storeCall([&](Database& db) {
        result = readRows(db,
                          "Select MsgId, Content From IM_Message Where XmppId = :XmppId And Type = 1 And "
                          "Content like :Key Order By rowid;",
                          Value::array({StoreValues::text(xmppId), likePattern(key)}), {"MsgId", "Content"});
    });
    return result;
}

// instr is case-sensitive, so only XmppIds containing the lowercase word conference are excluded;
// the one key is spelled xmppId, unlike elsewhere.
Value IMDataManager::existsMessageUsers() {
    Value result;
    storeCall([&](Database& db) {
        result = readRows(db,
                          "Select Distinct XmppId From IM_Message Where instr(XmppId, :Conference) = 0 And "
                          "XmppId <> :System;",
                          Value::array({"conference", "SystemMessage"}), {"xmppId"});
    });
    return result;
}
