/*
 * Stands in for the chat service's account and history endpoints. It answers from per-user JSON
 * data loaded by load or loadFile, plus messages read bit by bit from a routed-history file. One
 * mutex_ guards all the maps, and every handler takes it, calling readRoutedHistory wherever
 * history matters. Handlers select and page messages by times that index() keeps parallel to the
 * stored arrays. Each handler is wrapped in a guard that checks a shared Lifetime flag, which the
 * destructor clears, so requests after destruction get a 404 instead of reaching the members.
 */
#include "service/ServiceAccounts.h"

#include "service/RecordedRequest.h"
#include "service/ServicePaths.h"
#include "service/StandInService.h"

#include "base/XmlDelayTime.h"
#include "base/XmlElement.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

using base::Value;

namespace {

StandInResponse replyJson(const Value& body) { return StandInResponse::json(body.dump()); }

// Strings come back unquoted, and any other non-null value comes back as its JSON text, so 42
// becomes "42"; a missing key, a null or a non-object gives an empty string.
std::string textOf(const Value& dic, const char* key) {
    if (!dic.is_object()) return {};
    auto it = dic.find(key);
    if (it == dic.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Takes numbers and numeric strings, so "1700" gives 1700, and std::stoll also reads a leading
// number such as the 12 of "12ab"; anything else gives 0.
int64_t numberOf(const Value& dic, const char* key) {
    if (!dic.is_object()) return 0;
    auto it = dic.find(key);
    if (it == dic.end()) return 0;
    if (it->is_number()) return it->get<int64_t>();
    if (it->is_string()) {
        try {
            return std::stoll(it->get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

// The request's user: "u" of the query, else of the form.
std::string requestUser(const RecordedRequest& request) {
    // The query wins when both carry u. When neither does, the name is empty, and account() then
    // creates an empty account under it.
    if (auto u = request.queryValue("u")) return *u;
    if (auto u = request.formValue("u")) return *u;
    return {};
}

// The id and the service's time of a routed message ("B"), read from one parse.
std::string messageId(const base::XmlElementPtr& message) {
    // The id attribute of the body child; empty when the message or its body is missing.
    auto body = message ? message->child("body") : nullptr;
    return body ? body->attributeValue("id") : std::string();
}

double messageTime(const base::XmlElementPtr& message) {
    // A message without a readable delay stamp counts as time 0, so it sorts first and passes a
    // since of 0.
    return message ? base::XmlDelayTime::delayedDeliveryDate(*message).value_or(0) : 0;
}

// Parses the item's "B" text on every call.
double messageTime(const Value& item) { return messageTime(base::XmlElement::parse(textOf(item, "B"))); }

// Indexes of `times` that pass `keep`, oldest first; the newest `limit` when
// `newest`, else the oldest `limit`.
std::vector<size_t> pick(const std::vector<double>& times, const std::function<bool(double)>& keep, size_t limit,
                         bool newest) {
    // For example, times {5, 1, 3} with everything kept and limit 2 sort to indexes {1, 2, 0}.
    // newest keeps {2, 0}, the times 3 and 5, while oldest keeps {1, 2}. The sort is stable, so
    // equal times keep their index order.
    std::vector<size_t> order;
    for (size_t i = 0; i < times.size(); ++i) {
        if (keep(times[i])) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return times[a] < times[b]; });
    if (order.size() > limit) {
        if (newest) {
            // The result stays oldest first even when the newest entries are the ones kept.
            order.erase(order.begin(), order.end() - static_cast<long>(limit));
        } else {
            order.resize(limit);
        }
    }
    return order;
}

// A member of an object, or null (never a copy).
const Value& memberOf(const Value& dic, const char* key) {
    // A static null, so callers can hold a reference to a missing member without creating it.
    static const Value kNothing;
    if (!dic.is_object()) return kNothing;
    auto it = dic.find(key);
    return it == dic.end() ? kNothing : *it;
}

// Everything before the first '@', or the whole text when there is none.
std::string userOf(const std::string& jid) { return jid.substr(0, jid.find('@')); }

// Each element {"domain", <in>: [entries]} of a request, answered as
// {"domain", <out>: [what `answer` gives for its entries, the empty ones left out]}.
Value answerPerDomain(const Value& body, const char* in, const char* out,
                      const std::function<Value(const std::string& domain, const Value& entry)>& answer) {
    // A non-array body gives an empty answer. Every element still gets an entry for its domain,
    // with an empty list when it has no array under in.
    Value data = Value::array();
    if (!body.is_array()) return data;
    for (const auto& ask : body) {
        const std::string domain = textOf(ask, "domain");
        Value list = Value::array();
        if (ask.contains(in) && ask[in].is_array()) {
            for (const auto& entry : ask[in]) {
                Value item = answer(domain, entry);
                if (!item.is_null()) list.push_back(std::move(item));
            }
        }
        data.push_back(Value{{"domain", domain}, {out, std::move(list)}});
    }
    return data;
}

}  // namespace

// The handlers are registered in the constructor, so the service routes to this object as soon as
// it exists.
ServiceAccounts::ServiceAccounts(StandInService& service) : service_(service) { install(); }

// Taking the lifetime mutex waits for any handler already running, because guard holds it for the
// whole call; after this, every guarded handler returns 404.
ServiceAccounts::~ServiceAccounts() {
    std::lock_guard<std::mutex> lock(life_->mutex);
    life_->alive = false;
}

// Rebuilds the time indexes from data: historyTimes[i] is the delay time of history[i], and
// roomTimes[jid][j] is that of rooms[jid].messages[j]. The handlers index both arrays with the
// same position, so every change to history or room messages has to be followed by index or by a
// matching push.
void ServiceAccounts::index(Account& account) {
    account.historyTimes.clear();
    account.roomTimes.clear();
    const Value& history = account.data.contains("history") ? account.data["history"] : Value();
    if (history.is_array()) {
        for (const auto& item : history) account.historyTimes.push_back(messageTime(item));
    }
    const Value& rooms = account.data.contains("rooms") ? account.data["rooms"] : Value();
    if (rooms.is_object()) {
        for (const auto& [jid, room] : rooms.items()) {
            // Every room gets an entry, even one without messages.
            auto& times = account.roomTimes[jid];
            if (room.contains("messages") && room["messages"].is_array()) {
                for (const auto& item : room["messages"]) times.push_back(messageTime(item));
            }
        }
    }
}

// Creates an empty account on first use; callers hold mutex_.
ServiceAccounts::Account& ServiceAccounts::account(const std::string& user) { return users_[user]; }

// Merges rather than replaces. Each listed user has its data replaced and re-indexed, and cards,
// group cards, profiles, signatures, status and files are set key by key. Anything that data does
// not name stays as it was.
void ServiceAccounts::load(Value data) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (data.contains("domain")) domain_ = textOf(data, "domain");
    if (data.contains("users") && data["users"].is_object()) {
        for (auto& [name, user] : data["users"].items()) {
            Account& a = account(name);
            a.data = user;
            index(a);
        }
    }
    auto merge = [&](const char* key, Value& into) {
        if (data.contains(key) && data[key].is_object()) {
            for (auto& [k, v] : data[key].items()) into[k] = v;
        }
    };
    if (data.contains("cards") && data["cards"].is_object()) {
        for (auto& [jid, card] : data["cards"].items()) cards_[jid] = card;
    }
    merge("groupCards", groupCards_);
    merge("profiles", profiles_);
    merge("signatures", signatures_);
    if (data.contains("status") && data["status"].is_object()) {
        // Each state is read through textOf, so a non-string state is kept as its JSON text.
        for (auto& [jid, state] : data["status"].items()) status_[jid] = textOf(data["status"], jid.c_str());
    }
    if (data.contains("files") && data["files"].is_object()) {
        // Files also become strings through textOf; loadFile has already replaced "@name"
        // references with the file bytes.
        for (auto& [path, bytes] : data["files"].items()) files_[path] = textOf(data["files"], path.c_str());
    }
}

bool ServiceAccounts::loadFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Value data = Value::parse(text.str(), nullptr, false);
    // A read failure, a discarded parse or a top level that is not an object all give false and
    // leave the accounts unchanged.
    if (!in || data.is_discarded() || !data.is_object()) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    // Files named "@name" are read from beside the data set.
    if (data.contains("files") && data["files"].is_object()) {
        const auto folder = std::filesystem::path(path).parent_path();
        for (auto& [name, value] : data["files"].items()) {
            const std::string ref = value.is_string() ? value.get<std::string>() : std::string();
            if (ref.empty() || ref[0] != '@') continue;
            // The path is relative to the data set's folder, so "@img/a.png" in sets/demo.json
            // reads sets/img/a.png. A referenced file that cannot be read stops the whole load
            // before anything is merged.
            std::ifstream file(folder / ref.substr(1), std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            if (!file) {
                if (error) *error = "cannot read " + (folder / ref.substr(1)).string();
                return false;
            }
            // Replaces the reference inside data itself, so that load stores the bytes.
            value = bytes.str();
        }
    }
    load(std::move(data));
    return true;
}

// Replaces the whole account data and re-indexes its times; routedUnread is kept.
void ServiceAccounts::setUser(const std::string& user, Value data) {
    std::lock_guard<std::mutex> lock(mutex_);
    Account& a = account(user);
    a.data = std::move(data);
    index(a);
}

void ServiceAccounts::setCard(const std::string& jid, Value card) {
    std::lock_guard<std::mutex> lock(mutex_);
    cards_[jid] = std::move(card);
}

void ServiceAccounts::setGroupCard(const std::string& groupJid, Value card) {
    std::lock_guard<std::mutex> lock(mutex_);
    groupCards_[groupJid] = std::move(card);
}

void ServiceAccounts::setProfile(const std::string& user, Value profile) {
    std::lock_guard<std::mutex> lock(mutex_);
    profiles_[user] = std::move(profile);
}

void ServiceAccounts::setStatus(const std::string& jid, const std::string& status) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_[jid] = status;
}

void ServiceAccounts::setFile(const std::string& path, std::string bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[path] = std::move(bytes);
}

Value ServiceAccounts::user(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = users_.find(name);
    return it == users_.end() ? Value() : it->second.data;
}

Value ServiceAccounts::card(const std::string& jid) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = cards_.find(jid);
    return it == cards_.end() ? Value() : it->second;
}

std::string ServiceAccounts::file(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(path);
    return it == files_.end() ? std::string() : it->second;
}

// Starts reading the file from its beginning; the handlers later call readRoutedHistory to pick up
// whatever was appended since.
void ServiceAccounts::followRoutedHistory(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    routedPath_ = path;
    routedOffset_ = 0;
    routedPartial_.clear();
    readRoutedHistory();
}

// The caller holds mutex_. Reads from routedOffset_ to the end of the file, moves the offset past
// what was read, and hands each complete newline-terminated JSON object to addRouted. For example,
// reading "{..}\n{.." adds the first entry and keeps "{.." in routedPartial_ for the next call.
// Lines that do not parse as objects are dropped.
void ServiceAccounts::readRoutedHistory() {
    if (routedPath_.empty()) return;
    std::ifstream in(routedPath_, std::ios::binary);
    // A file that cannot be opened just returns, leaving the offset and the partial line as they
    // were for a later call.
    if (!in) return;
    in.seekg(routedOffset_);
    const std::string appended{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    routedOffset_ += static_cast<long long>(appended.size());
    routedPartial_ += appended;
    // Whole lines only: the module may be half-way through the last one.
    size_t start = 0;
    for (size_t end = routedPartial_.find('\n'); end != std::string::npos; end = routedPartial_.find('\n', start)) {
        const Value entry = Value::parse(routedPartial_.substr(start, end - start), nullptr, false);
        if (!entry.is_discarded() && entry.is_object()) addRouted(entry);
        start = end + 1;
    }
    routedPartial_.erase(0, start);
}

// Handles three kinds of entry: a read mark; a room message, which has "room"; or a one-to-one
// message, added to the history of the sender and of the receiver when their host equals domain_.
void ServiceAccounts::addRouted(const Value& entry) {
    if (entry.contains("readmark")) {
        applyReadMark(entry);
        return;
    }
    const base::XmlElementPtr message = base::XmlElement::parse(textOf(entry, "B"));
    const double time = messageTime(message);
    if (entry.contains("room")) {
        // Room messages go into a log shared by all users, keeping only the nick and the body.
        RoomLog& log = routedRooms_[textOf(entry, "room")];
        log.messages.push_back(Value{{"N", textOf(entry, "N")}, {"B", textOf(entry, "B")}});
        log.times.push_back(time);
        return;
    }
    // In the history of both users; unread for the one it went to until a
    // read mark says otherwise.
    const std::string from = textOf(entry, "F");
    const std::string to = textOf(entry, "T");
    // The sender pass runs first, then the receiver pass; a user whose host differs from domain_
    // is skipped.
    for (const bool sender : {true, false}) {
        const std::string user = sender ? from : to;
        if (user.empty() || textOf(entry, sender ? "FH" : "TH") != domain_) continue;
        // A message to oneself on the same host is stored once, as sent, and never counts as
        // unread.
        if (!sender && to == from && textOf(entry, "FH") == textOf(entry, "TH")) continue;  // a note to oneself
        Value item{{"F", from}, {"FH", textOf(entry, "FH")}, {"T", to}, {"TH", textOf(entry, "TH")},
                   {"B", textOf(entry, "B")}};
        Account& a = account(user);
        if (!sender) {
            item["R"] = 0;
            // Remembers the id with the message time, so that a read mark of type "0" can clear it
            // by time.
            if (const std::string id = messageId(message); !id.empty()) a.routedUnread[id] = time;
        }
        Value& history = a.data["history"];
        if (!history.is_array()) history = Value::array();
        history.push_back(std::move(item));
        // Pushed together with the history item so that historyTimes stays parallel to history.
        a.historyTimes.push_back(time);
    }
}

// A user's read mark as the service takes it: "1" names the messages read,
// "0" reads everything up to its time (milliseconds).
void ServiceAccounts::applyReadMark(const Value& entry) {
    const std::string user = textOf(entry, "U");
    if (user.empty() || textOf(entry, "UH") != domain_) return;
    Account& a = account(user);
    const Value body = Value::parse(textOf(entry, "B"), nullptr, false);
    const std::string type = textOf(entry, "readmark");
    if (type == "1" && body.is_array()) {
        for (const auto& read : body) {
            if (read.is_object()) a.routedUnread.erase(textOf(read, "id"));
        }
    } else if (type == "0" && body.is_object()) {
        // T is in milliseconds and message times are in seconds, so a T of 1700000000500 clears
        // every routed unread message at or before 1700000000.5 s.
        const double before = static_cast<double>(numberOf(body, "T")) / 1000;
        std::erase_if(a.routedUnread, [before](const auto& routed) { return routed.second <= before; });
    }
}

// Merges a room's messages from the user's data and from the routed log into (time, pointer) pairs
// sorted by time, with stored messages first among equal times. The pointers point into a.data and
// routedRooms_, so they are used before anything else is added to either.
std::vector<std::pair<double, const Value*>> ServiceAccounts::roomMessages(Account& a, const std::string& jid) {
    std::vector<std::pair<double, const Value*>> all;
    const Value& rooms = memberOf(a.data, "rooms");
    if (rooms.contains(jid)) {
        const Value& messages = memberOf(rooms[jid], "messages");
        const auto& times = a.roomTimes[jid];
        // Bounding by both sizes keeps the index within times and within messages when their
        // lengths differ.
        for (size_t i = 0; i < times.size() && i < messages.size(); ++i) all.emplace_back(times[i], &messages[i]);
    }
    auto routed = routedRooms_.find(jid);
    if (routed != routedRooms_.end()) {
        for (size_t i = 0; i < routed->second.times.size(); ++i) {
            all.emplace_back(routed->second.times[i], &routed->second.messages[i]);
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    return all;
}

// Formats seconds since 1970 as a UTC stamp, so 0 gives "1970-01-01T00:00:00Z"; fractions of a
// second are dropped.
std::string ServiceAccounts::stamp(double seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

// Builds a one-to-one history item in stored form. F and T are the user parts of the addresses,
// and FH and TH their hosts, set only when the address has an '@'. B is the message XML with its
// delay stamp, and R is 0 when the item is unread.
Value ServiceAccounts::chatItem(const std::string& from, const std::string& to, const std::string& msgId,
                                const std::string& text, double when, int msgType, bool read,
                                const std::string& extendInfo, const std::string& type) {
    auto message = base::XmlElement::create("message", "jabber:client");
    message->setAttribute("type", type).setAttribute("from", from).setAttribute("to", to);
    auto body = message->addChild("body");
    body->setAttribute("msgType", std::to_string(msgType)).setAttribute("platformType", "1");
    if (!extendInfo.empty()) body->setAttribute("extendInfo", extendInfo);
    body->setAttribute("id", msgId);
    body->setText(text);
    message->addChild("delay", "urn:xmpp:delay")->setAttribute("stamp", stamp(when));
    const auto fromAt = from.find('@');
    const auto toAt = to.find('@');
    Value item{{"F", userOf(from)}, {"T", userOf(to)}, {"B", message->toString()}};
    if (fromAt != std::string::npos) item["FH"] = from.substr(fromAt + 1);
    if (toAt != std::string::npos) item["TH"] = to.substr(toAt + 1);
    if (!read) item["R"] = 0;
    return item;
}

// The room form: the nick in N and the groupchat message XML in B, with the same body attributes
// and delay stamp as chatItem.
Value ServiceAccounts::groupItem(const std::string& nick, const std::string& msgId, const std::string& text,
                                 double when, int msgType, const std::string& extendInfo) {
    auto message = base::XmlElement::create("message", "jabber:client");
    message->setAttribute("type", "groupchat");
    auto body = message->addChild("body");
    body->setAttribute("msgType", std::to_string(msgType)).setAttribute("platformType", "1");
    if (!extendInfo.empty()) body->setAttribute("extendInfo", extendInfo);
    body->setAttribute("id", msgId);
    body->setText(text);
    message->addChild("delay", "urn:xmpp:delay")->setAttribute("stamp", stamp(when));
    return Value{{"N", nick}, {"B", message->toString()}};
}

void ServiceAccounts::install() {
    namespace P = ServicePaths;
    // Every endpoint goes through the accounts' lifetime: a request that comes
    // after they are gone (a client's late background call) gets a 404.
    struct Endpoints {
        StandInService& service;
        std::shared_ptr<Lifetime> life;
        // Holds life->mutex for the whole call, so the destructor cannot finish while a handler
        // runs, and all guarded handlers run one at a time.
        StandInService::Handler guard(StandInService::Handler handler) const {
            return [life = life, handler = std::move(handler)](const RecordedRequest& r) {
                std::lock_guard<std::mutex> lock(life->mutex);
                if (!life->alive) return StandInResponse::json(R"({"ret":false})", 404);
                return handler(r);
            };
        }
        void setHandler(const std::string& method, const std::string& path, StandInService::Handler handler) const {
            service.setHandler(method, path, guard(std::move(handler)));
        }
        void setPrefixHandler(const std::string& method, const std::string& prefix,
                              StandInService::Handler handler) const {
            service.setPrefixHandler(method, prefix, guard(std::move(handler)));
        }
    };
    // Every handler gets a copy of life_, so the flag stays readable after this object is
    // destroyed.
    const Endpoints s{service_, life_};

    // One-to-one history since a time.
    s.setHandler("POST", P::kGetHistory, [this](const RecordedRequest& r) {
        // A body that does not parse reads as a since of 0 through numberOf.
        const Value body = Value::parse(r.body, nullptr, false);
        const double since = static_cast<double>(numberOf(body, "Time"));
        std::lock_guard<std::mutex> lock(mutex_);
        readRoutedHistory();
        Account& a = account(requestUser(r));
        Value data = Value::array();
        const Value& history = memberOf(a.data, "history");
        // Every entry at or after since, oldest first; SIZE_MAX means there is no limit.
        for (size_t i : pick(a.historyTimes, [since](double t) { return t >= since; }, SIZE_MAX, false)) {
            data.push_back(history[i]);
        }
        return replyJson(Value{{"ret", true}, {"data", data}});
    });

    // One conversation's page, older or newer than a bound.
    s.setHandler("POST", P::kGetMsgs, [this](const RecordedRequest& r) {
        const Value body = Value::parse(r.body, nullptr, false);
        const std::string from = textOf(body, "from");
        const std::string to = textOf(body, "to");
        const double bound = static_cast<double>(numberOf(body, "timestamp"));
        // Anything other than "1" pages toward older messages.
        const bool older = textOf(body, "diretcion") != "1";
        const size_t limit = static_cast<size_t>(std::max<int64_t>(0, numberOf(body, "limitnum")));
        std::lock_guard<std::mutex> lock(mutex_);
        readRoutedHistory();
        Account& a = account(requestUser(r));
        const Value& history = memberOf(a.data, "history");
        std::vector<double> times = a.historyTimes;
        // Entries from other conversations get time -1, which keep rejects, so pick's indexes
        // still point into history. The pair matches in either direction, from a to b or from b to
        // a.
        for (size_t i = 0; i < times.size(); ++i) {
            const std::string f = textOf(history[i], "F");
            const std::string t = textOf(history[i], "T");
            const bool pair = (f == from && t == to) || (f == to && t == from);
            if (!pair) times[i] = -1;
        }
        Value data = Value::array();
        auto keep = [&](double t) { return t >= 0 && (older ? t < bound : t > bound); };
        // For older, this keeps the newest limit messages before the bound; for newer, the oldest
        // limit messages after it. Either way they come back oldest first, and a limit of 0, or a
        // missing one, gives an empty page.
        for (size_t i : pick(times, keep, limit, older)) {
            Value item = Value::object();
            // Only these four fields go out; FH and TH are left off.
            for (const char* key : {"F", "T", "B", "R"}) {
                if (history[i].contains(key)) item[key] = history[i][key];
            }
            data.push_back(std::move(item));
        }
        return replyJson(Value{{"ret", true}, {"data", data}});
    });

    // Which of the asked ids are still unread: those the user's data lists,
    // and those routed to the user that no read mark of the user covers.
    s.setHandler("POST", P::kReadState, [this](const RecordedRequest& r) {
        const Value body = Value::parse(r.body, nullptr, false);
        std::lock_guard<std::mutex> lock(mutex_);
        readRoutedHistory();
        Account& a = account(requestUser(r));
        const Value& unread = memberOf(a.data, "unread");
        Value data = Value::array();
        // Only the msg_ids of the first element are read.
        if (body.is_array() && !body.empty() && body[0].contains("msg_ids")) {
            for (const auto& id : body[0]["msg_ids"]) {
                const bool routedUnread = id.is_string() && a.routedUnread.count(id.get<std::string>()) > 0;
                // An id counts as unread when routing left it unread or when the user's stored
                // unread list contains it.
                if (routedUnread || std::find(unread.begin(), unread.end(), id) != unread.end()) data.push_back(id);
            }
        }
        return replyJson(Value{{"errcode", 0}, {"data", data}});
    });

    // Every asked room's messages since its cursor (inclusive, like the
    // one-to-one history), with the read mark.
    s.setHandler("POST", P::kGetMucHistory, [this](const RecordedRequest& r) {
        const Value body = Value::parse(r.body, nullptr, false);
        std::lock_guard<std::mutex> lock(mutex_);
        readRoutedHistory();
        Account& a = account(requestUser(r));
        const Value& rooms = memberOf(a.data, "rooms");
        Value data = Value::array();
        if (body.is_array()) {
            for (const auto& ask : body) {
                const std::string name = textOf(ask, "M");
                const std::string domain = textOf(ask, "D");
                const std::string jid = name + "@conference." + domain;
                if (!rooms.contains(jid) && !routedRooms_.count(jid)) continue;
                const double since = static_cast<double>(numberOf(ask, "T"));
                Value msgs = Value::array();
                for (const auto& [time, message] : roomMessages(a, jid)) {
                    if (time >= since) msgs.push_back(*message);
                }
                // The read mark comes only from stored data; routed messages never move it.
                const int64_t readMark = rooms.contains(jid) ? numberOf(rooms[jid], "readMark") : 0;
                data.push_back(Value{{"ID", name}, {"Domain", domain}, {"Time", readMark}, {"Msg", msgs}});
            }
        }
        return replyJson(Value{{"errcode", 0}, {"data", data}});
    });

    // One room's page.
    s.setHandler("POST", P::kGetMucMsg, [this](const RecordedRequest& r) {
        const Value body = Value::parse(r.body, nullptr, false);
        const std::string jid = textOf(body, "muc_name") + "@conference." + textOf(body, "domain");
        const double bound = static_cast<double>(numberOf(body, "timestamp"));
        const bool older = textOf(body, "direction") != "1";
        const size_t limit = static_cast<size_t>(std::max<int64_t>(0, numberOf(body, "limitnum")));
        std::lock_guard<std::mutex> lock(mutex_);
        readRoutedHistory();
        Account& a = account(requestUser(r));
        const Value& rooms = memberOf(a.data, "rooms");
        if (!rooms.contains(jid) && !routedRooms_.count(jid)) {
            // An unknown room still answers ret true, with an empty object as data.
            return replyJson(Value{{"ret", true}, {"data", Value::object()}});
        }
        const auto all = roomMessages(a, jid);
        std::vector<double> times;
        for (const auto& m : all) times.push_back(m.first);
        Value msgs = Value::array();
        // Unlike the one-to-one page there is no -1 marker here, because every message already
        // belongs to the room.
        auto keep = [&](double t) { return older ? t < bound : t > bound; };
        for (size_t i : pick(times, keep, limit, older)) msgs.push_back(*all[i].second);
        const int64_t readMark = rooms.contains(jid) ? numberOf(rooms[jid], "readMark") : 0;
        return replyJson(Value{{"ret", true}, {"data", Value{{"Time", readMark}, {"Msg", msgs}}}});
    });

    // Cloud settings: the values newer than the versions asked, and pushes.
    s.setHandler("POST", P::kGetPerson, [this](const RecordedRequest& r) {
        const Value body = Value::parse(r.body, nullptr, false);
        std::lock_guard<std::mutex> lock(mutex_);
        Account& a = account(requestUser(r));
        const Value& settings = memberOf(a.data, "settings");
        Value data = Value::array();
        if (body.is_array()) {
            for (const auto& ask : body) {
                const std::string key = textOf(ask, "key");
                if (!settings.contains(key)) continue;
                const int64_t version = numberOf(settings[key], "version");
                // Only settings whose stored version is greater than the one asked for are sent;
                // an ask without a version reads as 0.
                if (version <= numberOf(ask, "version")) continue;
                data.push_back(Value{{"key", key}, {"value", settings[key].value("value", Value())}, {"version", version}});
            }
        }
        return replyJson(Value{{"ret", true}, {"data", data}});
    });
    s.setHandler("POST", P::kSetPerson, [this](const RecordedRequest& r) {
        const Value body = Value::parse(r.body, nullptr, false);
        std::lock_guard<std::mutex> lock(mutex_);
        Account& a = account(requestUser(r));
        Value& settings = a.data["settings"];
        if (!settings.is_object()) settings = Value::object();
        const Value& refused = memberOf(a.data, "refuseSettings");
        Value data = Value::array();
        if (body.is_array()) {
            for (const auto& push : body) {
                const std::string key = textOf(push, "key");
                // A key listed in refuseSettings is answered with version -1 and is not stored.
                if (std::find(refused.begin(), refused.end(), Value(key)) != refused.end()) {
                    data.push_back(Value{{"key", key}, {"version", -1}});
                    continue;
                }
                // Each write raises the stored version by one, starting at 1, and the value is
                // stored as text.
                const int64_t version = (settings.contains(key) ? numberOf(settings[key], "version") : 0) + 1;
                settings[key] = Value{{"value", textOf(push, "value")}, {"version", version}};
                data.push_back(Value{{"key", key}, {"version", version}});
            }
        }
        return replyJson(Value{{"ret", true}, {"data", data}});
    });

    // Online states by domain.
    s.setHandler("POST", P::kGetUserStatus, [this](const RecordedRequest& r) {
        const Value body = Value::parse(r.body, nullptr, false);
        std::lock_guard<std::mutex> lock(mutex_);
        const Value data = answerPerDomain(body, "users", "ul", [this](const std::string& domain, const Value& user) {
            // A user name that is not a string becomes its JSON text in the jid, while the reply
            // echoes it unchanged; unknown jids are "offline".
            const std::string jid = (user.is_string() ? user.get<std::string>() : user.dump()) + "@" + domain;
            auto state = status_.find(jid);
            return Value{{"u", user}, {"o", state == status_.end() ? std::string("offline") : state->second}};
        });
        return replyJson(Value{{"ret", true}, {"data", data}});
    });

    // The push token of a user ("(null)" unregisters it).
    s.setHandler("GET", P::kSetUserKey, [this](const RecordedRequest& r) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string token = r.queryValue("mackey").value_or("");
        Account& a = account(r.queryValue("username").value_or(""));
        // The literal text "(null)" removes the token; any other value, even an empty one, is
        // stored.
        if (token == "(null)") {
            a.data.erase("pushToken");
        } else {
            a.data["pushToken"] = token;
        }
        return replyJson(Value{{"ret", true}});
    });

    // User and group cards newer than the versions asked.
    s.setHandler("POST", P::kGetVcardInfo, [this](const RecordedRequest& r) {
        const Value body = Value::parse(r.body, nullptr, false);
        std::lock_guard<std::mutex> lock(mutex_);
        const Value data = answerPerDomain(body, "users", "users", [this](const std::string& domain, const Value& entry) {
            const std::string jid = textOf(entry, "user") + "@" + domain;
            auto card = cards_.find(jid);
            // Any difference in the version text counts as a change, not only a higher version;
            // unknown jids are left out.
            const bool changed = card != cards_.end() && textOf(card->second, "V") != textOf(entry, "version");
            return changed ? card->second : Value();
        });
        return replyJson(Value{{"ret", true}, {"data", data}});
    });
    s.setHandler("POST", P::kGetMucVcard, [this](const RecordedRequest& r) {
        const Value body = Value::parse(r.body, nullptr, false);
        std::lock_guard<std::mutex> lock(mutex_);
        const Value data = answerPerDomain(body, "mucs", "mucs", [this](const std::string&, const Value& entry) {
            const std::string jid = textOf(entry, "muc_name");
            // Group cards are keyed by muc_name alone, without the request's domain, and compared
            // by VS.
            const bool changed = groupCards_.contains(jid) && textOf(groupCards_[jid], "VS") != textOf(entry, "version");
            return changed ? groupCards_[jid] : Value();
        });
        return replyJson(Value{{"ret", true}, {"data", data}});
    });
    // A new head-image address: the card's next version.
    s.setHandler("POST", P::kSetVcardInfo, [this](const RecordedRequest& r) {
        const Value body = Value::parse(r.body, nullptr, false);
        std::lock_guard<std::mutex> lock(mutex_);
        Value data = Value::array();
        if (body.is_array()) {
            for (const auto& change : body) {
                const std::string jid = textOf(change, "user") + "@" + domain_;
                Value& card = cards_[jid];
                // A jid without a card gets a new one holding only username. V counts up from the
                // stored value, so the first upload gets "1".
                if (!card.is_object()) card = Value{{"username", textOf(change, "user")}};
                card["imageurl"] = textOf(change, "url");
                card["V"] = std::to_string(numberOf(card, "V") + 1);
                data.push_back(Value{{"version", card["V"]}});
            }
        }
        return replyJson(Value{{"ret", true}, {"data", data}});
    });
    s.setHandler("GET", P::kSearchVcard, [this](const RecordedRequest& r) {
        const std::string keyword = r.queryValue("keyword").value_or("");
        std::lock_guard<std::mutex> lock(mutex_);
        Value data = Value::array();
        for (const auto& [jid, card] : cards_) {
            const std::string name = textOf(card, "nickname");
            // An empty keyword matches nothing; otherwise a case-sensitive substring of the
            // username or the nickname matches.
            if (keyword.empty() || (textOf(card, "username").find(keyword) == std::string::npos &&
                                    name.find(keyword) == std::string::npos)) {
                continue;
            }
            data.push_back(Value{{"XmppId", jid}, {"Name", name}, {"DescInfo", ""}});
        }
        return replyJson(Value{{"ret", true}, {"data", data}});
    });

    // Customer profiles and signatures.
    s.setHandler("POST", P::kGetUserVcardInfo, [this](const RecordedRequest& r) {
        const std::string strid = r.formValue("strid").value_or("");
        std::lock_guard<std::mutex> lock(mutex_);
        Value data = Value::array();
        // At most one profile, or an empty list when strid is unknown.
        if (profiles_.contains(strid)) data.push_back(profiles_[strid]);
        return replyJson(Value{{"ret", true}, {"ver", "1"}, {"data", data}});
    });
    // A new web nickname of the signed-in user's own profile.
    s.setHandler("POST", P::kSetPersonalInfo, [this](const RecordedRequest& r) {
        // Uses strid when the form has it, else u.
        const std::string user = r.formValue("strid").value_or(r.formValue("u").value_or(""));
        std::lock_guard<std::mutex> lock(mutex_);
        Value& profile = profiles_[user];
        if (!profile.is_object()) profile = Value{{"username", user}};
        profile["webname"] = r.formValue("webname").value_or("");
        return replyJson(Value{{"ret", true}});
    });
    s.setHandler("POST", P::kGetUserProfile, [this](const RecordedRequest& r) {
        const Value body = Value::parse(r.body, nullptr, false);
        std::lock_guard<std::mutex> lock(mutex_);
        Value data = Value::array();
        if (body.is_array()) {
            for (const auto& ask : body) {
                const std::string user = textOf(ask, "user");
                // Signature versions are stored as strings and compared as numbers through
                // numberOf.
                if (signatures_.contains(user) && numberOf(signatures_[user], "V") > numberOf(ask, "version")) {
                    data.push_back(signatures_[user]);
                }
            }
        }
        return replyJson(Value{{"ret", true}, {"data", data}});
    });
    s.setHandler("POST", P::kSetUserProfile, [this](const RecordedRequest& r) {
        const Value body = Value::parse(r.body, nullptr, false);
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string user = textOf(body, "user");
        Value& entry = signatures_[user];
        // Replaces the whole entry, so the mood is the only field kept besides the user and the
        // version.
        const int64_t version = (entry.is_object() ? numberOf(entry, "V") : 0) + 1;
        entry = Value{{"U", user}, {"V", std::to_string(version)}, {"M", textOf(body, "mood")}};
        return replyJson(Value{{"ret", true}, {"data", Value{{"version", std::to_string(version)}}}});
    });

    // Friend requests since a time.
    s.setHandler("POST", P::kGetInviteInfo, [this](const RecordedRequest& r) {
        const Value body = Value::parse(r.body, nullptr, false);
        const int64_t since = numberOf(body, "time");
        std::lock_guard<std::mutex> lock(mutex_);
        Account& a = account(requestUser(r));
        Value data = Value::array();
        if (a.data.contains("invites") && a.data["invites"].is_array()) {
            for (const auto& invite : a.data["invites"]) {
                // Strictly after since, unlike the one-to-one history, which includes messages at
                // since.
                if (numberOf(invite, "T") > since) data.push_back(invite);
            }
        }
        return replyJson(Value{{"errcode", 0}, {"data", data}});
    });

    // The organisation tree of a merchant.
    s.setHandler("POST", P::kGetDepInfo, [this](const RecordedRequest& r) {
        std::lock_guard<std::mutex> lock(mutex_);
        Account& a = account(r.formValue("strid").value_or(""));
        // The merchant's tree as stored, or an empty object for an account without one.
        return replyJson(a.data.contains("tree") ? a.data["tree"] : Value::object());
    });

    // Files under the file root, and the head-image upload.
    s.setPrefixHandler("GET", P::kFileRoot, [this](const RecordedRequest& r) {
        // Anything from the first '&' in the path is cut off before the lookup, so the files_ key
        // is the full path starting with the file root.
        const std::string path = r.path.substr(0, r.path.find('&'));
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = files_.find(path);
        if (it == files_.end()) return StandInResponse::bytes("no file " + path, "text/plain", 404);
        return StandInResponse::bytes(it->second, "application/octet-stream");
    });
    s.setHandler("POST", P::kHeadImageUpload, [this](const RecordedRequest& r) {
        const RecordedRequest::Part* part = r.part("file");
        if (!part) return StandInResponse::bytes("no file", "text/plain", 400);
        std::lock_guard<std::mutex> lock(mutex_);
        // The counter is shared by all users and gives each upload a new name, so the service's
        // third upload, made by user a, becomes head/a-3.jpg; the reply is that name relative to
        // the file root.
        const std::string name = "head/" + r.queryValue("user").value_or("") + "-" + std::to_string(++uploads_) + ".jpg";
        files_[std::string(ServicePaths::kFileRoot) + "/" + name] = part->data;
        return StandInResponse::bytes(name, "text/plain");
    });
}
