/*
 * Tests NotificationCenter. post calls the observers of a name synchronously on the posting thread
 * with its object and userInfo. Observers can be removed by token, by owner, or by owner and name,
 * including during a post or while another thread runs the handler, and handlers may post and add
 * observers. Observers bound to a queue run later on that queue, and postOnMain delivers when the
 * main queue drains unless the center is gone. Each test gets a fresh center, and watch records
 * labels into calls in the order observers run.
 */
#include "base/NotificationCenter.h"

#include "base/MainQueue.h"
#include "base/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

using base::DispatchQueue;
using base::MainQueue;
using base::Notification;
using base::NotificationCenter;
using base::Value;

namespace {

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { main->drain(); }
    void TearDown() override { main->drain(); }

    // An observer that appends `label` to calls.
    NotificationCenter::Token watch(const std::string& name, const std::string& label,
                                    const void* owner = nullptr) {
        // label is captured by value, and calls belongs to the fixture, so the labels in calls
        // follow the order the handlers ran.
        return center.addObserver(name, [this, label](const Notification&) {
            calls.push_back(label);
        }, owner);
    }

    std::shared_ptr<MainQueue> main = MainQueue::shared();
    NotificationCenter center;
    std::vector<std::string> calls;
};

TEST_F(NotificationCenterTest, PostReachesObserversOfThatNameOnThePostingThread) {
    Notification seen;
    std::thread::id thread;
    center.addObserver("ONLogin", [&](const Notification& n) {
        seen = n;
        thread = std::this_thread::get_id();
    });
    watch("ONLogout", "logout");

    center.post("ONLogin", "alice@example.com", Value{{"code", 200}});

    EXPECT_EQ(seen.name, "ONLogin");
    EXPECT_EQ(seen.object, "alice@example.com");
    EXPECT_EQ(seen.userInfo["code"], 200);
    EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_TRUE(calls.empty());
    // The ONLogout observer is not counted, because counts are kept per name.
    EXPECT_EQ(center.observerCount("ONLogin"), 1u);
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalledAfterwards) {
    NotificationCenter::Token second = 0;
    NotificationCenter::Token first = center.addObserver("n", [&](const Notification&) {
        calls.push_back("first");
        // second is assigned after addObserver returns, but it is read only during a post, by
        // which time it holds the token.
        center.removeObserver(second);  // later in this very post
        center.removeObserver(first);   // itself, for the next post
    });
    second = watch("n", "second");
    watch("n", "third");

    center.post("n");
    center.post("n");
    // On the first post, first removes second before second is reached and third still runs. On
    // the second post, only third is left.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "third"}));
    EXPECT_EQ(center.observerCount("n"), 1u);
}

// What a handler captured may go once its observer is removed, even while a
// post on another thread is still inside it.
TEST_F(NotificationCenterTest, RemovalWaitsForACallStillRunningOnAnotherThread) {
    std::atomic<bool> entered{false}, finished{false};
    const auto token = center.addObserver("slow", [&](const Notification&) {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    });
    std::thread poster([&] { center.post("slow"); });
    while (!entered) std::this_thread::yield();
    // removeObserver is expected to block until the handler on the poster thread returns, so
    // finished is already true.
    center.removeObserver(token);
    EXPECT_TRUE(finished);
    poster.join();
    center.post("slow");  // removed: not called
    EXPECT_EQ(center.observerCount("slow"), 0u);
}

TEST_F(NotificationCenterTest, HandlersMayPostAndAddObserversWithoutDeadlock) {
    center.addObserver("outer", [&](const Notification&) {
        calls.push_back("outer");
        // This observer is added mid-post: the first post skips it, and the second post runs it
        // after the outer handler, which gives the expected order.
        watch("outer", "added");  // from the next post on
        center.post("inner");
    });
    watch("inner", "inner");

    std::promise<void> done;
    std::thread poster([&] {
        center.post("outer");
        center.post("outer");
        done.set_value();
    });
    const bool finished =
        done.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // On timeout the thread is detached, so the test reports the deadlock instead of blocking in
    // join.
    if (!finished) poster.detach(); else poster.join();
    ASSERT_TRUE(finished) << "deadlocked";
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner", "outer", "inner", "added"}));
}

