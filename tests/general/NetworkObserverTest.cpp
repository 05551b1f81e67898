/*
 * Tests how changes in reachability reach the rest of the app as kNotifyNetworkChange posts on the
 * main queue, how routing tables are read for a default route, and how platform network reports
 * reach the IM manager. The fixture creates the CinNetworkObserver singleton, subscribes a
 * recorder, and reads its records only after draining the main queue, since posts are queued there
 * from whatever thread changed the status. Reachable states come through as 1, and NotReachable or
 * unreadable statuses as 0. The route tests feed kernel-style text to
 * RouteEventMonitor::hasDefaultRoute, and NetworkToImManager adds a StandInService and a
 * TestImManager on top of the recording fixture.
 */
#include "general/controls/CinNetworkObserver.h"
#include "general/controls/PlatformReachability.h"
#include "general/controls/RouteEventMonitor.h"

#include "support/TempHome.h"
#include "support/TestImManager.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"
#include "base/Reachability.h"

#include <gtest/gtest.h>

#include <QNetworkInformation>

#include <future>
#include <thread>
#include <vector>

namespace {

// Records every "kNotifyNetworkChange" and whether it came on the main queue.
class NetworkObserver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creating the singleton first makes sure it is listening before any test changes the
        // status.
        CinNetworkObserver::Instance();
        base::NotificationCenter::defaultCenter().addObserver(
            CinNetworkObserver::kNotifyNetworkChange,
            [this](const base::Notification& note) {
                statuses_.push_back(note.object);
                // Both checks must hold: running on the main thread and inside the shared main
                // queue.
                onMain_.push_back(base::MainQueue::isMainThread() && base::MainQueue::shared()->isCurrent());
            },
            this);
    }
    void TearDown() override
    {
        // Restores the reachable state so the next test starts from it, then drains the main queue
        // before unsubscribing, so no post queued by this test reaches a later fixture.
        base::Reachability::shared().setStatus(base::Reachability::ReachableViaWiFi);
        base::MainQueue::shared()->drain();
        base::NotificationCenter::defaultCenter().removeObserver(this);
    }

    // What was posted once the main queue has run.
    std::vector<base::Value> posted()
    {
        // Posts are queued, so the recorder only sees them once the main queue is drained.
        base::MainQueue::shared()->drain();
        return statuses_;
    }

    std::vector<base::Value> statuses_;
    std::vector<bool> onMain_;
};

TEST_F(NetworkObserver, FlightModeAndBack)
{
    auto& reachability = base::Reachability::shared();
    reachability.setStatus(base::Reachability::NotReachable);
    // Nothing reaches the screens before the main queue runs.
    EXPECT_TRUE(statuses_.empty());
    // NotReachable arrives as 0.
    EXPECT_EQ(posted(), (std::vector<base::Value>{0}));
    reachability.setStatus(base::Reachability::ReachableViaWWAN);
    reachability.setStatus(base::Reachability::ReachableViaWiFi);
    // Both WWAN and WiFi come through as 1, and the change from WWAN to WiFi still posts although
    // the value stays 1.
    EXPECT_EQ(posted(), (std::vector<base::Value>{0, 1, 1}));
    EXPECT_EQ(onMain_, (std::vector<bool>{true, true, true}));
}

TEST_F(NetworkObserver, ChangesFromAnotherThreadArriveOnTheMainQueue)
{
    // The thread is joined before draining, so its queued post is waiting on the main queue when
    // posted() runs.
    std::thread([] { base::Reachability::shared().setStatus(base::Reachability::NotReachable); }).join();
    EXPECT_EQ(posted(), (std::vector<base::Value>{0}));
    EXPECT_EQ(onMain_, (std::vector<bool>{true}));
}

TEST_F(NetworkObserver, AnotherMonitorIsPassedOnWithItsOwnStatus)
{
    base::Reachability other;
    // A second Reachability posts through the same notification; the observer passes on the status
    // that notification carries, while the shared monitor stays reachable.
    other.setStatus(base::Reachability::NotReachable);
    EXPECT_EQ(posted(), (std::vector<base::Value>{0}));
    EXPECT_TRUE(base::Reachability::shared().isReachable());
}

TEST_F(NetworkObserver, UnreadableStatusCountsAsNotReachable)
{
    // A null userInfo, a status given as a string, and an object with no status each give 0.
    for (const base::Value& userInfo : {base::Value(nullptr), base::Value{{"status", "up"}}, base::Value::object()}) {
        base::NotificationCenter::defaultCenter().post(base::Reachability::kChangedNotification, nullptr, userInfo);
    }
    EXPECT_EQ(posted(), (std::vector<base::Value>{0, 0, 0}));
}

