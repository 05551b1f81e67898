/*
 * Keeps the conversation list in IM_SessionList and the recent contact list, and builds the rows
 * the session lists show by joining each conversation with its user or group and a message.
 * sessionRows is the shared query. getSessionListWithSingleChatType merges the newest public
 * number message into it, and getPSessionListWithSingleChatType orders public conversations by
 * their own time. Chat types are given relative to singleChatType, with singleChatType + 3 treated
 * as public. chatSession instead joins the message named by LastMessageId.
 */
#include "store/IMDataManager.h"

#include "base/Clock.h"
#include "store/DataReader.h"
#include "store/Database.h"
#include "store/StoreValues.h"

using base::Value;
using OptString = IMDataManager::OptString;

namespace {

// Replaces any row with the same key, so adding a conversation again refreshes its last message
// and time.
const char* const kInsertSession =
    "insert or replace into IM_SessionList(XmppId, UserId, LastMessageId, LastUpdateTime, ChatType) "
    "values(:XmppId, :UserId, :LastMessageId, :LastUpdateTime, :ChatType);";

// Keys match the sessionRows select list by position; the order time comes out as MsgDateTime.
const std::vector<std::string> kSessionKeys = {"XmppId",      "UserId",  "Name",         "HeaderSrc",
                                               "LastMsgId",   "Content", "MsgType",      "MsgState",
                                               "MsgDirection", "MsgDateTime", "ChatType", "NickName"};

// Whole seconds of a stored time (fractions cut off).
int64_t wholeSeconds(const Value& time) {
    // Floats are truncated, so 12.9 gives 12; the public row is then compared with session rows in
    // whole seconds.
    return time.is_number_float() ? static_cast<int64_t>(time.get<double>()) : StoreValues::integerOf(time);
}

}  // namespace

void IMDataManager::insertSessionWithSessionId(const OptString& sessionId, const OptString& userId,
                                               const OptString& lastMsgId, int64_t lastUpdateTime,
                                               int chatType) {
    storeCall([&](Database& db) {
        write(db, kInsertSession,
              Value::array({StoreValues::text(sessionId), StoreValues::text(userId),
                            StoreValues::text(lastMsgId), lastUpdateTime, chatType}));
    });
}

void IMDataManager::insertGroupSessionWithSessionId(const OptString& sessionId, const OptString& groupId,
                                                    const OptString& lastMsgId, int64_t lastUpdateTime,
                                                    int chatType) {
    // Group sessions use the same row, with the group id stored as UserId.
    insertSessionWithSessionId(sessionId, groupId, lastMsgId, lastUpdateTime, chatType);
}

void IMDataManager::updateSessionLastMsgIdWihtSessionId(const OptString& sessionId,
                                                        const OptString& lastMsgId) {
    storeCall([&](Database& db) {
        write(db, "Update IM_SessionList Set LastMessageId = :LastMessageId Where XmppId = :XmppId;",
              Value::array({StoreValues::text(lastMsgId), StoreValues::text(sessionId)}));
    });
}

void IMDataManager::deleteSession(const OptString& sessionId) {
    storeCall([&](Database& db) {
        write(db, "Delete From IM_SessionList Where XmppId = :XmppId;",
              Value::array({StoreValues::text(sessionId)}));
    });
}

