#include "service/MapEndpoints.h"

#include "service/RecordedRequest.h"
#include "service/StandInResponse.h"
#include "service/StandInService.h"
#include "service/TileGridRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct StandInPlace {
    double latitude = 0;
    double longitude = 0;
    double distance = 0;
    base::Value item;
};

bool placeLocation(const std::string& text, double* latitude, double* longitude) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return false;
    char* end = nullptr;
    *longitude = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + comma) return false;
    const char* second = text.c_str() + comma + 1;
    *latitude = std::strtod(second, &end);
    return end != second && std::isfinite(*latitude) && std::isfinite(*longitude);
}

// Haversine distance in metres on a sphere of radius 6378137 m; the min keeps rounding above 1 out
// of asin. Points one degree of latitude apart come out at about 111319 m.
double placeDistance(double lat1, double lon1, double lat2, double lon2) {
    constexpr double r = 6378137.0;
    constexpr double d = 3.14159265358979323846 / 180.0;
    const double a = std::sin((lat2 - lat1) * d / 2) * std::sin((lat2 - lat1) * d / 2) +
                     std::cos(lat1 * d) * std::cos(lat2 * d) * std::sin((lon2 - lon1) * d / 2) *
                         std::sin((lon2 - lon1) * d / 2);
    return 2 * r * std::asin(std::min(1.0, std::sqrt(a)));
}

// Gives an empty string unless the object holds the key as a string, so a missing or non-string
// field reads as empty.
std::string placeText(const base::Value& object, const char* key) {
    return object.is_object() && object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                                                   : std::string();
}

}  // namespace

MapEndpoints::MapEndpoints(StandInService& service) : service_(service) {}

std::string MapEndpoints::defaultPlacesFile() { return std::string(ZARVO_SERVICE_FIXTURES) + "/places.json"; }

bool MapEndpoints::loadPlaces(const std::string& path, std::string* error) {
    const std::string file = path.empty() ? defaultPlacesFile() : path;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    base::Value places = base::Value::parse(text.str(), nullptr, false);
    // The stream is checked after reading so that a missing file fails; a document without a
    // "places" array is refused, and the earlier places stay in use.
    if (!in || !places.is_object() || !places.contains("places") || !places["places"].is_array()) {
        if (error) *error = "cannot read the places file " + file;
        return false;
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->places = std::move(places);
    return true;
}

void MapEndpoints::setApiKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->key = key;
}

std::string MapEndpoints::tileUrlTemplate() const { return service_.url(std::string(kTilePrefix) + "{z}/{x}/{y}.png"); }

std::string MapEndpoints::geocoderAddress() const { return service_.url(kGeocoderRoot); }

void MapEndpoints::install() {
    service_.setPrefixHandler("GET", kTilePrefix, [](const RecordedRequest& request) {
        int z = -1, x = -1, y = -1;
        char tail[8] = {0};
        const std::string rest = request.path.substr(std::string(kTilePrefix).size());
        // Needs three integers, a dot and exactly "png"; %4s reads at most four characters, so
        // "pngx" is read whole and refused, and tail's 8 bytes hold them plus the terminator.
        if (std::sscanf(rest.c_str(), "%d/%d/%d.%4s", &z, &x, &y, tail) != 4 || std::string(tail) != "png") {
            return StandInResponse::bytes("no such tile", "text/plain", 404);
        }
        const std::string png = TileGridRenderer::tile(z, x, y);
        // An empty result from the renderer is answered as a missing tile.
        if (png.empty()) return StandInResponse::bytes("no such tile", "text/plain", 404);
        return StandInResponse::bytes(png, "image/png");
    });
    // Copied into the handler so that it holds the state itself rather than going through this
    // object.
    auto state = state_;
    service_.setHandler("GET", kRegeoPath, [state](const RecordedRequest& request) {
        std::lock_guard<std::mutex> lock(state->mutex);
        // With no key set, every request passes; otherwise a missing key reads as "" and gets the
        // refusal.
        if (!state->key.empty() && request.queryValue("key").value_or("") != state->key) {
            return StandInResponse::json(R"({"status":"0","info":"INVALID_USER_KEY"})");
        }
        double latitude = 0, longitude = 0;
        if (!placeLocation(request.queryValue("location").value_or(""), &latitude, &longitude)) {
            return StandInResponse::json(R"({"status":"0","info":"INVALID_PARAMS"})");
        }
        double radius = std::atof(request.queryValue("radius").value_or("0").c_str());
        // A radius that is missing, not a number, zero or negative becomes 1000 m.
        if (radius <= 0) radius = 1000;
        const bool extensions = request.queryValue("extensions").value_or("base") == "all";
        std::vector<StandInPlace> near;
        for (const base::Value& item : state->places["places"]) {
            StandInPlace place;
            // Places whose location does not parse are skipped.
            if (!placeLocation(placeText(item, "location"), &place.latitude, &place.longitude)) continue;
            place.distance = placeDistance(latitude, longitude, place.latitude, place.longitude);
            place.item = item;
            if (place.distance <= radius) near.push_back(std::move(place));
        }
        // Nearest first; the formatted address then names the nearest place after the area's
        // province, city and district.
        std::sort(near.begin(), near.end(),
                  [](const StandInPlace& a, const StandInPlace& b) { return a.distance < b.distance; });
        const base::Value& area = state->places;
        std::string formatted = placeText(area, "province") + placeText(area, "city") + placeText(area, "district");
        if (!near.empty()) formatted += placeText(near.front().item, "name") + "附近";
        base::Value pois = base::Value::array();
        if (extensions) {
            for (const StandInPlace& place : near) {
                base::Value poi = place.item;
                // The distance goes out as whole metres in a string; for example, 742.6 m becomes
                // "743".
                poi["distance"] = std::to_string(static_cast<long>(std::lround(place.distance)));
                pois.push_back(std::move(poi));
            }
        }
        base::Value component = {{"province", placeText(area, "province")},
                                 {"district", placeText(area, "district")}};
        // A city that is its own province is an empty list, as the service sends it.
        component["city"] = placeText(area, "city").empty() ? base::Value::array() : base::Value(placeText(area, "city"));
        const base::Value reply = {{"status", "1"},
                                   {"info", "OK"},
                                   {"regeocode", {{"formatted_address", formatted},
                                                  {"addressComponent", component},
                                                  {"pois", pois}}}};
        return StandInResponse::json(reply.dump());
    });
}
