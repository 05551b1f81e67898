#pragma once
// What the profile screens' tests share: a fresh home and settings, the
// application delegate with its main window, the stand-in service with the
// service's accounts, the process's IM manager working on the screens'
// pictures, and waiting in real time for what really takes time. The
// signed-in variant starts prosody with the service's modules and signs
// "alice" in through the IM manager.
#include "app/VelkoUGCAppDelegate.h"
#include "qtsupport/ScreenTest.h"
#include "service/ServiceAccounts.h"
#include "service/StandInService.h"
#include "support/ProsodyServer.h"
#include "support/TempHome.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>

class ZarvoMainVC;
class ZarvoNavController;

namespace profiletest {

// Settles and waits, in real time, until `done` holds; false on time-out.
bool waitUntil(const std::function<bool()>& done, double seconds = 15);
// A square picture of one colour with a darker disc, scale 1.
QImage samplePicture(QColor colour, int side = 240);
// The open file dialog of the picture picker; null when none is open.
QWidget* openFilePicker();
// Picks `path` in the open file dialog; false when none is open.
bool pickFile(const std::string& path);

class ProfileScreenTest : public qttest::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    toolkit::Window* window() const { return app_->window(); }
    std::string serviceUrl(const std::string& path = {}) const { return service_.url(path); }
    // The main tabs with the profile screens, as the window's root.
    ZarvoMainVC* showMainTabs();
    // The navigation points the IM manager at the stand-in's HTTP roots and
    // at an XMPP server on loopback.
    void pointNavigationAt(const std::string& domain, int xmppPort);
    // The stored account and its remote key, as after a login (no stream).
    void signedInAs(const std::string& user);
    ZarvoNavController* navigation() const { return nav_; }
    // A screen pushed above the main tabs (without the slide), and back.
    template <class Screen>
    Screen* push(Screen* screen)
    {
        pushScreen(screen);
        return screen;
    }
    void pushScreen(QWidget* screen);
    void leave();

    std::unique_ptr<TempHome> home_;
    std::unique_ptr<VelkoUGCAppDelegate> app_;
    StandInService service_;
    std::unique_ptr<ServiceAccounts> accounts_;
    ZarvoNavController* nav_ = nullptr;
    ZarvoMainVC* main_ = nullptr;
};

class ProfileLoginTest : public ProfileScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Signs alice in; true once the manager is ready.
    bool loginAlice();
    // Before SetUp: more lines of prosody's configuration.
    std::string prosodyConfig_;
    std::unique_ptr<ProsodyServer> prosody_;
    std::string domain_;
};

}  // namespace profiletest
