/*
 * Tests XmppEventRegistry, which keeps, for each numeric event code, a list of target and
 * named-method entries, and delivers a raised event by queuing each handler call on the main
 * queue. The fixture drains MainQueue before and after every test so no delivery carries over, and
 * method() builds a handler that records "tag:value". The tests show that delivery never runs
 * inside raise and keeps its order, that targets stay alive while they are held, and that a
 * removal or a registration during delivery affects only later raises.
 */
#include "xmpp/facade/XmppEventRegistry.h"

#include "base/MainQueue.h"
#include "base/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

class Registry : public ::testing::Test {
protected:
    void SetUp() override { base::MainQueue::shared()->drain(); }
    void TearDown() override { base::MainQueue::shared()->drain(); }

    XmppEventMethod method(const std::string& name, const std::string& tag) {
        return {name, [this, tag](const XmppEventPayload& p) {
                    // A string payload is recorded as it is; any other value, such as null, as its
                    // JSON dump.
                    calls.push_back(tag + ":" + (p.value.is_string() ? p.value.get<std::string>() : p.value.dump()));
                }};
    }

    XmppEventRegistry registry;
    std::vector<std::string> calls;
};

TEST_F(Registry, HandlersRunInRegistrationOrderDuplicatesTwice) {
    auto a = std::make_shared<int>(1);
    auto b = std::make_shared<int>(2);
    registry.addTarget(a, method("receiveMsg:", "a"), 212);
    registry.addTarget(b, method("receiveMsg:", "b"), 212);
    registry.addTarget(a, method("receiveMsg:", "a"), 212);
    registry.addTarget(b, method("onTyping:", "other"), 206);

    // raise returns the number of deliveries it queued: 3 here, because a is registered twice,
    // while the 206 entry is not counted.
    EXPECT_EQ(registry.raise(212, {base::Value("x"), nullptr}), 3u);
    base::MainQueue::shared()->drain();
    EXPECT_EQ(calls, (std::vector<std::string>{"a:x", "b:x", "a:x"}));
    // Nobody registered: nothing happens.
    EXPECT_EQ(registry.raise(213, {base::Value("y"), nullptr}), 0u);
    base::MainQueue::shared()->drain();
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(Registry, DeliveryRunsAfterTheRaiserReturnsEvenOnTheMainThread) {
    auto target = std::make_shared<int>(0);
    registry.addTarget(target, method("m:", "h"), 235);
    bool ranInside = false;
    // Even when raised from a task on the main queue, the handler waits until that task returns.
    base::MainQueue::shared()->async([&] {
        registry.raise(235, {base::Value("k"), nullptr});
        ranInside = !calls.empty();
    });
    base::MainQueue::shared()->drain();
    EXPECT_FALSE(ranInside);
    EXPECT_EQ(calls, (std::vector<std::string>{"h:k"}));
}

TEST_F(Registry, EventsRaisedOnAnotherQueueReachTheMainThreadInOrder) {
    auto target = std::make_shared<int>(0);
    std::vector<bool> onMain;
    registry.addTarget(target,
                       {"m:", [&](const XmppEventPayload& p) {
                            onMain.push_back(base::MainQueue::isMainThread());
                            calls.push_back(p.value.get<std::string>());
                        }},
                       212);
    auto queue = base::SerialQueue::create("xmppRunningQueue");
    // All five raises finish on the serial queue before the drain; calls is still empty then,
    // which shows that nothing was delivered yet.
    queue->sync([&] {
        for (int i = 0; i < 5; ++i) registry.raise(212, {base::Value(std::to_string(i)), nullptr});
    });
    EXPECT_TRUE(calls.empty());
    base::MainQueue::shared()->drain();
    EXPECT_EQ(calls, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(onMain, std::vector<bool>(5, true));
}

TEST_F(Registry, RemoveTakesEveryEntryOfTheFirstMatchingMethod) {
    auto a = std::make_shared<int>(1);
    auto b = std::make_shared<int>(2);
    registry.addTarget(a, method("x:", "ax"), 212);
    registry.addTarget(b, method("x:", "bx"), 212);
    registry.addTarget(a, method("y:", "ay"), 212);
    registry.addTarget(a, method("x:", "ax2"), 212);

    // A pointer that matches no target leaves all 4 entries.
    registry.removeEvent(212, b.get() + 100);  // no entry with that target
    EXPECT_EQ(registry.entries(212).size(), 4u);
    registry.removeEvent(213, a.get());  // no list for that event
    // The first entry for a has method "x:", so both of a's "x:" entries go (ax and ax2) but ay
    // stays.
    registry.removeEvent(212, a.get());
    registry.raise(212, {base::Value("z"), nullptr});
    base::MainQueue::shared()->drain();
    EXPECT_EQ(calls, (std::vector<std::string>{"bx:z", "ay:z"}));
}

TEST_F(Registry, TheRegistryKeepsItsTargetsAlive) {
    std::weak_ptr<int> watch;
    {
        auto target = std::make_shared<int>(7);
        watch = target;
        registry.addTarget(target, method("m:", "t"), 230);
    }
    // The registry itself holds a shared_ptr to the target.
    EXPECT_FALSE(watch.expired());
    registry.raise(230, {nullptr, nullptr});
    // Removal drops the registry's reference, but the delivery queued just before still holds one
    // until the drain runs it.
    registry.removeEvent(230, watch.lock().get());
    // A delivery already queued still holds its target.
    EXPECT_FALSE(watch.expired());
    base::MainQueue::shared()->drain();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Registry, ARegistrationDuringDeliveryDoesNotJoinThatRaise) {
    auto target = std::make_shared<int>(0);
    registry.addTarget(target,
                       {"m:", [&](const XmppEventPayload&) {
                            calls.push_back("first");
                            // Registers a second handler on the same event while it is being
                            // delivered.
                            registry.addTarget(target, method("n:", "late"), 222);
                        }},
                       222);
    registry.raise(222, {base::Value("j"), nullptr});
    base::MainQueue::shared()->drain();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    registry.raise(222, {base::Value("j"), nullptr});
    base::MainQueue::shared()->drain();
    // The second raise also runs the handler registered during the first one, and that handler
    // adds yet another entry for later raises.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "late:j"}));
}

}  // namespace
