#pragma once
// The ground of the location tests: a fresh home, the stand-in service with
// its map services (grid tiles, the places file's geocoder) and a navigation
// that points the shared IM manager at it, "alice@localhost" as the user,
// and positions replayed from one of the project's NMEA logs.
#include "qtsupport/ScreenTest.h"

#include "service/MapEndpoints.h"
#include "service/StandInService.h"
#include "support/TempHome.h"

#include <functional>
#include <memory>
#include <string>

namespace locationtest {

// Runs posted events, the main queue and real time until `done` or the time
// is up.
bool waitUntil(const std::function<bool()>& done, double seconds = 10);
// The path of one of the project's NMEA logs.
std::string nmeaLog(const std::string& name);

class LocationScreenTest : public qttest::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string ownJid() const { return "alice@localhost"; }

    std::unique_ptr<TempHome> home_;
    StandInService service_;
    MapEndpoints map_{service_};
};

}  // namespace locationtest
