#pragma once
#include "base/Value.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class StandInService;

// The chat service's data behind the stand-in: per-user history, rooms,
// read states, cloud settings, friend requests and organisation trees, and
// the service-wide cards, profiles, online states and files. Once made it
// answers every endpoint of the sync after login from that data (replacing
// the canned replies of those paths), keeps what the client writes (cloud
// settings, push tokens, head images) and the stand-in records every
// request as usual.
//
// Data set (every member optional):
//   {"domain": "localhost",
//    "users": {"alice": {
//        "history": [{"F", "FH", "T", "TH", "B": message XML, "R"}],
//        "rooms": {"room@conference.localhost": {"readMark": ms, "messages": [{"N", "B"}]}},
//        "unread": [message ids still unread on the service],
//        "settings": {key: {"value": JSON text, "version": n}}, "refuseSettings": [key],
//        "invites": [{"I", "B", "T"}], "tree": {"D", "UL", "SD"}}},
//    "cards": {jid: {"username", "nickname", "webname", "imageurl", "type", "V"}},
//    "groupCards": {group jid: {"MN", "SN", "MD", "MT", "MP", "VS"}},
//    "profiles": {user: {"username", "nickname", "webname", "imageurl", "suppliername"}}
//                (a user's "set_personal_info" changes its "webname"),
//    "signatures": {user: {"U", "V", "M"}},
//    "status": {jid: text},
//    "files": {path: bytes}}
// A message's time is its delivery-delay stamp. The user of a request is
// its "u" (query or form).
//
// Thread-safe: the data may change while the stand-in serves.
class ServiceAccounts {
public:
    explicit ServiceAccounts(StandInService& service);
    // Its endpoints answer 404 from then on; a request being answered is
    // waited for.
    ~ServiceAccounts();
    ServiceAccounts(const ServiceAccounts&) = delete;
    ServiceAccounts& operator=(const ServiceAccounts&) = delete;

    // Answers every endpoint from the data again (replacing replies a test
    // set meanwhile).
    void install();

    void load(base::Value data);
    // A JSON file of the data set; files named "@name" in "files" are read
    // from the file's folder. False, with `error`, when it cannot be read.
    bool loadFile(const std::string& path, std::string* error = nullptr);

    void setUser(const std::string& user, base::Value data);
    void setCard(const std::string& jid, base::Value card);
    void setGroupCard(const std::string& groupJid, base::Value card);
    void setProfile(const std::string& user, base::Value profile);
    void setStatus(const std::string& jid, const std::string& status);
    // Bytes served at `path` (a GET under the file root; anything after the
    // first "&" of the path is not part of the name).
    void setFile(const std::string& path, std::string bytes);

    // The messages prosody routed, as the service module appends them to
    // `path` (zarvo_history_file; one JSON object a line): read as they come,
    // before every history answer, into the history of both users of a
    // one-to-one message and into the room's history for a group message; a
    // one-to-one message stays unread for its receiver (the read-state
    // answer) until a read mark the receiver wrote covers it.
    // So the history endpoints answer with what was really delivered, as the
    // service's do.
    void followRoutedHistory(const std::string& path);

    // A copy of what the service holds now.
    base::Value user(const std::string& name) const;
    base::Value card(const std::string& jid) const;
    std::string file(const std::string& path) const;

    // History items as the service keeps them.
    static base::Value chatItem(const std::string& from, const std::string& to, const std::string& msgId,
                                const std::string& text, double stamp, int msgType = 1, bool read = true,
                                const std::string& extendInfo = "", const std::string& type = "chat");
    static base::Value groupItem(const std::string& nick, const std::string& msgId, const std::string& text,
                                 double stamp, int msgType = 1, const std::string& extendInfo = "");
    // "yyyy-MM-ddTHH:mm:ssZ".
    static std::string stamp(double seconds);

private:
    struct Account {
        base::Value data = base::Value::object();
        std::vector<double> historyTimes;
        std::map<std::string, std::vector<double>> roomTimes;
        // One-to-one messages routed to the user, by id, with their time,
        // until a read mark of the user covers them.
        std::map<std::string, double> routedUnread;
    };
    static void index(Account& account);
    Account& account(const std::string& user);
    // Takes in what was appended to the routed-history file (mutex_ held).
    void readRoutedHistory();
    void addRouted(const base::Value& entry);
    void applyReadMark(const base::Value& entry);
    // A room's messages: the user's own data and what was routed to the room.
    std::vector<std::pair<double, const base::Value*>> roomMessages(Account& account, const std::string& jid);

    struct RoomLog {
        base::Value messages = base::Value::array();
        std::vector<double> times;
    };
    std::string routedPath_;
    long long routedOffset_ = 0;
    std::string routedPartial_;
    std::map<std::string, RoomLog> routedRooms_;

    StandInService& service_;
    // Shared with the endpoints, which outlive this object on the service:
    // an endpoint answers only while the accounts are alive.
    struct Lifetime {
        std::mutex mutex;
        bool alive = true;
    };
    std::shared_ptr<Lifetime> life_ = std::make_shared<Lifetime>();
    mutable std::mutex mutex_;
    std::string domain_ = "localhost";
    std::map<std::string, Account> users_;
    std::unordered_map<std::string, base::Value> cards_;
    base::Value groupCards_ = base::Value::object();
    base::Value profiles_ = base::Value::object();
    base::Value signatures_ = base::Value::object();
    std::unordered_map<std::string, std::string> status_;
    std::map<std::string, std::string> files_;
    int uploads_ = 0;
};
