#pragma once
#include "chat/location/search/ReGeocodeSearch.h"

#include "base/Value.h"

#include <atomic>
#include <memory>
#include <string>

class GeoSearchDelegate;

// The geographic search of the map screens: reverse geocoding with the
// places around a point, an HTTP call to the geocoding service whose root is
// a setting (LocationSettings):
//
//   GET <root>/regeo?location=<lng>,<lat>&radius=<m>&extensions=all&key=<key>
//
// answered by {"status": "1", "regeocode": {"formatted_address",
// "addressComponent": {"province", "city", "district"}, "pois": [{"name",
// "address", "location": "<lng>,<lat>"}]}} ("status" "0" with "info" on a
// refusal). The request runs on a background queue; the answer or the
// failure reaches the delegate on the main queue, unless the search was
// destroyed or its delegate cleared before.
class GeoSearch {
public:
    // `apiKey` goes with every request as "key"; `root` empty: the setting.
    explicit GeoSearch(std::string apiKey, std::string root = {});
    ~GeoSearch();
    GeoSearch(const GeoSearch&) = delete;
    GeoSearch& operator=(const GeoSearch&) = delete;

    // Not owned.
    void setDelegate(GeoSearchDelegate* delegate) { delegate_ = delegate; }
    GeoSearchDelegate* delegate() const { return delegate_; }

    void reGeocodeSearch(const ReGeocodeSearchRequest& request);
    // Requests sent and answers (or failures) not yet delivered.
    int pendingRequests() const { return *pending_; }

    // The answer of the service's JSON reply; false with the reason when it
    // is not a successful answer.
    static bool parseResponse(const base::Value& reply, ReGeocodeSearchResponse* response, std::string* error);
    // The request's address under `root`.
    static std::string requestUrl(const std::string& root, const ReGeocodeSearchRequest& request,
                                  const std::string& apiKey);

private:
    std::string apiKey_;
    std::string root_;
    GeoSearchDelegate* delegate_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
};
