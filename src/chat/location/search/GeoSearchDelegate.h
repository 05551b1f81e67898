#pragma once
#include "chat/location/search/ReGeocodeSearch.h"

#include <string>

class GeoSearch;

// What the geographic search tells the screen that asked, on the main
// thread.
class GeoSearchDelegate {
public:
    virtual ~GeoSearchDelegate() = default;
    virtual void onReGeocodeSearchDone(GeoSearch& search, const ReGeocodeSearchRequest& request,
                                       const ReGeocodeSearchResponse& response) {}
    virtual void searchRequestDidFailWithError(GeoSearch& search, const ReGeocodeSearchRequest& request,
                                               const std::string& error) {}
};