TEST_F(NetworkObserver, OneInstanceFromEveryThread)
{
    std::vector<std::future<CinNetworkObserver*>> calls;
    for (int i = 0; i < 8; ++i) {
        // Eight threads ask for the instance at once; each must get the same address as the main
        // thread.
        calls.push_back(std::async(std::launch::async, [] { return &CinNetworkObserver::Instance(); }));
    }
    for (auto& call : calls) {
        EXPECT_EQ(call.get(), &CinNetworkObserver::Instance());
    }
    // One observer: one post per change.
    base::Reachability::shared().setStatus(base::Reachability::NotReachable);
    EXPECT_EQ(posted().size(), 1u);
}

// The routing tables of the kernel, as /proc shows them: a default route
// that is up is a way to the Internet.
struct RouteCase {
    const char* name;
    const char* ipv4;
    const char* ipv6;
    bool reachable;
};

// Lets gtest print a failing parameter by its name instead of its bytes.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class RouteTableTest : public ::testing::TestWithParam<RouteCase> {};

// Header line of the IPv4 table, put in front of every IPv4 case.
constexpr const char* kV4Header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST_P(RouteTableTest, ADefaultRouteThatIsUpMeansReachable)
{
    const RouteCase& c = GetParam();
    // The IPv4 text gets the header; the IPv6 text is passed as it is, without one.
    EXPECT_EQ(RouteEventMonitor::hasDefaultRoute(QString::fromLatin1(kV4Header) + c.ipv4, c.ipv6), c.reachable);
}

// The last argument names each instance after its case, so case names must be valid gtest names
// (letters, digits and underscores).
INSTANTIATE_TEST_SUITE_P(
    Routes, RouteTableTest,
    ::testing::Values(
        RouteCase{"DefaultViaGateway", "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                       "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
                  "", true},
        RouteCase{"OnlyTheLocalNetwork", "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", "", false},
        RouteCase{"DefaultRouteDown", "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", "", false},
        RouteCase{"NothingButLoopback", "", "00000000000000000000000000000001 80 00000000000000000000000000000000 00 "
                                           "00000000000000000000000000000000 00000000 00000002 00000000 80200001 lo\n",
                  false},
        RouteCase{"DefaultOverIpv6Only", "",
                  "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 "
                  "00000400 00000001 00000000 00000003 eth0\n",
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// A change the desktop reports reaches the IM manager: no network is work
// state 4.
class NetworkToImManager : public NetworkObserver {
protected:
    void SetUp() override
    {
        // The recorder is subscribed first, then the service is started and the manager is built
        // on it; TearDown undoes this in reverse order.
        NetworkObserver::SetUp();
        // ASSERT stops the test here if the service cannot start.
        ASSERT_TRUE(service_.start());
        im_ = std::make_unique<TestImManager>(service_);
    }
    void TearDown() override
    {
        im_.reset();
        service_.stop();
        NetworkObserver::TearDown();
    }
    // Declared first, so it is constructed before and destroyed after the service and the manager.
    TempHome home_;
    StandInService service_;
    std::unique_ptr<TestImManager> im_;
};

TEST_F(NetworkToImManager, LosingTheNetworkSetsWorkStateFourAndWatchingStartsOnce)
{
    // statusFor maps Qt's reachability values to -1 for unknown, 0 for local only and 1 for
    // online.
    EXPECT_EQ(PlatformReachability::statusFor(static_cast<int>(QNetworkInformation::Reachability::Unknown)), -1);
    EXPECT_EQ(PlatformReachability::statusFor(static_cast<int>(QNetworkInformation::Reachability::Local)), 0);
    EXPECT_EQ(PlatformReachability::statusFor(static_cast<int>(QNetworkInformation::Reachability::Online)), 1);
    (*im_)->setAppWorkState(KX_IMManager::kReady);
    // Runs the main queue once after the work state change and before the report under test.
    posted();
    // Disconnected maps to a not-reachable status, which posts 0 and moves the manager to
    // kNoNetwork.
    PlatformReachability::report(PlatformReachability::statusFor(static_cast<int>(QNetworkInformation::Reachability::Disconnected)));
    EXPECT_EQ(posted(), (std::vector<base::Value>{0}));
    EXPECT_EQ((*im_)->appWorkState(), KX_IMManager::kNoNetwork);
    PlatformReachability::report(-1);  // unknown: nothing changes
    EXPECT_EQ(posted(), (std::vector<base::Value>{0}));

    // The machine's own news: some source serves here (Qt's back-end, or the
    // kernel's route news), and a second start changes nothing.
    const PlatformReachability::Source source = PlatformReachability::start();
    // start must find a source on this machine, and a second start returns the same one.
    EXPECT_NE(source, PlatformReachability::Source::None);
    EXPECT_EQ(PlatformReachability::start(), source);
}

}  // namespace
