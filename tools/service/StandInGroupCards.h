#pragma once
#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>

class StandInService;

// The service's group cards on a stand-in:
// - POST setmucvcard, a JSON array of {"muc_name", "nick", "title", "desc",
//   "pic"}: stores what is given, raises the card's version and answers
//   {"ret": true, "data": [{"Set Muc-Vcard": group id, "version": text}]};
//   a record without "muc_name" gets {"ret": false}.
// - POST domain/get_muc_vcard, [{"domain", "mucs": [{"muc_name",
//   "version"}]}]: answers {"ret": true, "data": [{"domain", "mucs": [cards
//   newer than the version asked]}]}, a card being {"MN", "SN", "MD", "MT",
//   "MP", "VS"}.
class StandInGroupCards {
public:
    // `apiRoot`: the prefix the client's API root points at.
    StandInGroupCards(StandInService& service, std::string apiRoot);
    void install();
    // The stored card of a group ({"MN", ...}), or null.
    nlohmann::json card(const std::string& groupId) const;
    void setCard(const std::string& groupId, const nlohmann::json& card);

private:
    StandInService& service_;
    std::string apiRoot_;
    mutable std::mutex mutex_;
    std::map<std::string, nlohmann::json> cards_;
};
