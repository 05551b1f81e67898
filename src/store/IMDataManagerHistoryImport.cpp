/*
 * Turns server history items, JSON objects whose "B" field holds a message as XML, into message
 * rows and writes them. parseItem reads one item into an Imported message, takeContent picks the
 * stored text, and timestampRow adds a marker row before a message that follows the previous
 * marker by more than kTimestampGap. Group history and single-conversation history stream their
 * rows through writeMessageRowsWhileMaking, which may parse on a second thread and pass batches
 * through a RowFeed to writeMessageRows. Grouped one-to-one history collects every row, writes
 * them with bulkInsertMessage and answers them per conversation. Integer variants choose the
 * filtering and read-state rules of each public entry point.
 */
#include "store/IMDataManager.h"

#include "base/Clock.h"
#include "base/Logger.h"
#include "base/XmlDelayTime.h"
#include "base/XmlElement.h"
#include "store/StoreError.h"
#include "store/StoreValues.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using base::Value;
using OptString = IMDataManager::OptString;

namespace {

// Group import variants.
enum GroupVariant { kGroupFiltered = 0, kGroupWithReadMark = 1, kGroupPlain = 2 };
// Grouped one-to-one variants.
enum ChatVariant { kChatJids = 0, kChatDomainWithState = 1, kChatDomainPlain = 2 };

// Message type given to timestamp marker rows.
const int kTimestampType = 101;
// Message type given, when filtering, to items whose XML type is "note".
const int kNoteType = -11;
// Gap, in message-time units, that must be exceeded before a new marker row is made.
const double kTimestampGap = 120;

// One message read from the "B" text of a history item.
struct Imported {
    std::string kind;  // the message's "type" attribute
    // platform and msgType are read with leadingInteger from the body's platformType and msgType
    // attributes.
    int platform = 0;
    int msgType = 0;
    std::string extendInfo;
    // Absent attributes stay nullopt: id then falls back to a date description, and a reply entry
    // is made only when replyMsgId is present.
    OptString id;
    OptString replyMsgId;
    OptString replyUser;
    std::string text;
    double time = 0;  // delivery time, else now
};

// The item's value for a key, read in place; null when absent.
const Value& field(const Value& item, const char* key) {
    // A static null, so a miss can be returned by reference without copying; non-object items read
    // as absent.
    static const Value absent;
    if (!item.is_object()) return absent;
    auto it = item.find(key);
    return it == item.end() ? absent : *it;
}

// Absent or null values give nullopt; any other value is converted with textOf.
OptString textValue(const Value& item, const char* key) {
    const Value& value = field(item, key);
    if (value.is_null()) return std::nullopt;
    return StoreValues::textOf(value);
}

// A row dictionary built by appending its keys, which are distinct, in order.
class RowBuilder {
public:
    // Reserves the final entry count and appends straight into the object's storage, skipping any
    // check for an existing key, which is why keys must be distinct.
    explicit RowBuilder(size_t size) : row_(Value::object()) { entries().reserve(size); }
    RowBuilder& add(const char* key, Value value) {
        entries().emplace_back(key, std::move(value));
        return *this;
    }
    // Moves the row out, leaving the builder spent.
    Value take() { return std::move(row_); }

private:
    Value::object_t& entries() { return row_.get_ref<Value::object_t&>(); }
    Value row_;
};

// Returns nullopt when "B" is not text, when the XML does not parse or when it has no body child;
// the caller then skips the item. With replaceLang every xml:lang is renamed lang before parsing,
// e.g. <message xml:lang="en"> becomes <message lang="en">.
std::optional<Imported> parseItem(const Value& item, bool replaceLang) {
    const Value& body = field(item, "B");
    if (!body.is_string()) return std::nullopt;
    const std::string& text = body.get_ref<const std::string&>();
    static const std::string lang = "xml:lang";
    std::string replaced;
    // replaced stays empty when nothing was renamed, and the original text is then parsed in
    // place.
    if (replaceLang && text.find(lang) != std::string::npos) {
        replaced = text;
        for (size_t pos = replaced.find(lang); pos != std::string::npos; pos = replaced.find(lang, pos)) {
            replaced.replace(pos, lang.size(), "lang");
            // Moves past the four characters of the "lang" just written, so the search resumes
            // after it.
            pos += 4;
        }
    }
    // The element parser loads no DTD, entity or network resource.
    auto message = base::XmlElement::parse(replaced.empty() ? std::string_view(text) : std::string_view(replaced));
    if (!message) return std::nullopt;
    auto bodyElement = message->child("body");
    if (!bodyElement) return std::nullopt;
    Imported out;
    out.kind = message->attributeValue("type");
    out.platform = static_cast<int>(StoreValues::leadingInteger(bodyElement->attributeValue("platformType")));
    out.msgType = static_cast<int>(StoreValues::leadingInteger(bodyElement->attributeValue("msgType")));
    out.extendInfo = bodyElement->attributeValue("extendInfo");
    out.id = bodyElement->attribute("id");
    out.replyMsgId = bodyElement->attribute("replyMsgId");
    out.replyUser = bodyElement->attribute("replyUser");
    out.text = bodyElement->stringValue();
    auto delayed = base::XmlDelayTime::delayedDeliveryDate(*message);
    // Without a delayed-delivery stamp the message is dated at import time, so undated items all
    // carry the current clock time.
    out.time = delayed ? *delayed : base::Clock::shared()->now();
    return out;
}

// The stored content, moved out of the message (its text and extend
// information are not read again).
std::string takeContent(Imported& m, const IMDataManager::TypeList& types) {
    bool supported = std::find(types.begin(), types.end(), m.msgType) != types.end();
    return std::move(supported && !m.extendInfo.empty() ? m.extendInfo : m.text);
}

// The timestamp row before a message when more than two minutes passed since
// the conversation's last one; `last` is that last marker time.
std::optional<Value> timestampRow(double& last, const Imported& m, const std::string& sessionId, int direction,
                                  bool oneSecondBefore, int readedTag) {
    // A marker is made when last is below the time minus the gap: with last 1000, a message at
    // 1121 gets one and a message at 1120 does not. Since callers start last at 0, the first
    // message of a run normally gets one.
    if (!(last < m.time - kTimestampGap)) return std::nullopt;
    // The marker time is truncated, e.g. 1121.7 becomes 1121, and later gaps are measured from it.
    last = std::trunc(m.time);
    return RowBuilder(8)
        .add("MsgId", "Time Zoriz " + StoreValues::dateDescription(m.time))
        .add("SessionId", sessionId)
        .add("MsgType", kTimestampType)
        .add("Platform", m.platform)
        .add("MsgState", 0)
        .add("MsgDirection", direction)
        .add("MsgDateTime", oneSecondBefore ? m.time - 1 : m.time)
        .add("ReadedTag", readedTag)
        .take();
}

void addTimestampRow(Value& rows, double& last, const Imported& m, const std::string& sessionId,
                     int direction, bool oneSecondBefore, int readedTag) {
    if (auto row = timestampRow(last, m, sessionId, direction, oneSecondBefore, readedTag)) {
        rows.push_back(std::move(*row));
    }
}

// Rows handed from the thread that makes them to the store call that writes
// them, a batch at a time.
class RowFeed {
public:
    // Maker side only: rows gather without locking and are published every kBatch rows.
    void put(Value row) {
        pending_.push_back(std::move(row));
        if (pending_.size() >= kBatch) publish(false, nullptr);
    }
    // Publishes the remainder and marks the feed done; a failure is kept for failure().
    void finish(std::exception_ptr failure = nullptr) { publish(true, std::move(failure)); }
    // The next batch, waiting for it; false once the maker finished and every
    // batch was taken.
    bool next(std::vector<Value>& batch) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Blocks until a batch is ready or the maker has finished; batches already queued are
        // still handed out after done.
        readyChanged_.wait(lock, [this] { return !ready_.empty() || done_; });
        if (ready_.empty()) return false;
        batch = std::move(ready_.front());
        ready_.pop_front();
        return true;
    }
    std::exception_ptr failure() {
        std::lock_guard<std::mutex> lock(mutex_);
        return failure_;
    }

private:
    static constexpr size_t kBatch = 2048;

