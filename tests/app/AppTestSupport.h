#pragma once
// What the application's screen tests share: a fresh home and settings, the
// application delegate with its main window, the stand-in service, and
// waiting on real time for what really takes time (web pages, the network).
#include "app/VelkoUGCAppDelegate.h"
#include "qtsupport/ScreenTest.h"
#include "service/StandInService.h"
#include "support/TempHome.h"

#include <functional>
#include <memory>
#include <string>

namespace apptest {

// Settles and waits, in real time, until `done` holds; false on time-out.
bool waitUntil(const std::function<bool()>& done, double seconds = 15);

// A small HTML page with that title and body.
StandInResponse htmlPage(const std::string& title, const std::string& body = {});

class AppScreenTest : public qttest::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window, shown and key.
    toolkit::Window* window() const { return app_->window(); }
    std::string serviceUrl(const std::string& path = {}) const { return service_.url(path); }
    // The stand-in under a host name of its own (loopback, like 127.0.0.1).
    std::string urlOnHost(const std::string& host, const std::string& path) const;

    std::unique_ptr<TempHome> home_;
    std::unique_ptr<VelkoUGCAppDelegate> app_;
    StandInService service_;
};

}  // namespace apptest
