/*
 * Fakes the public-account service with two maps: cards keyed by account name, each with a
 * version, and the set of followed account ids per user. Versions come from one counter that
 * starts after 100 and is shared by all cards, so each stored card gets a higher number than any
 * before it. The get, search and recommend routes build their entries through entry(), which
 * expects the mutex to be held. Both register_robot and addCard replace any card with the same
 * account name.
 */
#include "service/StandInRobots.h"

#include "service/StandInService.h"

namespace {

StandInResponse reply(nlohmann::json body)
{
    return StandInResponse::json(body.dump());
}

StandInResponse refused(const std::string& message)
{
    return reply({{"errcode", 1}, {"errmsg", message}});
}

}  // namespace

StandInRobots::StandInRobots(StandInService& service, std::string apiRoot)
    : service_(service), apiRoot_(std::move(apiRoot))
{
}

int64_t StandInRobots::addCard(const nlohmann::json& card)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Versions are global, not per card: the first card gets 101 and the next 102, whatever their
    // names.
    const int64_t version = ++version_;
    // A card without "robotEnName" is stored under the empty name. register_robot refuses such
    // cards, but addCard does not.
    cards_[card.value("robotEnName", "")] = {card, version};
    return version;
}

std::set<std::string> StandInRobots::followed(const std::string& user) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = follows_.find(user);
    return it == follows_.end() ? std::set<std::string>() : it->second;
}

// Reads cards_ without locking. Every caller here holds mutex_ and passes an id taken from the
// map, since at() throws for an unknown one. The version is sent as text.
nlohmann::json StandInRobots::entry(const std::string& id) const
{
    const auto& [card, version] = cards_.at(id);
    return {{"rbt_body", card}, {"rbt_ver", std::to_string(version)}};
}

void StandInRobots::install()
{
    service_.setHandler("POST", apiRoot_ + "/user_robot", [this](const RecordedRequest& request) {
        nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        if (!body.is_object()) return refused("bad body");
        const std::string user = body.value("user", "");
        const std::string method = body.value("method", "");
        std::lock_guard<std::mutex> lock(mutex_);
        // "get" checks neither user nor account: an unknown user gets an empty list, and
        // follows_[] leaves an empty entry for that user.
        if (method == "get") {
            nlohmann::json ids = nlohmann::json::array();
            for (const auto& id : follows_[user]) ids.push_back(id);
            return reply({{"errcode", 0}, {"data", ids}});
        }
        const std::string id = body.value("rbt", "");
        // The user and account are checked before the method, so an unknown method on an unknown
        // account reports the account.
        if (user.empty() || !cards_.count(id)) return refused("no such account");
        if (method == "add") {
            // Set insertion makes repeated adds harmless. Deleting an id the user does not follow
            // still succeeds.
            follows_[user].insert(id);
        } else if (method == "del") {
            follows_[user].erase(id);
        } else {
            return refused("no such method");
        }
        return reply({{"errcode", 0}});
    });

    service_.setHandler("POST", apiRoot_ + "/get_robot", [this](const RecordedRequest& request) {
        nlohmann::json asked = nlohmann::json::parse(request.body, nullptr, false);
        if (!asked.is_array()) return refused("bad body");
        nlohmann::json data = nlohmann::json::array();
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& item : asked) {
            auto it = cards_.find(item.value("robot_name", ""));
            if (it == cards_.end()) continue;
            // A missing or non-numeric version counts as -1 and asks for the card whatever its
            // version. For a card at 103, version 101 returns it, while 103 does not.
            const nlohmann::json version = item.value("version", nlohmann::json(-1));
            const int64_t known = version.is_number() ? version.get<int64_t>() : -1;
            if (known == -1 || it->second.second > known) data.push_back(entry(it->first));
        }
        return reply({{"errcode", 0}, {"data", data}});
    });

    service_.setHandler("POST", apiRoot_ + "/search_robot", [this](const RecordedRequest& request) {
        nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        const std::string keyword = body.is_object() ? body.value("keyword", "") : "";
        nlohmann::json data = nlohmann::json::array();
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, stored] : cards_) {
            const std::string name = stored.first.value("robotCnName", "");
            // An empty keyword matches nothing. Otherwise this is a case-sensitive substring match
            // on the display name or the account id.
            if (!keyword.empty() && (name.find(keyword) != std::string::npos || id.find(keyword) != std::string::npos))
                data.push_back(entry(id));
        }
        return reply({{"errcode", 0}, {"data", data}});
    });

    service_.setHandler("POST", apiRoot_ + "/recommend_robot", [this](const RecordedRequest&) {
        nlohmann::json data = nlohmann::json::array();
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns every stored card, in account-name order because the map is ordered.
        for (const auto& [id, stored] : cards_) data.push_back(entry(id));
        return reply({{"errcode", 0}, {"data", data}});
    });

    service_.setHandler("POST", apiRoot_ + "/register_robot", [this](const RecordedRequest& request) {
        nlohmann::json card = nlohmann::json::parse(request.body, nullptr, false);
        // Cards without an account name are refused, so this route never stores a card under the
        // empty key.
        if (!card.is_object() || card.value("robotEnName", "").empty()) return refused("no account name");
        addCard(card);
        return reply({{"errcode", 0}});
    });
}
