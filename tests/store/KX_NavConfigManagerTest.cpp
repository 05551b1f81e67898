/*
 * Tests the manager that fetches the navigation reply (XMPP host, domain, API and file hosts, port
 * and key) and the launch advert from an HTTP test service, stores the accepted replies and their
 * times in ZarvoUserCacheManager, and downloads image adverts to a local file. Each test builds a
 * manager over the fixture's virtual clock and cache, serves canned replies, calls the refresh
 * methods and then checks the getters, the requests the service recorded and the stored values.
 * The clock only moves when a test advances it, so the one-day freshness rule is checked to the
 * second.
 */
#include "store/KX_NavConfigManager.h"

#include "base/AppHome.h"
#include "base/VirtualClock.h"
#include "service/FixtureSet.h"
#include "service/StandInService.h"
#include "store/AppBundle.h"
#include "store/BuildSettings.h"
#include "store/ZarvoUserCacheManager.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

constexpr const char* kNavPath = "/pirun_nav.php";
constexpr const char* kAdvertPath = "/zarvo_advert.php";
constexpr const char* kImagePath = "/advert/launch.png";
// Body served for the advert image and compared byte for byte with the file the manager writes.
const std::string kImageBytes("\x89PNG\r\n\x1a\n-advert-image", 20);

// A navigation reply whose version and XMPP host vary per test; the port is sent as a number so
// that its reading as text can be checked.
base::Value navReply(int version, const std::string& xmpp)
{
    return {{"version", version},
            {"baseaddess",
             {{"xmpp", xmpp},
              {"domain", "zarvo.test"},
              {"apiurl", "http://api.test/api"},
              {"fileurl", "http://files.test"},
              {"xmppmport", 5223},
              {"pubkey", "pub_key_test"}}}};
}

// A missing file reads as an empty string, so a comparison fails on its content rather than
// throwing.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class NavConfigTest : public ::testing::Test {
protected:
    // Points the manager's navigation URL at the test service, so every fetch is recorded by
    // `service_` instead of leaving the machine.
    void SetUp() override
    {
        ASSERT_TRUE(service_.start());
        cache_.setAppObject(service_.url(kNavPath), KX_NavConfigManager::kNavUrlKey);
    }

    std::unique_ptr<KX_NavConfigManager> makeManager()
    {
        // The manager shares the fixture's clock and cache, so tests can advance time and read or
        // seed stored values under it.
        auto manager = std::make_unique<KX_NavConfigManager>(clock_, &cache_);
        manager->setAdvertServiceUrl(service_.url(kAdvertPath));
        return manager;
    }

    void serveNav(const base::Value& reply, int status = 200)
    {
        service_.setResponse("GET", kNavPath, StandInResponse::json(reply.dump(), status));
    }

    // An advert reply; the tests show that type 2 makes the manager download `adcurl` as an image,
    // while other types keep it as given. `adsec` is text and `allowskip` a number to check how
    // each is read.
    base::Value advertReply(int version, int type, const std::string& content)
    {
        return {{"version", version},
                {"ad",
                 {{"adtype", type},
                  {"adcurl", content},
                  {"adurl", "http://landing.test/"},
                  {"adsec", "5"},
                  {"shown", true},
                  {"allowskip", 1},
                  {"skiptips", "跳过"}}}};
    }

    void serveAdvert(const base::Value& reply)
    {
        service_.setResponse("GET", kAdvertPath, StandInResponse::json(reply.dump()));
    }

    // Reads the value the manager wrote under `key`, or seeds nothing; a key never written reads
    // as null.
    base::Value stored(const char* key) { return cache_.appObjectForKey(key); }

    // Declared first, so it is built before the service, clock and cache and torn down after them.
    TempHome home_;
    StandInService service_;
    // Starts at 1700000000 s; the stored update times the tests expect are this value or later
    // ones after `advance`.
    std::shared_ptr<base::VirtualClock> clock_ = std::make_shared<base::VirtualClock>(1700000000.0);
    ZarvoUserCacheManager cache_;
};