    // Moves pending rows into the ready queue and sets done and failure under the lock. pending_
    // is reset outside the lock because only the maker thread touches it, and one notify suffices
    // for the single reader.
    void publish(bool done, std::exception_ptr failure) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!pending_.empty()) ready_.push_back(std::move(pending_));
            if (done) {
                done_ = true;
                failure_ = std::move(failure);
            }
        }
        pending_ = {};
        readyChanged_.notify_one();
    }

    std::vector<Value> pending_;  // the maker's side only
    std::mutex mutex_;
    std::condition_variable readyChanged_;
    std::deque<std::vector<Value>> ready_;
    bool done_ = false;
    std::exception_ptr failure_;
};

// True only when both are present and equal; two absent texts do not match.
bool equalTexts(const OptString& a, const OptString& b) { return a && b && *a == *b; }

// The "R" rule: read unless "R" is present with another value than 1.
bool readByMark(const Value& item) {
    // E.g. an R of 0 or 2 marks the message unread.
    const Value& r = field(item, "R");
    return r.is_null() || StoreValues::integerOf(r) == 1;
}

}  // namespace

// Absent text, JSON that fails to parse and JSON that is not an object all give null; the last two
// are logged as warnings.
Value IMDataManager::dictionaryWithJsonString(const OptString& json) {
    if (!json) return nullptr;
    Value parsed;
    try {
        parsed = Value::parse(*json);
    } catch (const Value::exception& error) {
        BLOG(Warn, "json解析失败：" << error.what());
        return nullptr;
    }
    if (!parsed.is_object()) {
        BLOG(Warn, "json解析失败：the JSON text is " << parsed.type_name() << ", not an object");
        return nullptr;
    }
    return parsed;
}

