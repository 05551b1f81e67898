#pragma once
#include "base/Value.h"

#include <memory>
#include <mutex>
#include <string>

class StandInService;

// The map services on the stand-in: generated grid tiles
// (GET /map/tiles/<z>/<x>/<y>.png, TileGridRenderer) and reverse geocoding
// with the places around a point (GET /geocoder/regeo?location=<lng>,<lat>
// [&radius=<m>]&extensions=all|base&key=<key>), answered from a small
// places file (fixtures/places.json: the province, city and district of the
// area and its places with name, address and "<lng>,<lat>") the way a
// geocoding service answers: the places within the radius (1000 m when none
// is given), nearest first, and a formatted address naming the nearest one.
class MapEndpoints {
public:
    static constexpr const char* kTilePrefix = "/map/tiles/";
    static constexpr const char* kGeocoderRoot = "/geocoder";
    static constexpr const char* kRegeoPath = "/geocoder/regeo";

    explicit MapEndpoints(StandInService& service);

    // Loads the places (the default file when empty); false with the reason.
    bool loadPlaces(const std::string& path = {}, std::string* error = nullptr);
    void install();
    // When set, geocoding requests must carry it as "key" (else the
    // service's refusal).
    void setApiKey(const std::string& key);

    // The addresses the client's settings take.
    std::string tileUrlTemplate() const;
    std::string geocoderAddress() const;

    static std::string defaultPlacesFile();

private:
    struct State {
        std::mutex mutex;
        base::Value places = base::Value::object();
        std::string key;
    };

    StandInService& service_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
