#include "general/controls/CinNetworkObserver.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"
#include "base/Reachability.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace {

// Records every "kNotifyNetworkChange" and whether it came on the main queue.
class NetworkObserver : public ::testing::Test {
protected:
    void SetUp() override
    {
        CinNetworkObserver::Instance();
        base::NotificationCenter::defaultCenter().addObserver(
            CinNetworkObserver::kNotifyNetworkChange,
            [this](const base::Notification& note) {
                statuses_.push_back(note.object);
                onMain_.push_back(base::MainQueue::isMainThread() && base::MainQueue::shared()->isCurrent());
            },
            this);
    }
    void TearDown() override
    {
        base::Reachability::shared().setStatus(base::Reachability::ReachableViaWiFi);
        base::MainQueue::shared()->drain();
        base::NotificationCenter::defaultCenter().removeObserver(this);
    }

    // What was posted once the main queue has run.
    std::vector<base::Value> posted()
    {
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
    EXPECT_EQ(posted(), (std::vector<base::Value>{0}));
    reachability.setStatus(base::Reachability::ReachableViaWWAN);
    reachability.setStatus(base::Reachability::ReachableViaWiFi);
    EXPECT_EQ(posted(), (std::vector<base::Value>{0, 1, 1}));
    EXPECT_EQ(onMain_, (std::vector<bool>{true, true, true}));
}

TEST_F(NetworkObserver, ChangesFromAnotherThreadArriveOnTheMainQueue)
{
    std::thread([] { base::Reachability::shared().setStatus(base::Reachability::NotReachable); }).join();
    EXPECT_EQ(posted(), (std::vector<base::Value>{0}));
    EXPECT_EQ(onMain_, (std::vector<bool>{true}));
}

TEST_F(NetworkObserver, AnotherMonitorIsPassedOnWithItsOwnStatus)
{
    base::Reachability other;
    other.setStatus(base::Reachability::NotReachable);
    EXPECT_EQ(posted(), (std::vector<base::Value>{0}));
    EXPECT_TRUE(base::Reachability::shared().isReachable());
}

TEST_F(NetworkObserver, UnreadableStatusCountsAsNotReachable)
{
    for (const base::Value& userInfo : {base::Value(nullptr), base::Value{{"status", "up"}}, base::Value::object()}) {
        base::NotificationCenter::defaultCenter().post(base::Reachability::kChangedNotification, nullptr, userInfo);
    }
    EXPECT_EQ(posted(), (std::vector<base::Value>{0, 0, 0}));
}

TEST_F(NetworkObserver, OneInstanceFromEveryThread)
{
    std::vector<std::future<CinNetworkObserver*>> calls;
    for (int i = 0; i < 8; ++i) {
        calls.push_back(std::async(std::launch::async, [] { return &CinNetworkObserver::Instance(); }));
    }
    for (auto& call : calls) {
        EXPECT_EQ(call.get(), &CinNetworkObserver::Instance());
    }
    // One observer: one post per change.
    base::Reachability::shared().setStatus(base::Reachability::NotReachable);
    EXPECT_EQ(posted().size(), 1u);
}

}  // namespace