// ---- writing rows while they are made -------------------------------------------

Value IMDataManager::writeMessageRowsWhileMaking(size_t expectedRows, const MakeRows& make) {
    // Parsing history items costs about half of writing them; on its own
    // thread it overlaps the write instead of preceding it. Short lists are
    // not worth a thread.
    const size_t kRowsForAThread = 1024;
    RowFeed feed;
    // makeAll always ends by calling finish, passing the caught exception when make throws, so
    // next never waits forever.
    auto makeAll = [&] {
        try {
            make([&feed](Value row) { feed.put(std::move(row)); });
        } catch (...) {
            feed.finish(std::current_exception());
            return;
        }
        feed.finish();
    };
    std::thread maker;
    // Below the threshold the rows are made here, before the store call, so all batches are
    // already queued when writing starts.
    if (expectedRows >= kRowsForAThread) {
        maker = std::thread(makeAll);
    } else {
        makeAll();
    }
    // Joins the maker on every way out, including an exception from storeCall; destroying a
    // joinable std::thread would terminate the program.
    struct Join {
        std::thread& thread;
        ~Join() {
            if (thread.joinable()) thread.join();
        }
    } join{maker};

    Value rows = Value::array();
    auto& list = rows.get_ref<Value::array_t&>();
    list.reserve(expectedRows);
    std::vector<Value> batch;
    // Moves a written batch into the answer and leaves the batch empty for the next take.
    auto keep = [&] {
        for (auto& row : batch) list.push_back(std::move(row));
        batch.clear();
    };
    storeCall([&](Database& db) {
        std::vector<const Value*> pointers;
        while (feed.next(batch)) {
            pointers.clear();
            for (const auto& row : batch) pointers.push_back(&row);
            // Each batch is written through pointers to its rows, then kept.
            writeMessageRows(db, pointers);
            keep();
        }
        // Rows cut short by a failure are not written at all.
        if (feed.failure()) throw StoreError("making the rows failed");
    });
    // Rows not written (no open store, a failed write) are answered all the same.
    keep();
    while (feed.next(batch)) keep();
    // The draining above returns only after the maker called finish, so this join only waits for
    // the thread to end.
    if (maker.joinable()) maker.join();
    // The maker's own exception is rethrown to the caller.
    if (auto failure = feed.failure()) std::rethrow_exception(failure);
    // Every row made is answered, whether or not it was written.
    return rows;
}

// ---- group history -----------------------------------------------------------

