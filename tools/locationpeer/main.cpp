// zarvo-location-peer: one account for live location and location messages,
// driven by lines on its standard input (see LocationPeer.h).
//
//   ZARVO_PEER_PASSWORD=... zarvo-location-peer --user NAME --nav URL [--ca FILE] [--nmea FILE]
//
// --nav: the navigation address (the service's server list); --ca: a CA the
// chat server's certificate is trusted by; --nmea: the NMEA log replayed as
// this account's position. The application home comes from ZARVO_HOME.
// The password comes from the environment and is never printed.
#include "locationpeer/LocationPeer.h"

#include "app/platform/ImManagerSetup.h"
#include "app/registry/Zarvo.h"
#include "chat/base/ChatCellCatalog.h"
#include "chat/location/platform/LocationSettings.h"
#include "chat/location/platform/ZarvoMapServices.h"
#include "im/manager/KX_IMManager.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "xmpp/engine/XmppStack.h"
#include "xmpp/facade/XmppImManager.h"

#include "toolkit/core/MainQueuePump.h"

#include "base/BackgroundWork.h"
#include "base/MainQueue.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
    const char* password = std::getenv("ZARVO_PEER_PASSWORD");
    if (!options.count("--user") || !options.count("--nav") || !password) {
        std::fprintf(stderr, "usage: ZARVO_PEER_PASSWORD=.. %s --user NAME --nav URL [--ca FILE] [--nmea FILE]\n",
                     argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName("zarvo-location-peer");
    toolkit::MainQueuePump::install();
    ImManagerSetup::install();
    auto manager = KX_IMManager::sharedInstance();

    auto& settings = ZarvoUserCacheManager::shareInstance();
    settings.setAppObject(options["--nav"], KX_NavConfigManager::kNavUrlKey);
    if (!KX_NavConfigManager::sharedInstance().updateNavigationConfigWithCheck(true)) {
        std::fprintf(stderr, "the navigation at %s did not answer\n", options["--nav"].c_str());
        return 1;
    }
    manager->updateNavigationConfig();
    if (options.count("--ca")) XmppImManager::sharedInstance()->xmppStack()->innerStream()->setTrustedCAFile(options["--ca"]);
    if (options.count("--nmea")) LocationSettings::setString(LocationSettings::kNmeaLogKey, options["--nmea"]);
    ChatCellCatalog::enterAll();
    Zarvo::shareInstance().initConfiguration();
    ZarvoMapServices::install();

    LocationPeer peer;
    peer.start(options["--user"], password);
    std::thread([&peer] {
        std::string line;
        while (std::getline(std::cin, line)) {
            base::MainQueue::shared()->async([&peer, line] { peer.command(line); });
        }
        base::MainQueue::shared()->async([] { QCoreApplication::quit(); });
    }).detach();
    const int status = application.exec();
    manager->quitLogin();
    base::BackgroundWork::waitUntilIdle(5);
    toolkit::MainQueuePump::uninstall();
    std::fflush(nullptr);
    std::_Exit(status);
}