TEST_F(NavConfigTest, DefaultsBeforeAnyFetchThenFirstRefreshFetchesAtOnce)
{
    auto manager = makeManager();
    EXPECT_EQ(manager->xmppHost(), BuildSettings::kDefaultXmppHost);
    EXPECT_EQ(manager->domain(), BuildSettings::kDefaultXmppDomain);
    EXPECT_EQ(manager->httpHost(), std::string("https://") + BuildSettings::kDefaultWebHost + "/api");
    EXPECT_EQ(manager->innerFileHttpHost(), std::string("https://") + BuildSettings::kDefaultWebHost);
    // Defaults come from the build settings, and the port is 5222 until a reply says otherwise.
    EXPECT_EQ(manager->port(), "5222");
    EXPECT_EQ(manager->pubkey(), "pub_key_chat_release");
    EXPECT_FALSE(manager->adShown());

    serveNav(navReply(1, "xmpp.test"));
    EXPECT_TRUE(manager->updateNavigationConfigWithCheck(false));
    ASSERT_EQ(service_.requestCount(kNavPath), 1u);
    RecordedRequest request = service_.requests(kNavPath).front();
    EXPECT_EQ(request.queryValue("v"), BuildSettings::kBundleVersion);
    EXPECT_EQ(request.queryValue("p"), "iphone");
    EXPECT_EQ(request.queryValue("debug"), "false");

    EXPECT_EQ(manager->xmppHost(), "xmpp.test");
    EXPECT_EQ(manager->domain(), "zarvo.test");
    EXPECT_EQ(manager->httpHost(), "http://api.test/api");
    EXPECT_EQ(manager->innerFileHttpHost(), "http://files.test");
    EXPECT_EQ(manager->port(), "5223");  // a number in the reply reads as text
    EXPECT_EQ(manager->pubkey(), "pub_key_test");
    EXPECT_EQ(stored("NavConfig"), navReply(1, "xmpp.test"));
    EXPECT_EQ(stored("NavConfigUpdateTime"), 1700000000);

    // The next start reads the stored copy.
    EXPECT_EQ(makeManager()->xmppHost(), "xmpp.test");
}

TEST_F(NavConfigTest, StoredListWithoutXmppHostFallsBackToDefaultsWhole)
{
    // A stored copy whose server list lacks `xmpp` is discarded as a whole: even the port falls
    // back to 5222, not the stored 5223.
    base::Value copy = navReply(3, "");
    copy["baseaddess"].erase("xmpp");
    cache_.setAppObject(copy, "NavConfig");
    auto manager = makeManager();
    EXPECT_EQ(manager->xmppHost(), BuildSettings::kDefaultXmppHost);
    EXPECT_EQ(manager->domain(), BuildSettings::kDefaultXmppDomain);
    EXPECT_EQ(manager->port(), "5222");
    EXPECT_EQ(manager->pubkey(), "pub_key_chat_release");
}

TEST_F(NavConfigTest, RefreshesAtMostDailyAfterAnAcceptedReply)
{
    auto manager = makeManager();
    serveNav(navReply(1, "xmpp.test"));
    serveAdvert(advertReply(1, 1, "c"));
    ASSERT_TRUE(manager->updateNavigationConfigWithCheck(false));
    ASSERT_EQ(service_.requestCount(kNavPath), 1u);

    // The refresh is due only when more than 86400 s have passed since the stored time: 1700086400
    // is not yet due, 1700086401 is.
    clock_->advance(86400);  // exactly a day: still fresh
    EXPECT_FALSE(manager->updateNavigationConfigWithCheck(false));
    EXPECT_EQ(service_.requestCount(kNavPath), 1u);
    EXPECT_EQ(service_.requestCount(kAdvertPath), 1u);

    clock_->advance(1);  // a day and a second
    EXPECT_TRUE(manager->updateNavigationConfigWithCheck(false));
    EXPECT_EQ(service_.requestCount(kNavPath), 2u);

    // The same version is not accepted, so its time is not stored and the
    // next refresh asks again.
    EXPECT_EQ(stored("NavConfigUpdateTime"), 1700000000);
    EXPECT_TRUE(manager->updateNavigationConfigWithCheck(false));
    EXPECT_EQ(service_.requestCount(kNavPath), 3u);

    // A forced refresh ignores the day.
    serveNav(navReply(2, "newer.test"));
    // Request four: the stored time is still 1700000000 because the same version was rejected, so
    // this unforced call fetches and accepts version 2, storing time 1700086401; the forced call
    // after it makes request five within the fresh day.
    ASSERT_TRUE(manager->updateNavigationConfigWithCheck(false));
    EXPECT_EQ(manager->xmppHost(), "newer.test");
    EXPECT_TRUE(manager->updateNavigationConfigWithCheck(true));
    EXPECT_EQ(service_.requestCount(kNavPath), 5u);
}

