/*
 * Reverse-geocodes a coordinate over HTTP and reports the result to a delegate on the main queue.
 * reGeocodeSearch builds the URL from root_, or from the configured geocoder address when root_ is
 * empty, fetches it on the global queue and parses the JSON there. It then hops back to the main
 * queue, where deliver calls onReGeocodeSearchDone or searchRequestDidFailWithError with the
 * original request. The shared alive_ flag, cleared by the destructor, keeps late answers from
 * reaching a destroyed search, and pending_ counts the requests in flight.
 */
#include "chat/location/search/GeoSearch.h"

#include "chat/location/platform/LocationSettings.h"
#include "chat/location/search/GeoSearchDelegate.h"

#include "im/payloads/PayloadJson.h"

#include "base/GlobalQueue.h"
#include "base/HttpClient.h"
#include "base/Logger.h"
#include "base/MainQueue.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string geoNumber(double value) {
    char buffer[40];
    // Fixed to six decimals: 120.1234567 becomes "120.123457".
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return buffer;
}

// "lng,lat" as the service writes a location.
bool geoLocation(const std::string& text, LocationCoordinate2D* location) {
    // The longitude must end exactly at the comma, and the latitude needs at least one digit;
    // "120.15,30.28" gives latitude 30.28, longitude 120.15.
    const auto comma = text.find(',');
    if (comma == std::string::npos) return false;
    char* end = nullptr;
    const double longitude = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + comma) return false;
    const char* latText = text.c_str() + comma + 1;
    const double latitude = std::strtod(latText, &end);
    if (end == latText) return false;
    *location = {latitude, longitude};
    return true;
}

// A member that the service sends as an empty list when it has no value.
std::string geoText(const base::Value& object, const char* key) {
    // Any non-string value, such as that empty list, reads as an empty string.
    if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return {};
    return object[key].get<std::string>();
}

}  // namespace

GeoSearch::GeoSearch(std::string apiKey, std::string root) : apiKey_(std::move(apiKey)), root_(std::move(root)) {}

GeoSearch::~GeoSearch() { *alive_ = false; }

std::string GeoSearch::requestUrl(const std::string& root, const ReGeocodeSearchRequest& request,
                                  const std::string& apiKey) {
    std::string url = root;
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += "/regeo?location=" + geoNumber(request.location.longitude) + "," + geoNumber(request.location.latitude);
    // The radius is truncated to a whole number, and zero or less leaves it out.
    if (request.radius > 0) url += "&radius=" + std::to_string(static_cast<long>(request.radius));
    url += std::string("&extensions=") + (request.requireExtension ? "all" : "base");
    url += "&output=json&key=" + base::HttpClient::percentEncode(apiKey);
    return url;
}

bool GeoSearch::parseResponse(const base::Value& reply, ReGeocodeSearchResponse* response, std::string* error) {
    // The reply succeeds only with status text "1" and a "regeocode" object; otherwise the
    // service's "info" text, if any, becomes the error.
    if (!reply.is_object() || PayloadJson::text(reply, "status") != "1" || !reply.contains("regeocode") ||
        !reply["regeocode"].is_object()) {
        if (error) {
            const std::string info = reply.is_object() ? PayloadJson::text(reply, "info") : std::string();
            *error = info.empty() ? "the geocoder gave no answer" : "the geocoder refused: " + info;
        }
        return false;
    }
    const base::Value& answer = reply["regeocode"];
    ReGeocodeSearchResponse parsed;
    parsed.formattedAddress = geoText(answer, "formatted_address");
    if (answer.contains("addressComponent")) {
        const base::Value& parts = answer["addressComponent"];
        parsed.province = geoText(parts, "province");
        parsed.city = geoText(parts, "city");
        parsed.district = geoText(parts, "district");
    }
    if (answer.contains("pois") && answer["pois"].is_array()) {
        for (const base::Value& item : answer["pois"]) {
            MapPOI poi;
            poi.name = geoText(item, "name");
            poi.address = geoText(item, "address");
            // Places without a name or a readable location are skipped.
            if (poi.name.empty() || !geoLocation(geoText(item, "location"), &poi.location)) continue;
            parsed.pois.push_back(std::move(poi));
        }
    }
    *response = std::move(parsed);
    return true;
}

void GeoSearch::reGeocodeSearch(const ReGeocodeSearchRequest& request) {
    // When both root_ and the setting are empty, the URL stays empty and the search fails.
    const std::string root = root_.empty() ? LocationSettings::geocoderAddress() : root_;
    const std::string url = root.empty() ? std::string() : requestUrl(root, request, apiKey_);
    std::weak_ptr<bool> alive = alive_;
    auto pending = pending_;
    ++*pending;
    // deliver touches this only after the alive check, so a search destroyed meanwhile is never
    // used.
    auto deliver = [this, alive, pending, request](bool ok, ReGeocodeSearchResponse response, std::string error) {
        // Decremented before the alive check, so the count drops even for answers that are
        // discarded.
        --*pending;
        auto living = alive.lock();
        if (!living || !*living || !delegate_) return;
        if (ok) {
            delegate_->onReGeocodeSearchDone(*this, request, response);
        } else {
            BLOG(Warn, "reverse geocoding failed: " << error);
            delegate_->searchRequestDidFailWithError(*this, request, error);
        }
    };
    if (url.empty()) {
        // Queued rather than called here, so the delegate never hears back from inside
        // reGeocodeSearch.
        base::MainQueue::shared()->async([deliver] { deliver(false, {}, "no geocoding service is set"); });
        return;
    }
    base::GlobalQueue::shared()->async([url, deliver] {
        const base::HttpResponse reply = base::HttpClient::shared().get(url, 20);
        ReGeocodeSearchResponse response;
        std::string error;
        bool ok = false;
        if (!reply.ok()) {
            // With no error text, a status of 404 gives "the geocoder answered 404".
            error = reply.error.empty() ? "the geocoder answered " + std::to_string(reply.status) : reply.error;
        } else {
            // A body that does not parse to a JSON object fails in parseResponse with the
            // no-answer error.
            ok = parseResponse(base::Value::parse(reply.body, nullptr, false), &response, &error);
        }
        base::MainQueue::shared()->async(
            [deliver, ok, response = std::move(response), error] { deliver(ok, response, error); });
    });
}
