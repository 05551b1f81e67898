/*
 * Sets the State column of chat messages in IM_Message from per-conversation time marks, from
 * message id lists or for a whole direction, and lists conversations that still hold messages not
 * in a given state. Marks arrive in milliseconds and are cut to whole seconds by markSeconds
 * before they are compared with LastUpdateTime. Each bulk update builds one parameter row per item
 * and skips the write when there are none.
 */
#include "store/IMDataManager.h"

#include "store/DataReader.h"
#include "store/Database.h"
#include "store/StoreValues.h"

using base::Value;
using OptString = IMDataManager::OptString;

namespace {
// A read mark in milliseconds as whole seconds (truncated toward zero).
int64_t markSeconds(const Value& item) {
    // A "t" of 1500 gives 1 and 999 gives 0, so a mark covers the messages stored up to its whole
    // second.
    return StoreValues::integerOf(StoreValues::optional(item, "t")) / 1000;
}
}  // namespace

void IMDataManager::updateGroupMsgWihtMsgState(int state, const Value& groupMsgList) {
    std::string host = domain();
    storeCall([&](Database& db) {
        Value rows = Value::array();
        for (const auto& item : groupMsgList) {
            Value room = StoreValues::optional(item, "id");
            if (room.is_null()) continue;  // names no room
            Value roomDomain = StoreValues::optional(item, "domain");
            std::string jid = StoreValues::textOf(room) + "@" +
                              (roomDomain.is_null() ? "conference." + host : StoreValues::textOf(roomDomain));
            // state appears twice because :State and :State1 are separate placeholders bound by
            // position; the second keeps rows already in that state out of the update.
            rows.push_back(Value::array({state, jid, markSeconds(item), state}));
        }
        if (rows.empty()) return;
        writeBulk(db,
                  "Update IM_Message Set State = :State Where XmppId = :XmppId And Direction = 1 And "
                  "LastUpdateTime <= :LastUpdateTime And State <> :State1;",
                  rows);
    });
}

// For one-to-one chats, each item must give a user id under u, which becomes u@domain; unlike the
// group version, no direction filter applies.
void IMDataManager::updateUserMsgWihtMsgState(int state, const Value& msgList) {
    std::string host = domain();
    storeCall([&](Database& db) {
        Value rows = Value::array();
        for (const auto& item : msgList) {
            std::string jid = StoreValues::textOf(StoreValues::required(item, "u")) + "@" + host;
            rows.push_back(Value::array({state, jid, markSeconds(item), state}));
        }
        if (rows.empty()) return;
        writeBulk(db,
                  "Update IM_Message Set State = :State Where XmppId = :XmppId And LastUpdateTime <= "
                  ":LastUpdateTime And State <> :State1;",
                  rows);
    });
}

// One update per listed item, matched by the MsgId under its id key.
void IMDataManager::bulkUpdateChatMsgWithMsgState(int state, const Value& msgIdList) {
    storeCall([&](Database& db) {
        Value rows = Value::array();
        for (const auto& item : msgIdList) {
            rows.push_back(Value::array({state, StoreValues::required(item, "id")}));
        }
        if (rows.empty()) return;
        writeBulk(db, "Update IM_Message Set State = :State Where MsgId = :MsgId;", rows);
    });
}

// readMarkT is compared with LastUpdateTime as given, with no millisecond conversion.
void IMDataManager::updateAllMsgWithMsgState(int state, int direction, int64_t readMarkT) {
    storeCall([&](Database& db) {
        write(db,
              "Update IM_Message Set State = :State Where Direction = :Direction And LastUpdateTime <= "
              ":LastUpdateTime;",
              Value::array({state, direction, readMarkT}));
    });
}

void IMDataManager::updateSystemMsgState(int state, const OptString& xmppId) {
    storeCall([&](Database& db) {
        write(db, "Update IM_Message Set State = :State Where XmppId = :XmppId;",
              Value::array({state, StoreValues::requiredText(xmppId, "XmppId")}));
    });
}

// First gathers the conversations that have messages in receiveDirection whose state differs from
// didReadState, newest first. Then, for each one, it fetches its newest message other than type
// 101, read or not, together with the user's Name. The result is null when nothing is found.
Value IMDataManager::getNotReadMsgListWithMsgState(int didReadState, int receiveDirection) {
    Value result;
    storeCall([&](Database& db) {
        std::vector<Value> conversations;
        auto unread = db.executeReader(
            "Select XmppId, max(LastUpdateTime) as NewestTime From IM_Message Where Direction = :Direction "
            "And State <> :State Group By XmppId Order By NewestTime Desc, XmppId;",
            Value::array({receiveDirection, didReadState}));
        while (unread && unread->read()) conversations.push_back(unread->objectForColumnIndex(0));
        // The first reader is released before the per-conversation queries run, so only one reader
        // is open at a time.
        unread.reset();
        for (const auto& xmppId : conversations) {
            if (xmppId.is_null()) continue;
            auto reader = db.executeReader(
                "Select m.MsgId, m.XmppId, m.\"From\", m.Content, m.Type, m.Direction, m.LastUpdateTime, "
                "(Select Name From IM_User Where XmppId = m.XmppId) From IM_Message m Where m.XmppId = "
                ":XmppId And m.Type <> 101 Order By m.LastUpdateTime Desc, m.rowid Desc Limit 1;",
                Value::array({xmppId}));
            // A conversation whose messages are all of type 101 yields no row and is left out.
            if (!reader || !reader->read()) continue;
            if (result.is_null()) result = Value::array();
            result.push_back(StoreValues::rowFromReader(
                *reader, {"MsgId", "XmppId", "NickName", "Content", "MsgType", "MsgDirection", "MsgDateTime", "Name"}));
        }
    });
    return result;
}

void IMDataManager::clearHistoryMsg() {
    // Removes every chat message; the session list and other tables are kept.
    storeCall([](Database& db) { write(db, "Delete From IM_Message;"); });
}