TEST_F(NavConfigTest, VersionForceAndDebugDecideWhatIsApplied)
{
    cache_.setAppObject(navReply(5, "stored.test"), "NavConfig");
    // A stored time of 1 makes the next unforced refresh due at once.
    cache_.setAppObject(int64_t{1}, "NavConfigUpdateTime");  // long ago
    auto manager = makeManager();
    ASSERT_EQ(manager->xmppHost(), "stored.test");

    // Older version, unforced: fetched, neither applied nor stored.
    serveNav(navReply(3, "older.test"));
    // The call reports true because a reply arrived, even though version 3 is older than the
    // stored 5 and is dropped.
    EXPECT_TRUE(manager->updateNavigationConfigWithCheck(false));
    EXPECT_EQ(manager->xmppHost(), "stored.test");
    EXPECT_EQ(stored("NavConfig"), navReply(5, "stored.test"));

    // Forced: applied and stored, older or not.
    EXPECT_TRUE(manager->updateNavigationConfigWithCheck(true));
    EXPECT_EQ(manager->xmppHost(), "older.test");
    EXPECT_EQ(stored("NavConfig"), navReply(3, "older.test"));
    EXPECT_EQ(stored("NavConfigUpdateTime"), 1700000000);

    // Debug: asks within the day, applies in memory, stores nothing.
    cache_.setAppObject(true, "KX_Debug");
    // One minute after the forced refresh, so only the debug switch explains the new request.
    clock_->advance(60);
    serveNav(navReply(1, "debug.test"));
    EXPECT_TRUE(manager->updateNavigationConfigWithCheck(false));
    EXPECT_EQ(service_.requests(kNavPath).back().queryValue("debug"), "true");
    EXPECT_EQ(manager->xmppHost(), "debug.test");
    EXPECT_EQ(stored("NavConfig"), navReply(3, "older.test"));
    EXPECT_EQ(stored("NavConfigUpdateTime"), 1700000000);
}

TEST_F(NavConfigTest, FailedOrMalformedRepliesKeepTheStoredConfiguration)
{
    struct Case {
        const char* name;
        StandInResponse reply;
        bool force;
        bool result;
    };
    // Same version 9 reply as the others, so only its delay makes the call fail.
    StandInResponse slow = StandInResponse::json(navReply(9, "slow.test").dump());
    slow.delay = 4;  // beyond the unforced 1 s limit
    // The expected result is true only where the reply comes back with status 200, even when its
    // body is unusable; in every case the stored version 2 copy and its port stay in use and no
    // update time is ever written.
    const Case cases[] = {
        {"server error", StandInResponse::json(navReply(9, "error.test").dump(), 500), true, false},
        {"not found", StandInResponse::bytes("<html>404</html>", "text/html", 404), false, false},
        {"not json", StandInResponse::json("{\"version\": 9, \"baseadd"), true, true},
        {"json list", StandInResponse::json("[1, 2]"), true, true},
        {"no server list", StandInResponse::json(R"({"version": 9, "baseaddess": "x"})"), true, true},
        {"too slow", slow, false, false},
    };
    cache_.setAppObject(navReply(2, "stored.test"), "NavConfig");
    // Each case builds a new manager that loads the version 2 copy seeded above.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = makeManager();
        service_.setResponse("GET", kNavPath, c.reply);
        EXPECT_EQ(manager->updateNavigationConfigWithCheck(c.force), c.result);
        EXPECT_EQ(manager->xmppHost(), "stored.test");
        EXPECT_EQ(manager->port(), "5223");
        EXPECT_EQ(stored("NavConfig"), navReply(2, "stored.test"));
        EXPECT_TRUE(stored("NavConfigUpdateTime").is_null());
    }
}

