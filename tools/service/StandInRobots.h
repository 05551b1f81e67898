#pragma once
#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <set>
#include <string>

class StandInService;

// The service's public accounts (robots) on a stand-in, every reply
// {"errcode": 0, ...} on success and {"errcode": 1, "errmsg"} otherwise:
// - POST user_robot {"user", "rbt", "method": "add" | "del"} follows or
//   unfollows a known account; {"user", "method": "get"} lists the user's
//   accounts in "data".
// - POST get_robot [{"robot_name", "version"}]: "data" holds {"rbt_body":
//   card, "rbt_ver": version} for each known account whose card is newer
//   than the version asked (-1 asks for it whatever the version).
// - POST search_robot {"keyword", "type"}: the accounts whose display or
//   account name holds the keyword, as get_robot answers them.
// - POST recommend_robot {"type"}: every account, the same way.
// - POST register_robot, a card: stores it (a new version).
class StandInRobots {
public:
    StandInRobots(StandInService& service, std::string apiRoot);
    void install();
    // Adds or replaces a card (keyed by "robotEnName"); its new version.
    int64_t addCard(const nlohmann::json& card);
    std::set<std::string> followed(const std::string& user) const;

private:
    nlohmann::json entry(const std::string& id) const;

    StandInService& service_;
    std::string apiRoot_;
    mutable std::mutex mutex_;
    std::map<std::string, std::pair<nlohmann::json, int64_t>> cards_;  // id -> card, version
    std::map<std::string, std::set<std::string>> follows_;              // user -> ids
    int64_t version_ = 100;
};
