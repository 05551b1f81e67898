/*
 * Stores replies that point at chat messages in IM_Friendster_Message and reads them back grouped
 * under the message they answer, which is looked up in IM_Message. Inserts ignore rows that clash
 * with an existing key. Both reads use fixed column lists whose output keys must stay aligned with
 * them, and they nest each message's replies under ReplyMsgList.
 */
#include "store/IMDataManager.h"

#include "store/DataReader.h"
#include "store/Database.h"
#include "store/StoreValues.h"

#include <algorithm>
#include <map>

using base::Value;
using OptString = IMDataManager::OptString;

namespace {

const char* const kRepliedColumns =
    "MsgId, XmppId, \"From\", \"To\", Content, Type, State, Direction, ReadedTag, LastUpdateTime";
// Keys match kRepliedColumns by position; ReadedTag comes out as ReaderTag and LastUpdateTime as
// MsgDate.
const std::vector<std::string> kRepliedKeys = {"MsgId", "XmppId", "From", "To", "Content",
                                               "Type", "State", "Direction", "ReaderTag", "MsgDate"};
const char* const kReplyColumns = "MsgId, XmppId, FromUser, ReplyMsgId, ReplyUser, Content, LastUpdateTime";
// Keys match kReplyColumns by position, mostly in lower camel case, with LastUpdateTime as
// MsgDate.
const std::vector<std::string> kReplyKeys = {"MsgId", "xmppId", "fromUser", "replyMsgId",
                                             "replyUser", "content", "MsgDate"};

const char* const kInsertReply =
    "insert or IGNORE into IM_Friendster_Message(MsgId, XmppId, FromUser, ReplyMsgId, ReplyUser, "
    "Content, LastUpdateTime, ExtendedFlag) values(:MsgId, :XmppId, :FromUser, :ReplyMsgId, "
    ":ReplyUser, :Content, :LastUpdateTime, :ExtendedFlag);";

}  // namespace

// The four ids are required text, replyUser and content may be empty, and extendedFlag is stored
// as given.
void IMDataManager::insertFSMsgWithMsgId(const OptString& msgId, const OptString& xmppId,
                                         const OptString& fromUser, const OptString& replyMsgId,
                                         const OptString& replyUser, const OptString& content,
                                         int64_t msgDate, const Value& extendedFlag) {
    storeCall([&](Database& db) {
        write(db, kInsertReply,
              Value::array({StoreValues::requiredText(msgId, "MsgId"),
                            StoreValues::requiredText(xmppId, "XmppId"),
                            StoreValues::requiredText(fromUser, "FromUser"),
                            StoreValues::requiredText(replyMsgId, "ReplyMsgId"),
                            StoreValues::text(replyUser), StoreValues::text(content), msgDate,
                            extendedFlag}));
    });
}

// Items use column names as keys, with MsgDate for LastUpdateTime. ExtendedFlag is written as null
// for every item, and an empty list writes nothing.
void IMDataManager::bulkInsertFSMsgWithMsgList(const Value& list) {
    storeCall([&](Database& db) {
        Value rows = Value::array();
        for (const auto& item : list) {
            rows.push_back(Value::array(
                {StoreValues::required(item, "MsgId"), StoreValues::required(item, "XmppId"),
                 StoreValues::required(item, "FromUser"), StoreValues::required(item, "ReplyMsgId"),
                 StoreValues::optional(item, "ReplyUser"), StoreValues::optional(item, "Content"),
                 StoreValues::required(item, "MsgDate"), nullptr}));
        }
        if (!rows.empty()) writeBulk(db, kInsertReply, rows);
    });
}

// Returns the replied messages of one conversation, each with its replies in ReplyMsgList. The
// replied messages are loaded into a map first; replies are then read newest first and attached to
// their target. Replies whose target is not in IM_Message are dropped.
Value IMDataManager::getFSMsgListByXmppId(const OptString& xmppId) {
    if (!xmppId) return nullptr;
    Value result;
    storeCall([&](Database& db) {
        // The replied messages, filed under their ids.
        std::map<std::string, Value> replied;
        auto messages = db.executeReader(
            std::string("Select ") + kRepliedColumns +
                " From IM_Message Where MsgId in (Select Distinct ReplyMsgId From IM_Friendster_Message "
                "Where XmppId = :XmppId);",
            Value::array({*xmppId}));
        while (messages && messages->read()) {
            Value row = StoreValues::rowFromReader(*messages, kRepliedKeys);
            row["ReplyMsgList"] = Value::array();
            std::string key = StoreValues::textOf(StoreValues::optional(row, "MsgId"));
            replied[key] = std::move(row);
        }
        // The message reader is closed before the reply query opens, so only one reader is open at
        // a time.
        messages.reset();

        std::vector<std::string> order;
        auto replies = db.executeReader(
            std::string("Select ") + kReplyColumns +
                " From IM_Friendster_Message Where XmppId = :XmppId Order By LastUpdateTime Desc;",
            Value::array({*xmppId}));
        bool anyRow = false;
        while (replies && replies->read()) {
            anyRow = true;
            Value reply = StoreValues::rowFromReader(*replies, kReplyKeys);
            std::string target = StoreValues::textOf(StoreValues::optional(reply, "replyMsgId"));
            auto it = replied.find(target);
            if (it == replied.end()) continue;
            // Targets are listed in the order of their newest reply, and each reply goes to the
            // front of its list, so each list runs oldest first. For replies R3(A), R2(B), R1(A),
            // newest first, the order is [A, B] and A holds [R1, R3].
            if (std::find(order.begin(), order.end(), target) == order.end()) order.push_back(target);
            auto& list = it->second["ReplyMsgList"];
            list.insert(list.begin(), std::move(reply));
        }
        // With no reply rows at all the result stays null; if reply rows exist but none finds its
        // target, the result is an empty array.
        if (!anyRow) return;
        result = Value::array();
        for (const auto& id : order) result.push_back(std::move(replied[id]));
    });
    return result;
}

// Returns one message with all replies to it in rowid order, or null when msgId is empty or the
// message is not stored.
Value IMDataManager::getFSMsgListByReplyMsgId(const OptString& msgId) {
    if (!msgId) return nullptr;
    Value result;
    storeCall([&](Database& db) {
        auto message = db.executeReader(
            std::string("Select ") + kRepliedColumns + " From IM_Message Where MsgId = :MsgId;",
            Value::array({*msgId}));
        if (!message || !message->read()) return;
        Value row = StoreValues::rowFromReader(*message, kRepliedKeys);
        message.reset();
        Value list = readRows(db,
                              std::string("Select ") + kReplyColumns +
                                  " From IM_Friendster_Message Where ReplyMsgId = :ReplyMsgId Order By rowid;",
                              Value::array({*msgId}), kReplyKeys);
        // A readRows result that is not an array becomes an empty list.
        row["ReplyMsgList"] = list.is_array() ? list : Value::array();
        result = std::move(row);
    });
    return result;
}