TEST_F(NavConfigTest, NavUrlAndDebugSwitchDefaults)
{
    auto manager = makeManager();
    // An empty stored URL is replaced by the default and written back, as the next check shows.
    cache_.setAppObject("", "KX_NavUrl");
    EXPECT_EQ(manager->navUrl(), KX_NavConfigManager::defaultNavUrl());
    EXPECT_EQ(stored("KX_NavUrl"), KX_NavConfigManager::defaultNavUrl());
    EXPECT_EQ(KX_NavConfigManager::defaultNavUrl(),
              std::string("https://") + BuildSettings::kNavigationHost + "/pirun_nav.php");
    EXPECT_EQ(KX_NavConfigManager::defaultAdvertServiceUrl(),
              std::string("https://") + BuildSettings::kNavigationHost + "/zarvo_advert.php");

    // Reading the switch with nothing stored writes `false` into the cache.
    EXPECT_FALSE(manager->debug());
    EXPECT_EQ(stored("KX_Debug"), false);
}

// The requests name the same build as the store's version mark.
TEST_F(NavConfigTest, RequestsCarryTheApplicationsBuildVersion)
{
    // The version is restored before any assertion, because a failed ASSERT returns early and
    // would leave this version in place for later tests.
    AppBundle::setBundleVersion("31.2 beta");
    serveNav(navReply(1, "xmpp.test"));
    serveAdvert(advertReply(1, 1, "http://landing.test/ad.html"));
    auto manager = makeManager();
    EXPECT_TRUE(manager->updateNavigationConfigWithCheck(true));
    AppBundle::setBundleVersion(BuildSettings::kBundleVersion);
    ASSERT_EQ(service_.requestCount(kNavPath), 1u);
    ASSERT_EQ(service_.requestCount(kAdvertPath), 1u);
    EXPECT_EQ(service_.requests(kNavPath).front().queryValue("v"), "31.2 beta");
    EXPECT_EQ(service_.requests(kAdvertPath).front().queryValue("v"), "31.2 beta");
}