Value IMDataManager::importGroup(const Value& items, const std::string& groupJid, const OptString& myNickName,
                                 const TypeList& types, int64_t readMarkT, int didReadState,
                                 const OptString& myRtxId, int variant) {
    // Filled by the maker lambda, possibly on the other thread, and read only after
    // writeMessageRowsWhileMaking has joined it.
    Value replies = Value::array();  // the maker's until it is done
    // The expected row count is the item count; a non-array gives 0 and no rows.
    Value rows = writeMessageRowsWhileMaking(items.is_array() ? items.size() : 0, [&](const auto& put) {
        if (!items.is_array()) return;
        double last = 0;
        for (const auto& item : items) {
            OptString nick = textValue(item, "N");
            // Only the filtered variant renames xml:lang.
            auto m = parseItem(item, variant == kGroupFiltered);
            if (!m) continue;
            if (variant == kGroupFiltered && (m->msgType == 1024 || m->msgType == 1025)) {
                // Red-packet notices are kept only when they concern this user.
                Value info = dictionaryWithJsonString(m->extendInfo);
                OptString fromUser;
                // A notice whose extend information has no non-null From_User is dropped, even
                // when myRtxId is absent too.
                if (info.is_object() && info.contains("From_User") && !info["From_User"].is_null()) {
                    fromUser = StoreValues::textOf(info["From_User"]);
                }
                if (!equalTexts(fromUser, myRtxId)) continue;
            }
            std::string content = takeContent(*m, types);
            // Direction 0 marks a message whose nick equals myNickName, 1 any other; a missing
            // nick is never counted as mine.
            bool mine = equalTexts(nick, myNickName);
            int direction = mine ? 0 : 1;
            // Markers use direction 0 except in the plain variant, sit one second before their
            // message and carry ReadedTag 1.
            if (auto stamp = timestampRow(last, *m, groupJid, variant == kGroupPlain ? direction : 0, true, 1)) {
                put(std::move(*stamp));
            }
            // State by variant: filtered uses didReadState up to the read mark, else 2 for mine
            // and 0 for others; with-read-mark uses didReadState or 0; plain stays 0. E.g. with
            // readMarkT 1700, a message at 1650 gets didReadState.
            int state = 0;
            bool beforeMark = m->time <= static_cast<double>(readMarkT);
            if (variant == kGroupFiltered) {
                state = beforeMark ? didReadState : (mine ? 2 : 0);
            } else if (variant == kGroupWithReadMark) {
                state = beforeMark ? didReadState : 0;
            }
            // Without an id, the message's date description stands in as its id.
            std::string msgId = m->id ? *m->id : StoreValues::dateDescription(m->time);
            // A reply also becomes an entry for bulkInsertFSMsgWithMsgList, written after the
            // message rows.
            if (m->replyMsgId) {
                Value reply = {{"MsgId", msgId}, {"XmppId", groupJid}};
                if (nick) reply["FromUser"] = *nick;
                reply["ReplyMsgId"] = *m->replyMsgId;
                if (m->replyUser) reply["ReplyUser"] = *m->replyUser;
                reply["Content"] = content;
                reply["MsgDate"] = m->time;
                replies.push_back(std::move(reply));
            }
            put(RowBuilder(10)
                    .add("MsgId", std::move(msgId))
                    .add("SessionId", groupJid)
                    .add("From", nick ? std::move(*nick) : std::string())
                    .add("Content", std::move(content))
                    .add("Platform", m->platform)
                    .add("MsgDirection", direction)
                    .add("MsgType", m->msgType)
                    .add("MsgDateTime", m->time)
                    .add("MsgState", state)
                    .add("ReadedTag", 1)
                    .take());
        }
    });
    if (!replies.empty()) bulkInsertFSMsgWithMsgList(replies);
    // Except in the plain variant, the read mark is recorded for the group's id before '@', with
    // readMarkT multiplied by 1000 as its time.
    if (variant != kGroupPlain) {
        Value mark = {{"id", groupJid.substr(0, groupJid.find('@'))}, {"t", readMarkT * 1000}};
        updateGroupMsgWihtMsgState(didReadState, Value::array({mark}));
    }
    return rows;
}

Value IMDataManager::bulkInsertIphoneHistoryGroupMsg(const Value& items, const std::string& groupJid,
                                                     const OptString& myNickName,
                                                     const TypeList& supportMsgTypes, int64_t readMarkT,
                                                     int didReadState, const OptString& myRtxId) {
    return importGroup(items, groupJid, myNickName, supportMsgTypes, readMarkT, didReadState, myRtxId,
                       kGroupFiltered);
}

Value IMDataManager::bulkInsertHistoryGroupMsgWithXmppIdWihtMyNickNameWihtSupportMsgTypesWithReadMarkTWithDidReadState(
    const Value& items, const std::string& groupJid, const OptString& myNickName,
    const TypeList& supportMsgTypes, int64_t readMarkT, int didReadState) {
    return importGroup(items, groupJid, myNickName, supportMsgTypes, readMarkT, didReadState, std::nullopt,
                       kGroupWithReadMark);
}

