/*
 * Runs XMPPAutoPing on its own serial queue against a logged-in harness stream and checks when
 * pings are written as virtual time moves on. A ping follows 180 s without received traffic, a 10
 * s timeout only clears the outstanding mark, any received stanza restarts the silence, and a
 * disconnect leaves no timers behind. Each step advances the clock, drains the stream, recorder
 * and module queues, and then counts ping namespaces in everything written since setup.
 */
#include "StreamHarness.h"
#include "WaitUntil.h"

#include "xmpp/stream/XMPPAutoPing.h"

#include "base/SerialQueue.h"

#include <gtest/gtest.h>

namespace {

size_t countOf(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping occurrences are counted too.
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

class AutoPing : public ::testing::Test {
protected:
    void SetUp() override {
        ping = std::make_shared<XMPPAutoPing>(queue, h.clock);
        ping->setPingInterval(180);
        // Activation comes before login so the module sees the authentication. The written buffer
        // is cleared only after every queue has settled, so ping counts start from zero.
        ASSERT_TRUE(ping->activate(h.stream));
        ASSERT_TRUE(h.login());
        h.barrier();
        queue->sync([] {});  // the module has seen the authentication
        h.wire->clearWritten();
    }
    void TearDown() override { ping->deactivate(); }

    // Advances in the module's 45 s steps; the number of pings written.
    size_t step(double seconds = 45) {
        h.clock->advance(seconds);
        h.barrier();
        queue->sync([] {});
        // The count is cumulative since setup, not per step.
        return countOf(h.wire->written(), "urn:xmpp:ping");
    }

    std::string lastPingId() {
        const std::string w = h.wire->written();
        const size_t ping = w.rfind("urn:xmpp:ping");
        // Backs up from the latest ping to its enclosing iq and reads the first id attribute after
        // it.
        const size_t iq = w.rfind("<iq", ping);
        const size_t id = w.find("id=\"", iq) + 4;
        return w.substr(id, w.find('"', id) - id);
    }

    base::QueuePtr queue = base::SerialQueue::create("xmppRunningQueue");
    StreamHarness h;
    std::shared_ptr<XMPPAutoPing> ping;
};

TEST_F(AutoPing, PingsTheServerAfterTheIntervalOfSilence) {
    EXPECT_EQ(ping->pingTimeout(), 10);
    EXPECT_EQ(step(), 0u);  // 45
    EXPECT_EQ(step(), 0u);  // 90
    EXPECT_EQ(step(), 0u);  // 135
    // With a 180 s interval, the fourth 45 s check is the first to see a full interval of silence.
    EXPECT_EQ(step(), 1u);  // 180
    EXPECT_TRUE(ping->isPingOutstanding());
    const std::string w = h.wire->written();
    EXPECT_NE(w.find("type=\"get\""), std::string::npos) << w;

    h.wire->push("<iq type='result' id='" + lastPingId() + "' from='localhost'/>");
    ASSERT_TRUE(waitUntil([&] { return !ping->isPingOutstanding(); }));
    // The reply is traffic: silence counts again from it.
    EXPECT_EQ(step(), 1u);  // 225
    EXPECT_EQ(step(), 1u);  // 270
    EXPECT_EQ(step(), 1u);  // 315
    // The reply arrived at 180 s, so the next full interval ends at 360 s.
    EXPECT_EQ(step(), 2u);  // 360
}

TEST_F(AutoPing, AMissingReplyOnlyClearsTheMarkAfterTheTimeout) {
    for (int i = 0; i < 4; ++i) step();
    ASSERT_EQ(countOf(h.wire->written(), "urn:xmpp:ping"), 1u);
    // 189 s is still inside the 10 s timeout of the ping sent at 180 s.
    EXPECT_EQ(step(9), 1u);  // 189: still outstanding
    EXPECT_TRUE(ping->isPingOutstanding());
    EXPECT_EQ(step(1), 1u);  // 190: timed out
    EXPECT_FALSE(ping->isPingOutstanding());
    EXPECT_TRUE(h.stream->isAuthenticated());  // nothing else happens
    // The ping written at 180 s was not received traffic, so at 225 s the silence since login
    // still exceeds 180 s.
    EXPECT_EQ(step(35), 2u);  // 225: the next check pings again
}

TEST_F(AutoPing, AnyReceivedStanzaRestartsTheSilence) {
    EXPECT_EQ(step(), 0u);  // 45
    EXPECT_EQ(step(), 0u);  // 90
    h.wire->push("<message from='bob@localhost/x'><body>hi</body></message>");
    ASSERT_TRUE(h.rec->waitFor("DidReceiveMessage"));
    h.barrier();
    queue->sync([] {});
    EXPECT_EQ(step(), 0u);  // 135
    // The message arrived at 90 s, so the interval only completes at 270 s.
    EXPECT_EQ(step(), 0u);  // 180: only 90 s since the message
    EXPECT_EQ(step(), 0u);  // 225
    EXPECT_EQ(step(), 1u);  // 270
}

TEST_F(AutoPing, ADisconnectStopsIt) {
    h.wire->closeConnection();
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect"));
    h.barrier();
    queue->sync([] {});
    // No timer of the module is left scheduled on the virtual clock.
    EXPECT_EQ(h.clock->pendingCount(), 0u);
}

}  // namespace