// Only the addresses of these two ints are used, as two distinct non-null owners.
int ownerA = 0;
int ownerB = 0;

struct RemovalCase {
    const char* name;
    std::function<void(NotificationCenter&)> remove;
    std::vector<std::string> stillCalled;
};

// The runner prints the case by its name.
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class NotificationCenterRemovalTest : public NotificationCenterTest,
                                      public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(NotificationCenterRemovalTest, RemovesOnlyTheNamedObservers) {
    watch("x", "A.x", &ownerA);
    watch("y", "A.y", &ownerA);
    watch("x", "B.x", &ownerB);
    watch("x", "anon.x");
    // x observers are called in the order they were added (A.x, B.x, anon.x), then the y post
    // calls A.y.
    GetParam().remove(center);
    center.post("x");
    center.post("y");
    EXPECT_EQ(calls, GetParam().stillCalled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotificationCenterRemovalTest,
    ::testing::Values(
        RemovalCase{"Owner", [](NotificationCenter& c) { c.removeObserver(&ownerA); },
                    {"B.x", "anon.x"}},
        RemovalCase{"OwnerAndName",
                    [](NotificationCenter& c) { c.removeObserver(&ownerA, "x"); },
                    {"B.x", "anon.x", "A.y"}},
        RemovalCase{"NullOwnerRemovesNothing",
                    [](NotificationCenter& c) {
                        // The cast picks the owner overload, and a null owner is expected to
                        // remove nothing, not even the observer added without an owner.
                        c.removeObserver(static_cast<const void*>(nullptr));
                    },
                    {"A.x", "B.x", "anon.x", "A.y"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotificationCenterTest, ObserverWithAQueueIsCalledLaterOnThatQueue) {
    auto queue = base::SerialQueue::create("observer");
    std::promise<void> gate;
    // The first task blocks on the gate, so every delivery to this queue waits behind it until
    // set_value.
    queue->async([opened = gate.get_future().share()] { opened.wait(); });

    std::vector<std::string> seen;  // touched on `queue` only
    center.addObserver("kept", [&](const Notification& n) {
        seen.push_back(queue->isCurrent() ? n.name : "wrong queue");
    }, nullptr, queue);
    const auto dropped = center.addObserver("dropped", [&](const Notification& n) {
        seen.push_back(n.name);
    }, nullptr, queue);

    center.post("kept");     // queued behind the gate
    center.post("dropped");  // queued too, then its observer goes
    // The delivery for dropped is already queued, yet its handler must not run once it is removed.
    center.removeObserver(dropped);
    gate.set_value();
    // An empty sync on the serial queue returns only after the earlier tasks have run.
    queue->sync([] {});
    EXPECT_EQ(seen, std::vector<std::string>{"kept"});
}

TEST_F(NotificationCenterTest, PostOnMainIsDeliveredOnlyWhenTheMainQueueDrains) {
    std::vector<bool> onMain;
    center.addObserver("later", [&](const Notification& n) {
        onMain.push_back(main->isCurrent() && n.object == "o" && n.userInfo["k"] == 1);
    });
    // The post comes from another thread that is joined first, so nothing can run before this
    // thread drains.
    std::thread([&] { center.postOnMain("later", "o", Value{{"k", 1}}); }).join();
    EXPECT_TRUE(onMain.empty());
    main->drain();
    EXPECT_EQ(onMain, std::vector<bool>{true});
}

TEST(NotificationCenterLifetimeTest, PostOnMainForADestroyedCenterIsDropped) {
    auto main = MainQueue::shared();
    main->drain();
    bool called = false;
    {
        NotificationCenter center;
        center.addObserver("n", [&](const Notification&) { called = true; });
        // The center is destroyed while this delivery is still queued on main, and the drain below
        // must skip it.
        center.postOnMain("n");
    }
    main->drain();
    EXPECT_FALSE(called);
}

}  // namespace