Value IMDataManager::bulkInsertHistoryGroupMsgWithXmppIdWihtMyNickNameWihtSupportMsgTypes(
    const Value& items, const std::string& groupJid, const OptString& myNickName,
    const TypeList& supportMsgTypes) {
    return importGroup(items, groupJid, myNickName, supportMsgTypes, 0, 0, std::nullopt, kGroupPlain);
}

Value IMDataManager::bulkInsertHistoryGroupMsgWithXmppIdWihtMyNickName(const Value& items,
                                                                       const std::string& groupJid,
                                                                       const OptString& myNickName) {
    // An empty type list keeps every message's text as its content.
    return bulkInsertHistoryGroupMsgWithXmppIdWihtMyNickNameWihtSupportMsgTypes(items, groupJid, myNickName, {});
}

// ---- one-to-one history over several conversations --------------------------------

Value IMDataManager::importChatGrouped(const Value& items, const OptString& chatDomain, const std::string& to,
                                       const TypeList& types, int didReadState, int variant) {
    // host is the default for missing FH and TH hosts in the JID variant.
    std::string host = domain();
    // Maps each session id to an object holding lastDate, the last marker time, and msgList, its
    // rows in item order.
    Value result = Value::object();
    Value allRows = Value::array();
    // filtering covers every variant but the plain one: xml:lang renaming, skipping known ids, the
    // note and chat rule and read states.
    bool filtering = variant != kChatDomainPlain;
    if (items.is_array()) {
        for (const auto& item : items) {
            OptString from = textValue(item, "F");
            OptString toUser = textValue(item, "T");
            std::string sessionId;
            bool mine = false;
            if (variant == kChatJids) {
                OptString fromHost = textValue(item, "FH");
                OptString toHost = textValue(item, "TH");
                // E.g. F "bob" with no FH and domain "h" gives "bob@h"; an item sent by to is
                // filed under its receiver, any other under its sender.
                std::string sender = from.value_or("") + "@" + fromHost.value_or(host);
                std::string receiver = toUser.value_or("") + "@" + toHost.value_or(host);
                mine = sender == to;
                sessionId = mine ? receiver : sender;
            } else {
                // Without hosts, the bare F is compared with to, and the other party's name joined
                // to chatDomain forms the session id.
                mine = from && *from == to;
                sessionId = (mine ? toUser : from).value_or("") + "@" + chatDomain.value_or("");
            }
            int direction = mine ? 0 : 1;
            // The session entry is made before parsing, so an item that then fails still leaves an
            // empty entry in the answer.
            if (!result.contains(sessionId)) result[sessionId] = Value::object();

            auto m = parseItem(item, filtering);
            if (!m) continue;
            // A missing id becomes a new UUID when filtering, otherwise the date description.
            std::string msgId = m->id ? *m->id : (filtering ? UUID() : StoreValues::dateDescription(m->time));
            // When filtering, an id for which checkMsgId answers true skips the item.
            if (filtering && checkMsgId(msgId)) continue;
            std::string content = takeContent(*m, types);
            if (filtering) {
                if (m->kind == "note") {
                    m->msgType = kNoteType;
                } else if (m->kind != "chat") {
                    // A type other than note or chat drops the whole session entry, messages
                    // gathered from earlier items included, while their rows stay in allRows and
                    // are still written; a later item recreates the entry.
                    result.erase(sessionId);
                    continue;
                }
            }
            // The entry is an ordered map: no reference into it is kept across
            // an insertion.
            Value& entry = result[sessionId];
            Value timestamp = Value::array();
            // Each session keeps its own marker time, starting at 0 for a new one.
            double last = static_cast<double>(entry.value("lastDate", int64_t{0}));
            addTimestampRow(timestamp, last, *m, sessionId, filtering ? 0 : direction, true, 1);
            if (!entry.contains("msgList")) entry["msgList"] = Value::array();
            if (!timestamp.empty()) {
                entry["lastDate"] = static_cast<int64_t>(last);
                // The marker is copied into the session list and then moved into allRows.
                entry["msgList"].push_back(timestamp[0]);
                allRows.push_back(std::move(timestamp[0]));
            }
            bool read = readByMark(item);
            Value row = {{"MsgId", msgId}, {"SessionId", sessionId}};
            if (from) row["From"] = *from;
            if (toUser) row["To"] = *toUser;
            row["Content"] = content;
            row["Platform"] = m->platform;
            row["MsgDirection"] = direction;
            row["MsgType"] = m->msgType;
            row["MsgDateTime"] = m->time;
            if (filtering) {
                // Filtering rows follow the R rule: read ones take didReadState and ReadedTag 1,
                // others 0 and 0; plain rows get MsgState 0 and no ReadedTag.
                row["MsgState"] = read ? didReadState : 0;
                row["ReadedTag"] = read ? 1 : 0;
            } else {
                row["MsgState"] = 0;
            }
            entry["msgList"].push_back(row);
            allRows.push_back(std::move(row));
        }
    }
    // All sessions' rows go out in one bulkInsertMessage after the loop, even when nothing was
    // collected.
    bulkInsertMessage(allRows);
    return result;
}

