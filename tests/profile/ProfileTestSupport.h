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

class CameraViewController;
class ZarvoMainVC;
class ZarvoNavController;
class ZRPHImagePickerController;

namespace profiletest {

// Settles and waits, in real time, until `done` holds; false on time-out.
bool waitUntil(const std::function<bool()>& done, double seconds = 15);
// A square picture of one colour with a darker disc, scale 1.
QImage samplePicture(QColor colour, int side = 240);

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

    // The photos library is the test home's pictures folder (where saved
    // pictures go too); the camera is the shipped stand-in clip.
    std::string libraryFolder() const { return home_->path() + "/Pictures"; }
    // The photos picker `host` presents; null when it presents none.
    static ZRPHImagePickerController* presentedPicker(toolkit::ViewController* host);
    // In the open picker: all photos, then a tap on the picture whose file is
    // named `fileName`; false when the picker or the picture is not there.
    bool pickInLibrary(ZRPHImagePickerController* picker, const std::string& fileName,
                       const std::string& pngName = {});
    // The camera `host` presents (in its navigation controller), once the
    // stand-in shows a picture; null when it presents none.
    CameraViewController* presentedCamera(toolkit::ViewController* host);
    // Taps the visible button reading `text` inside `screen` (others may
    // read the same on screens below it).
    bool tapButtonIn(QWidget* screen, const QString& text);
    // Takes a photo; true once `done` holds.
    bool takePhoto(const std::function<bool()>& done);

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
