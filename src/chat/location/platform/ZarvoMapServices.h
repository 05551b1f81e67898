#pragma once
#include "app/seams/MapServices.h"

// The location screens' map services behind the application's seam: the
// key the launch hands over goes with every request of the geographic
// search (GeoSearch asks MapServices::apiKey()), and the log says where
// tiles, places and positions come from. The program installs it at
// start-up.
class ZarvoMapServices : public MapServices {
public:
    static void install();

    void configureApiKey(const std::string& key) override;
};
