/*
 * Checks XMPPElementReceipt as a one-shot result that a thread can block on. The first signal
 * wins. A signalled receipt answers wait at once, and zero seconds only checks. Otherwise the wait
 * ends on a signal from another thread, leaving no timer on the clock, or when the virtual clock
 * passes its timeout.
 */
#include "xmpp/stream/XMPPElementReceipt.h"

#include "base/VirtualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "WaitUntil.h"

namespace {

TEST(XMPPElementReceipt, SignalledReceiptAnswersAtOnce) {
    auto clock = std::make_shared<base::VirtualClock>();
    XMPPElementReceipt ok;
    ok.signalSuccess();
    ok.signalFailure();  // one-shot: the first signal stays
    EXPECT_TRUE(ok.isSignalled());
    EXPECT_TRUE(ok.wait(0, clock));
    EXPECT_TRUE(ok.wait(30, clock));

    XMPPElementReceipt failed;
    failed.signalFailure();
    failed.signalSuccess();
    EXPECT_FALSE(failed.wait(30, clock));

    XMPPElementReceipt pending;
    EXPECT_FALSE(pending.wait(0, clock));  // checks without waiting
    EXPECT_FALSE(pending.isSignalled());
}

TEST(XMPPElementReceipt, WaitEndsWhenSignalledFromAnotherThread) {
    auto clock = std::make_shared<base::VirtualClock>();
    auto receipt = std::make_shared<XMPPElementReceipt>();
    std::atomic<int> result{-1};
    // The signal may land before or after the waiter starts waiting, and both orders must give 1.
    std::thread waiter([&] { result = receipt->wait(3000, clock) ? 1 : 0; });
    receipt->signalSuccess();
    waiter.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(clock->pendingCount(), 0u);  // its time-out timer is gone
}

TEST(XMPPElementReceipt, WaitEndsWhenTheVirtualTimeIsUp) {
    auto clock = std::make_shared<base::VirtualClock>();
    auto receipt = std::make_shared<XMPPElementReceipt>();
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = receipt->wait(30, clock) ? 1 : 0; });
    // Waits until the waiter's timeout timer is on the clock, so the advances below reach it.
    ASSERT_TRUE(waitUntil([&] { return clock->pendingCount() == 1; }));
    clock->advance(29);
    // The real sleep gives the waiter a chance to return early at 29 s if it wrongly did.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(result, -1);  // still waiting
    clock->advance(1);
    waiter.join();
    EXPECT_EQ(result, 0);
    // A signal after the time-out changes nothing for that wait.
    receipt->signalSuccess();
    // The late signal does make the receipt succeed for new waits, even though the timed-out wait
    // returned false.
    EXPECT_TRUE(receipt->wait(0, clock));
}

}  // namespace