// Builds the rows for both session lists; the result is an empty array, not null, when readRows
// gives no array.
Value IMDataManager::sessionRows(Database& db, int singleChatType, bool ownTimeForPublic) {
    // One pass over the conversations, each joined with its newest message:
    // the greatest LastUpdateTime, the one stored last among equal times;
    // when none of its messages has a time, the one stored last. Both are one
    // index search per conversation. The user (single chats) and the group
    // (any other chat type, an unknown one too) are joined by their unique ids;
    // the head image of a single chat is the first user with the
    // conversation's UserId. Conversations without an id count as one, the
    // one stored last. Equal order times keep the order of the ids.
    std::string orderTime = ownTimeForPublic
                                ? "(CASE WHEN s.ChatType = :Public THEN s.LastUpdateTime ELSE m.LastUpdateTime END)"
                                : "m.LastUpdateTime";
    // (s.ChatType = :Single4) Is Not 1 is also true for a null ChatType, so such conversations
    // join IM_Group. NOT INDEXED makes SQLite scan IM_SessionList instead of choosing an index on
    // it.
    std::string sql =
        "Select s.XmppId, s.UserId, "
        "(CASE WHEN s.ChatType = :Single THEN u.Name ELSE g.Name END) as Name, "
        "(CASE WHEN s.ChatType = :Single1 THEN (Select HeaderSrc From IM_User Where UserId = s.UserId) "
        "ELSE g.HeaderSrc END) as HeaderSrc, "
        "m.MsgId, m.Content, m.Type, m.State, m.Direction, " +
        orderTime +
        " as MsgDateTime, s.ChatType, "
        "(CASE WHEN s.ChatType = :Single2 THEN '' ELSE m.\"From\" END) as NickName "
        "From IM_SessionList s NOT INDEXED "
        "Left Join IM_User u On u.XmppId = s.XmppId And s.ChatType = :Single3 "
        "Left Join IM_Group g On g.GroupId = s.XmppId And (s.ChatType = :Single4) Is Not 1 "
        "Left Join IM_Message m On m.rowid = coalesce("
        "(Select rowid From IM_Message Where XmppId = s.XmppId And LastUpdateTime Is Not Null "
        "Order By LastUpdateTime Desc, rowid Desc Limit 1), "
        "(Select max(rowid) From IM_Message Where XmppId = s.XmppId)) "
        "Where s.XmppId Is Not Null Or s.rowid = (Select max(rowid) From IM_SessionList Where XmppId Is Null) "
        "Order By MsgDateTime Desc, s.XmppId;";
    // Parameters in the order the placeholders appear.
    Value params = Value::array({singleChatType, singleChatType});
    // Placeholders bind by position, and :Public is third only when the CASE is in the query. With
    // singleChatType 1 the list is [1, 1, 4, 1, 1, 1]; without the CASE it is [1, 1, 1, 1, 1].
    if (ownTimeForPublic) params.push_back(singleChatType + 3);
    for (int i = 0; i < 3; ++i) params.push_back(singleChatType);
    Value rows = readRows(db, sql, params, kSessionKeys);
    return rows.is_array() ? rows : Value::array();
}

// Merges the newest public number message into the session list as one row with ChatType
// singleChatType + 3. It goes just before the first session row whose MsgDateTime, in whole
// seconds, is lower, and rows without that key never trigger it. With session times 50, 40, 30 and
// a public time of 40.5, it lands between 40 and 30.
Value IMDataManager::getSessionListWithSingleChatType(int singleChatType) {
    Value result = Value::array();
    const bool open = storeCall([&](Database& db) {
        Value publicRow;
        auto reader = db.executeReader(
            "Select a.XmppId, b.Name, a.Content, a.Type, a.LastUpdateTime From IM_Public_Number_Message a "
            "Left Join IM_Public_Number b On a.XmppId = b.XmppId Order By a.LastUpdateTime Desc Limit 1;");
        if (reader && reader->read()) {
            publicRow = StoreValues::rowFromReader(*reader, {"XmppId", "Name", "Content", "MsgType", "MsgDateTime"});
            publicRow["ChatType"] = singleChatType + 3;
        }
        // Closed before sessionRows runs its own query.
        reader.reset();

        Value rows = sessionRows(db, singleChatType, false);
        bool placed = publicRow.is_null();
        int64_t publicTime = placed ? 0 : wholeSeconds(StoreValues::optional(publicRow, "MsgDateTime"));
        for (auto& row : rows) {
            if (!placed && row.contains("MsgDateTime") && wholeSeconds(row["MsgDateTime"]) < publicTime) {
                result.push_back(publicRow);
                placed = true;
            }
            result.push_back(std::move(row));
        }
    });
    // null means storeCall reported false, as opposed to an empty array when there are no
    // sessions.
    if (!open) return nullptr;
    return result;
}

Value IMDataManager::getPSessionListWithSingleChatType(int singleChatType) {
    Value result = Value::array();
    // Public conversations are ordered by their own LastUpdateTime instead of their newest
    // message's time.
    const bool open = storeCall([&](Database& db) { result = sessionRows(db, singleChatType, true); });
    if (!open) return nullptr;
    return result;
}