TEST_F(NavConfigTest, ImageAdvertIsDownloadedAndStored)
{
    service_.setResponse("GET", kImagePath, StandInResponse::bytes(kImageBytes, "image/png"));
    serveAdvert(advertReply(4, 2, service_.url(kImagePath)));
    auto manager = makeManager();
    EXPECT_TRUE(manager->updateAdvertConfigWithCheck(false));

    ASSERT_EQ(service_.requestCount(kAdvertPath), 1u);
    RecordedRequest request = service_.requests(kAdvertPath).front();
    EXPECT_EQ(request.queryValue("v"), BuildSettings::kBundleVersion);
    EXPECT_EQ(request.queryValue("p"), "iphone");
    // No `kLastUserId` is stored yet, so the user value is the fixed text "unknow".
    EXPECT_EQ(request.queryValue("u"), "unknow");
    EXPECT_EQ(request.queryValue("debug"), "false");
    // Nothing stored yet, so the advert request sends version 0; after a stored version 4 it sends
    // "4".
    EXPECT_EQ(request.queryValue("ver"), "0");
    // The host of the navigation URL, without scheme, port or path.
    EXPECT_EQ(request.queryValue("nav"), "127.0.0.1");

    // The image file lives under the caches folder, and `adCUrl` switches to this local path once
    // it is written.
    std::string imagePath = base::AppHome::caches() + "/AdvertCache/AdvertImage";
    EXPECT_EQ(manager->getAdvertImageFilePath(), imagePath);
    EXPECT_EQ(readFile(imagePath), kImageBytes);
    EXPECT_EQ(manager->adType(), 2);
    EXPECT_EQ(manager->adCUrl(), imagePath);
    EXPECT_EQ(manager->adUrl(), "http://landing.test/");
    EXPECT_EQ(manager->adSec(), 5);  // numeric text reads by value
    EXPECT_TRUE(manager->adShown());
    EXPECT_TRUE(manager->adAllowSkip());
    EXPECT_EQ(manager->adSkipTips(), "跳过");
    EXPECT_EQ(stored("AdvertConfig")["version"], 4);
    EXPECT_EQ(stored("AdvertConfigUpdateTime"), 1700000000);

    // The next ask carries the stored version; a restart points at the file.
    clock_->advance(86401);
    // 86401 s later the advert is due again, and the request carries the stored version.
    EXPECT_TRUE(manager->updateAdvertConfigWithCheck(false));
    EXPECT_EQ(service_.requests(kAdvertPath).back().queryValue("ver"), "4");
    EXPECT_EQ(makeManager()->adCUrl(), imagePath);
}

TEST_F(NavConfigTest, AdvertOfAnotherTypeKeepsItsContentUrl)
{
    serveAdvert(advertReply(1, 1, "http://content.test/page"));
    auto manager = makeManager();
    EXPECT_TRUE(manager->updateAdvertConfigWithCheck(true));
    EXPECT_EQ(manager->adType(), 1);
    EXPECT_EQ(manager->adCUrl(), "http://content.test/page");
    // Type 1 content is never fetched, so the image path gets no request.
    EXPECT_EQ(service_.requestCount(kImagePath), 0u);
}

TEST_F(NavConfigTest, ErrorPageNeverBecomesTheAdvertImage)
{
    service_.setResponse("GET", kImagePath, StandInResponse::bytes(kImageBytes, "image/png"));
    serveAdvert(advertReply(1, 2, service_.url(kImagePath)));
    auto manager = makeManager();
    ASSERT_TRUE(manager->updateAdvertConfigWithCheck(true));
    std::string imagePath = manager->getAdvertImageFilePath();
    ASSERT_EQ(readFile(imagePath), kImageBytes);

    // A newer advert whose image is answered with an error page.
    service_.setResponse("GET", "/advert/missing.png",
                         StandInResponse::bytes("<html>Not Found</html>", "text/html", 404));
    serveAdvert(advertReply(2, 2, service_.url("/advert/missing.png")));
    // The 404 page is requested once but not written: the file keeps the earlier image, and the
    // content URL stays the local path.
    EXPECT_TRUE(manager->updateAdvertConfigWithCheck(true));
    EXPECT_EQ(service_.requestCount("/advert/missing.png"), 1u);
    EXPECT_EQ(readFile(imagePath), kImageBytes);
    EXPECT_EQ(manager->adType(), 2);
    EXPECT_EQ(manager->adCUrl(), imagePath);
}

TEST_F(NavConfigTest, FailedFirstImageDownloadLeavesContentUrlAsItWas)
{
    serveAdvert(advertReply(1, 1, "http://content.test/page"));
    auto manager = makeManager();
    ASSERT_TRUE(manager->updateAdvertConfigWithCheck(true));

    service_.setResponse("GET", kImagePath, StandInResponse::bytes("busy", "text/plain", 503));
    serveAdvert(advertReply(2, 2, service_.url(kImagePath)));
    // The image download of a new type 2 advert fails with 503 before any image was ever saved, so
    // `adCUrl` keeps the version 1 page and no file is created.
    EXPECT_TRUE(manager->updateAdvertConfigWithCheck(true));
    EXPECT_EQ(manager->adType(), 2);
    EXPECT_EQ(manager->adCUrl(), "http://content.test/page");
    EXPECT_FALSE(std::filesystem::exists(manager->getAdvertImageFilePath()));
    // The next start points at the local image path all the same.
    EXPECT_EQ(makeManager()->adCUrl(), manager->getAdvertImageFilePath());
}