Value IMDataManager::bulkInsertHistoryChatMsgToSupportedMsgTypesWithDidReadState(
    const Value& items, const std::string& to, const TypeList& supportedMsgTypes, int didReadState) {
    return importChatGrouped(items, std::nullopt, to, supportedMsgTypes, didReadState, kChatJids);
}

Value IMDataManager::bulkInsertHistoryChatMsgDomainToSupportedMsgTypesWithDidReadState(
    const Value& items, const std::string& chatDomain, const std::string& to, const TypeList& supportedMsgTypes,
    int didReadState) {
    return importChatGrouped(items, chatDomain, to, supportedMsgTypes, didReadState, kChatDomainWithState);
}

Value IMDataManager::bulkInsertHistoryChatMsgDomainToSupportedMsgTypes(const Value& items,
                                                                       const std::string& chatDomain,
                                                                       const std::string& to,
                                                                       const TypeList& supportedMsgTypes) {
    return importChatGrouped(items, chatDomain, to, supportedMsgTypes, 0, kChatDomainPlain);
}

// ---- one-to-one history of one conversation --------------------------------------

Value IMDataManager::importChatSingle(const Value& items, const std::string& xmppId, const TypeList& types,
                                      int didReadState, bool withReadState) {
    // Streams one conversation's rows. withReadState adds the xml:lang renaming, the note and chat
    // rule and the R read rule; without it, every row gets MsgState 0 and ReadedTag 0.
    return writeMessageRowsWhileMaking(items.is_array() ? items.size() : 0, [&](const auto& put) {
        if (!items.is_array()) return;
        double last = 0;
        for (const auto& item : items) {
            OptString from = textValue(item, "F");
            OptString toUser = textValue(item, "T");
            auto m = parseItem(item, withReadState);
            if (!m) continue;
            if (withReadState) {
                if (m->kind == "note") {
                    m->msgType = kNoteType;
                } else if (m->kind != "chat") {
                    continue;
                }
            }
            std::string content = takeContent(*m, types);
            // Direction 1 when xmppId starts with the sender's F text, e.g. F "bob" and xmppId
            // "bob@h"; a missing F gives 0.
            int direction = from && StoreValues::hasPrefix(xmppId, *from) ? 1 : 0;
            // Markers here carry direction 0 and ReadedTag 0 and sit at their message's own time.
            if (auto stamp = timestampRow(last, *m, xmppId, 0, false, 0)) put(std::move(*stamp));
            bool read = withReadState && readByMark(item);
            // Eleven entries at most, with From and To added only when present.
            RowBuilder row(11);
            row.add("MsgId", m->id ? *m->id : StoreValues::dateDescription(m->time)).add("SessionId", xmppId);
            if (from) row.add("From", *from);
            if (toUser) row.add("To", *toUser);
            row.add("Content", content)
                .add("Platform", m->platform)
                .add("MsgDirection", direction)
                .add("MsgType", m->msgType)
                .add("MsgDateTime", m->time)
                .add("MsgState", read ? didReadState : 0)
                .add("ReadedTag", read ? 1 : 0);
            put(row.take());
        }
    });
}

Value IMDataManager::bulkInsertHistoryChatMsgWithXmppIdWihtSupportMsgTypesWithDidReadState(
    const Value& items, const std::string& xmppId, const TypeList& supportMsgTypes, int didReadState) {
    return importChatSingle(items, xmppId, supportMsgTypes, didReadState, true);
}

Value IMDataManager::bulkInsertHistoryChatMsgWithXmppIdWihtSupportMsgTypes(const Value& items,
                                                                           const std::string& xmppId,
                                                                           const TypeList& supportMsgTypes) {
    return importChatSingle(items, xmppId, supportMsgTypes, 0, false);
}
