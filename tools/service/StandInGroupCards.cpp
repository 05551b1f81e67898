/*
 * Keeps group cards in a map from group id to a JSON card and answers the client's set and fetch
 * calls from it. setmucvcard merges the given fields into a card, creating one at version "0" if
 * needed, then raises its version by one. get_muc_vcard returns only cards whose stored version
 * exceeds the one the client sends. Versions are stored as text and compared as integers through
 * versionOf, and card() and setCard() read or seed the same map under the same mutex.
 */
#include "service/StandInGroupCards.h"

#include "service/StandInService.h"

namespace {

// Accepts a version as a number or as numeric text, so "7" and 7 compare equal. Any other JSON
// type counts as 0.
int64_t versionOf(const nlohmann::json& value)
{
    if (value.is_number()) return value.get<int64_t>();
    if (value.is_string()) return std::atoll(value.get<std::string>().c_str());
    return 0;
}

}  // namespace

StandInGroupCards::StandInGroupCards(StandInService& service, std::string apiRoot)
    : service_(service), apiRoot_(std::move(apiRoot))
{
}

void StandInGroupCards::install()
{
    service_.setHandler("POST", apiRoot_ + "/setmucvcard", [this](const RecordedRequest& request) {
        nlohmann::json records = nlohmann::json::parse(request.body, nullptr, false);
        // An unparsable or empty body is refused before anything is stored.
        if (!records.is_array() || records.empty()) return StandInResponse::json(R"({"ret":false})");
        nlohmann::json data = nlohmann::json::array();
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& record : records) {
            // A bad record refuses the whole request, but the records before it in the array stay
            // applied.
            if (!record.is_object() || !record.contains("muc_name")) return StandInResponse::json(R"({"ret":false})");
            const std::string id = record["muc_name"].get<std::string>();
            nlohmann::json& card = cards_[id];
            // A new card, or one a test seeded as a non-object, starts at version "0", so its
            // first set yields "1".
            if (!card.is_object()) card = {{"MN", id}, {"VS", "0"}};
            const std::pair<const char*, const char*> fields[] = {
                {"nick", "SN"}, {"title", "MT"}, {"desc", "MD"}, {"pic", "MP"}};
            for (const auto& [from, to] : fields) {
                if (record.contains(from)) card[to] = record[from];
            }
            // For example, a card at "4" becomes "5", and the reply echoes that text.
            card["VS"] = std::to_string(versionOf(card["VS"]) + 1);
            data.push_back({{"Set Muc-Vcard", id}, {"version", card["VS"]}});
        }
        return StandInResponse::json(nlohmann::json{{"ret", true}, {"data", data}}.dump());
    });

    service_.setHandler("POST", apiRoot_ + "/domain/get_muc_vcard", [this](const RecordedRequest& request) {
        nlohmann::json asked = nlohmann::json::parse(request.body, nullptr, false);
        if (!asked.is_array()) return StandInResponse::json(R"({"ret":false})");
        nlohmann::json data = nlohmann::json::array();
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& domain : asked) {
            nlohmann::json mucs = nlohmann::json::array();
            for (const auto& muc : domain.value("mucs", nlohmann::json::array())) {
                auto it = cards_.find(muc.value("muc_name", ""));
                // A missing version is asked as 0, so any stored card above version 0 is returned.
                // Unknown groups are left out without an error.
                if (it != cards_.end() && versionOf(it->second["VS"]) > versionOf(muc.value("version", nlohmann::json(0)))) {
                    mucs.push_back(it->second);
                }
            }
            data.push_back({{"domain", domain.value("domain", "")}, {"mucs", mucs}});
        }
        return StandInResponse::json(nlohmann::json{{"ret", true}, {"data", data}}.dump());
    });
}

nlohmann::json StandInGroupCards::card(const std::string& groupId) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = cards_.find(groupId);
    // An unknown group gives a null JSON value rather than an empty object.
    return it == cards_.end() ? nlohmann::json() : it->second;
}

void StandInGroupCards::setCard(const std::string& groupId, const nlohmann::json& card)
{
    std::lock_guard<std::mutex> lock(mutex_);
    cards_[groupId] = card;
}
