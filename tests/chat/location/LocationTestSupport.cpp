#include "chat/location/LocationTestSupport.h"

#include "chat/location/platform/LocationSettings.h"

#include "im/manager/ImSettingsKeys.h"
#include "im/manager/KX_IMManager.h"
#include "service/ServicePaths.h"
#include "store/IMDataManager.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/BackgroundWork.h"

namespace locationtest {

// Only forwards to the screen driver's wait; the 10 s default comes from the declaration.
bool waitUntil(const std::function<bool()>& done, double seconds) { return qttest::ScreenDriver::waitUntil(done, seconds); }

// Joins the compile-time source directory with the name, for example "walk-east.nmea" becomes
// ZARVO_SOURCE_DIR + "/resources/location/walk-east.nmea"; the file is not checked to exist.
std::string nmeaLog(const std::string& name) { return std::string(ZARVO_SOURCE_DIR) + "/resources/location/" + name; }

void LocationScreenTest::SetUp() {
    ScreenTest::SetUp();
    home_ = std::make_unique<TempHome>();
    // Made before the test writes settings: its first making clears them.
    auto manager = KX_IMManager::sharedInstance();
    // Started before any address below is built from its url().
    ASSERT_TRUE(service_.start());
    ImServiceAddresses addresses = manager->serviceAddresses();
    // Each listed service address goes to the same "/unused" path, for which this setup sets no
    // response.
    for (std::string* address : {&addresses.clientConfigService, &addresses.clientIpService, &addresses.versionService,
                                 &addresses.usageCollector, &addresses.devCollector, &addresses.operationsService,
                                 &addresses.smsTokenService}) {
        *address = service_.url("/unused");
    }
    manager->setServiceAddresses(addresses);
    const base::Value navigation = {
        {"version", 1},
        {"baseaddess",
         {{"xmpp", "127.0.0.1"}, {"domain", "localhost"}, {"apiurl", service_.url(ServicePaths::kApiRoot)},
          {"fileurl", service_.url(ServicePaths::kFileRoot)}, {"xmppmport", "5222"},
          {"pubkey", "pub_key_chat_release"}}}};
    service_.setResponse("GET", "/nav", StandInResponse::json(navigation.dump()));
    service_.setResponse("GET", "/advert", StandInResponse::json(R"({"version":1})"));
    auto& settings = ZarvoUserCacheManager::shareInstance();
    settings.setAppObject(service_.url("/nav"), KX_NavConfigManager::kNavUrlKey);
    KX_NavConfigManager::sharedInstance().setAdvertServiceUrl(service_.url("/advert"));
    // The fetch must succeed here; the IM manager reads the new navigation only after it has been
    // stored.
    ASSERT_TRUE(KX_NavConfigManager::sharedInstance().updateNavigationConfigWithCheck(true));
    manager->updateNavigationConfig();
    // The last user id is written before initDB, so initDB finds it.
    settings.setAppObject("alice", ImSettingsKeys::kLastUserId);
    manager->initDB();

    std::string error;
    // If loading fails, the error text is printed with the failed assertion.
    ASSERT_TRUE(map_.loadPlaces({}, &error)) << error;
    map_.install();
    // Written after install, when the endpoints report their geocoder address.
    LocationSettings::setString(LocationSettings::kGeocoderAddressKey, map_.geocoderAddress());
    LocationSettings::setString(LocationSettings::kNmeaLogKey, nmeaLog("walk-east.nmea"));
    LocationSettings::setString(LocationSettings::kMarkerUrlHostKey, "https://maps.example");
}

// Settles once before the base teardown, and again after background work has drained, so that
// events posted by that work run before the store closes.
void LocationScreenTest::TearDown() {
    driver.settle();
    ScreenTest::TearDown();
    // What the manager was sending ends before the store closes.
    base::BackgroundWork::waitUntilIdle(10);
    driver.settle();
    // The null check skips the close when no store instance is there.
    if (auto store = IMDataManager::shareInstance()) store->closeDataBase();
    service_.stop();
    // The home goes last, after everything that might write into it has stopped.
    home_.reset();
}

}  // namespace locationtest