TEST_F(NavConfigTest, AdvertQueryValuesArePercentEncoded)
{
    // Holds `&`, a blank and `=`, all of which would split or end a query value if left as they
    // are.
    cache_.setAppObject("Ann&Bob x=1", "kLastUserId");
    serveAdvert(advertReply(1, 1, "c"));
    auto manager = makeManager();
    ASSERT_TRUE(manager->updateAdvertConfigWithCheck(true));
    RecordedRequest request = service_.requests(kAdvertPath).front();
    // The user id is sent in lower case; `x` not showing up as a parameter shows that `=` was
    // encoded inside the value.
    EXPECT_EQ(request.queryValue("u"), "ann&bob x=1");
    EXPECT_EQ(request.queryValue("x"), std::nullopt);
    EXPECT_EQ(request.queryValue("debug"), "false");
    EXPECT_NE(request.rawQuery.find("u=ann%26bob%20x%3D1&"), std::string::npos) << request.rawQuery;
}

TEST_F(NavConfigTest, ImageUrlWithBlanksIsEscapedBeforeTheDownload)
{
    service_.setResponse("GET", "/advert/launch image.png", StandInResponse::bytes(kImageBytes, "image/png"));
    auto manager = makeManager();
    // Called directly, without an advert reply; the recorded target shows the blank sent as `%20`.
    manager->updateAdvertImageFileWithImageUrl(service_.url("/advert/launch image.png"));
    ASSERT_EQ(service_.requestCount("/advert/launch image.png"), 1u);
    EXPECT_EQ(service_.requests("/advert/launch image.png").front().target, "/advert/launch%20image.png");
    EXPECT_EQ(manager->adCUrl(), manager->getAdvertImageFilePath());
}

TEST_F(NavConfigTest, NavigationRefreshAsksForTheAdvertFirst)
{
    serveNav(navReply(1, "xmpp.test"));
    serveAdvert(advertReply(1, 1, "c"));
    // A navigation URL on a closed port: only the advert service answers.
    cache_.setAppObject("http://user@127.0.0.1:1/pirun_nav.php", "KX_NavUrl");
    auto manager = makeManager();
    // False because navigation failed, yet the advert request has already gone out and been
    // applied.
    EXPECT_FALSE(manager->updateNavigationConfigWithCheck(false));
    ASSERT_EQ(service_.requestCount(kAdvertPath), 1u);
    EXPECT_EQ(service_.requests(kAdvertPath).front().queryValue("nav"), "127.0.0.1");
    EXPECT_EQ(manager->adCUrl(), "c");
}

TEST_F(NavConfigTest, DefaultFixturesOfTheStandInServeAWholeConfiguration)
{
    std::string error;
    // Loads the default folder's canned replies into the service, with the reason for any failure
    // put in `error`.
    ASSERT_TRUE(FixtureSet::load(service_, FixtureSet::defaultFolder(), &error)) << error;
    auto manager = makeManager();
    EXPECT_TRUE(manager->updateNavigationConfigWithCheck(false));
    EXPECT_EQ(manager->xmppHost(), "127.0.0.1");
    EXPECT_EQ(manager->httpHost(), service_.url("/api"));
    EXPECT_EQ(manager->port(), "5222");
    EXPECT_TRUE(manager->adShown());
    EXPECT_EQ(manager->adCUrl(), manager->getAdvertImageFilePath());
    // The downloaded file must begin with the same eight bytes as the fixture image.
    EXPECT_EQ(readFile(manager->adCUrl()).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(service_.requestCount("/advert/launch.png"), 1u);
}

}  // namespace