namespace {
// Reads one conversation with the message named by its LastMessageId, not its newest one. Names
// and head images of single chats are looked up by UserId. The result is null when the
// conversation is absent, and without withNickName the content key is spelled "content".
Value chatSession(Database& db, const std::string& sessionId, int singleChatType, bool withNickName) {
    auto reader = db.executeReader(
        "Select s.XmppId, s.UserId, "
        "(CASE WHEN s.ChatType = :Single THEN (Select Name From IM_User Where UserId = s.UserId) "
        "ELSE (Select Name From IM_Group Where GroupId = s.XmppId) END), "
        "(CASE WHEN s.ChatType = :Single1 THEN (Select HeaderSrc From IM_User Where UserId = s.UserId) "
        "ELSE (Select HeaderSrc From IM_Group Where GroupId = s.XmppId) END), "
        "s.LastMessageId, m.Content, m.Type, m.State, m.Direction, m.LastUpdateTime, s.ChatType, "
        "(CASE WHEN s.ChatType = :Single2 THEN '' ELSE m.\"From\" END) "
        "From IM_SessionList s Left Join IM_Message m On m.MsgId = s.LastMessageId "
        "Where s.XmppId = :XmppId;",
        Value::array({singleChatType, singleChatType, singleChatType, sessionId}));
    if (!reader || !reader->read()) return nullptr;
    return StoreValues::rowFromReader(
        *reader, {"XmppId", "UserId", "Name", "HeaderSrc", "LastMsgId", withNickName ? "Content" : "content",
                  "MsgType", "MsgState", "MsgDirection", "MsgDateTime", "ChatType", withNickName ? "NickName" : ""});
}
}  // namespace

Value IMDataManager::getChatSessionWithUserId(const OptString& sessionId) {
    if (!sessionId) return nullptr;
    Value result;
    // Chat type 1 is taken as the single chat type here.
    storeCall([&](Database& db) { result = chatSession(db, *sessionId, 1, false); });
    return result;
}

Value IMDataManager::getChatSessionWithUserIdChatType(const OptString& sessionId, int singleChatType) {
    if (!sessionId) return nullptr;
    Value result;
    storeCall([&](Database& db) { result = chatSession(db, *sessionId, singleChatType, true); });
    return result;
}

Value IMDataManager::getGroupSessionList() {
    Value result;
    storeCall([&](Database& db) {
        // Lists conversations of ChatType 2 with their last message, user name and image by
        // UserId, and under NotReadCount the count of their messages whose ReadedTag is 0.
        result = readRows(
            db,
            "Select s.XmppId, s.UserId, u.Name, u.HeaderSrc, s.LastMessageId, m.Content, m.Type, m.State, "
            "m.Direction, m.LastUpdateTime, "
            "(Select count(*) From IM_Message c Where c.XmppId = s.XmppId And c.ReadedTag = 0) "
            "From IM_SessionList s Left Join IM_Message m On m.MsgId = s.LastMessageId "
            "Left Join IM_User u On u.UserId = s.UserId Where s.ChatType = 2 "
            "Group By s.XmppId Order By m.LastUpdateTime Desc;",
            nullptr,
            {"SessionId", "UserId", "Name", "HeaderSrc", "LastMsgId", "Content", "MsgType", "MsgState",
             "MsgDirection", "MsgDateTime", "NotReadCount"});
    });
    return result;
}

void IMDataManager::insertRecentContact(const Value& contact) {
    // The clock time is read before the store call and stored as LastUpdateTime, so adding a
    // contact again moves it to the top of getRecentContacts.
    double now = base::Clock::shared()->now();
    storeCall([&](Database& db) {
        write(db,
              "insert or replace into IM_Recent_Contacts(XmppId, Type, LastUpdateTime) values(:XmppId, "
              ":Type, :LastUpdateTime);",
              Value::array({StoreValues::required(contact, "XmppId"),
                            StoreValues::required(contact, "ChatType"), now}));
    });
}

void IMDataManager::removeRecentContact(const OptString& jid) {
    storeCall([&](Database& db) {
        write(db, "Delete From IM_Recent_Contacts Where XmppId = :XmppId;",
              Value::array({StoreValues::text(jid)}));
    });
}

Value IMDataManager::getRecentContacts() {
    Value result;
    storeCall([&](Database& db) {
        // Type 0 is looked up as a user by XmppId and any other type as a group by GroupId, newest
        // contact first.
        result = readRows(
            db,
            "Select r.XmppId, r.Type, "
            "(CASE WHEN r.Type = 0 THEN (Select Name From IM_User Where XmppId = r.XmppId) "
            "ELSE (Select Name From IM_Group Where GroupId = r.XmppId) END), "
            "(CASE WHEN r.Type = 0 THEN (Select HeaderSrc From IM_User Where XmppId = r.XmppId) "
            "ELSE (Select HeaderSrc From IM_Group Where GroupId = r.XmppId) END) "
            "From IM_Recent_Contacts r Order By r.LastUpdateTime Desc;",
            nullptr, {"XmppId", "ChatType", "Name", "HeaderSrc"});
    });
    return result;
}
