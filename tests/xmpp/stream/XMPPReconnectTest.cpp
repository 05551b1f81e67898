/*
 * Runs XMPPReconnect on its own serial queue with the harness stream and virtual clock, set to try
 * 2 s after a loss and then every 20 s. Tests log in, break the wire and count how often the wire
 * is opened as time advances. They check when the module is armed and when its timer and
 * reachability monitoring run, and what keeps it idle: a logout, a conflict stream error, no
 * earlier authentication, auto-reconnect turned off, or a delegate's veto. A reachability change
 * during an attempt waits until that attempt ends.
 */
#include "StreamHarness.h"
#include "WaitUntil.h"

#include "xmpp/stream/XMPPReconnect.h"

#include "base/Reachability.h"
#include "base/SerialQueue.h"

#include <gtest/gtest.h>

namespace {

class Reconnect : public ::testing::Test {
protected:
    void SetUp() override {
        reconnect = std::make_shared<XMPPReconnect>(queue, h.clock);
        reconnect->setReconnectDelay(2);
        reconnect->setReconnectTimerInterval(20);
        ASSERT_TRUE(reconnect->activate(h.stream));
    }
    void TearDown() override {
        reconnect->deactivate();
        // The reachability status is shared, so it is restored for later tests.
        base::Reachability::shared().setStatus(base::Reachability::ReachableViaWiFi);
    }

    // Work hops between the module's and the stream's queues (report,
    // delegate question, answer, connect): let every hop run.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            h.barrier();
            queue->sync([] {});
        }
        // The final barrier runs stream work that the module queued on its last pass.
        h.barrier();
    }

    // Advances virtual time and lets every queue catch up.
    void advance(double seconds) {
        h.clock->advance(seconds);
        settle();
    }

    void loseConnection() {
        // Counting first means the wait needs a new report, not the one from an earlier
        // disconnect.
        const int before = h.rec->count("DidDisconnect");
        h.wire->closeConnection("Connection reset by peer");
        ASSERT_TRUE(h.rec->waitFor("DidDisconnect", 10, before + 1));
        settle();
    }

    base::QueuePtr queue = base::SerialQueue::create("xmppRunningQueue");
    StreamHarness h;
    std::shared_ptr<XMPPReconnect> reconnect;
};

TEST_F(Reconnect, AfterAnAccidentalLossTriesAfter2sThenEvery20s) {
    ASSERT_TRUE(h.login());
    settle();
    EXPECT_TRUE(reconnect->isArmed());
    // Attempts never connect, so each one ends by timing out.
    h.wire->setConnectImmediately(false);  // every attempt hangs
    loseConnection();
    EXPECT_TRUE(reconnect->isTimerRunning());
    EXPECT_TRUE(reconnect->isMonitoring());
    // The only open so far is the login's.
    EXPECT_EQ(h.wire->opens(), 1);

    advance(1.9);
    EXPECT_EQ(h.wire->opens(), 1);
    advance(0.1);  // 2 s
    // The 2 s delay has fired, opening the wire a second time.
    EXPECT_EQ(h.wire->opens(), 2);
    EXPECT_TRUE(h.stream->isConnecting());

    // The attempt gets 8 s to connect.
    advance(7.9);
    EXPECT_EQ(h.rec->count("ConnectDidTimeout"), 0);
    // 2 s plus the attempt's 8 s gives a timeout at 10 s.
    advance(0.1);  // 10 s
    ASSERT_TRUE(h.rec->waitFor("ConnectDidTimeout"));
    settle();
    EXPECT_TRUE(reconnect->isArmed());

    // Retries run 20 s after the previous attempt started, not after its timeout: 2 s, then 22 s,
    // then 42 s.
    advance(11.9);  // 21.9 s
    EXPECT_EQ(h.wire->opens(), 2);
    advance(0.1);  // 22 s
    EXPECT_EQ(h.wire->opens(), 3);
    advance(8);    // times out again
    advance(12);   // 42 s
    // The attempt at 22 s times out at 30 s, and 12 s later the third retry starts at 42 s.
    EXPECT_EQ(h.wire->opens(), 4);
}

TEST_F(Reconnect, AConnectionMadeStopsTheTimer) {
    ASSERT_TRUE(h.login());
    loseConnection();
    advance(2);
    ASSERT_EQ(h.wire->opens(), 2);
    ASSERT_TRUE(h.wire->waitForWrittenContaining("<stream:stream"));
    // The attempt keeps the JID and resource of the last session.
    h.wire->push(StreamHarness::serverHeader() + StreamHarness::features(""));
    // The second connected report: the first came from the login.
    ASSERT_TRUE(h.rec->waitFor("DidConnect", 10, 2));
    settle();
    EXPECT_FALSE(reconnect->isTimerRunning());
    EXPECT_FALSE(reconnect->isMonitoring());
    EXPECT_EQ(h.stream->myJID().full(), "alice@localhost/res");
    advance(60);
    // No further open happens once a connection has been made.
    EXPECT_EQ(h.wire->opens(), 2);
}

TEST_F(Reconnect, LogoutDisarmsIt) {
    ASSERT_TRUE(h.login());
    // A disconnect the client asked for counts as deliberate, so it disarms the module.
    h.stream->disconnectAfterSending();
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect"));
    settle();
    EXPECT_FALSE(reconnect->isArmed());
    EXPECT_FALSE(reconnect->isTimerRunning());
    advance(60);
    EXPECT_EQ(h.wire->opens(), 1);
}

TEST_F(Reconnect, AConflictStreamErrorDisarmsIt) {
    ASSERT_TRUE(h.login());
    h.wire->push("<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>"
                 "</stream:stream>");
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect"));
    settle();
    EXPECT_FALSE(reconnect->isArmed());
    advance(60);
    EXPECT_EQ(h.wire->opens(), 1);
    // The next login arms it again.
    ASSERT_TRUE(h.login());
    settle();
    EXPECT_TRUE(reconnect->isArmed());
}

TEST_F(Reconnect, NothingBeforeTheFirstAuthentication) {
    ASSERT_TRUE(h.connect());
    loseConnection();
    // A loss before any authentication leaves the module unarmed.
    EXPECT_FALSE(reconnect->isTimerRunning());
    advance(60);
    EXPECT_EQ(h.wire->opens(), 1);
}

TEST_F(Reconnect, AutomaticReconnectionOffDoesNothing) {
    ASSERT_TRUE(h.login());
    reconnect->setAutoReconnect(false);
    loseConnection();
    advance(60);
    EXPECT_EQ(h.wire->opens(), 1);
}

TEST_F(Reconnect, AReachabilityChangeDuringAnAttemptQueuesAnother) {
    ASSERT_TRUE(h.login());
    h.wire->setConnectImmediately(false);
    loseConnection();
    advance(2);
    ASSERT_EQ(h.wire->opens(), 2);
    base::Reachability::shared().setStatus(base::Reachability::NotReachable);
    settle();
    // The change is held while the attempt that started at 2 s runs.
    EXPECT_EQ(h.wire->opens(), 2);  // not while the attempt runs
    advance(8);                      // the attempt times out
    ASSERT_TRUE(h.rec->waitFor("ConnectDidTimeout"));
    settle();
    advance(0.1);
    // The held change starts an attempt right after the 10 s timeout, well before the 22 s retry.
    EXPECT_EQ(h.wire->opens(), 3);
    // Without an attempt under way a change tries at once.
    advance(8);
    base::Reachability::shared().setStatus(base::Reachability::ReachableViaWiFi);
    settle();
    EXPECT_EQ(h.wire->opens(), 4);
}

TEST_F(Reconnect, ReachabilityTargetFallsBackToTheHost) {
    reconnect->setDefaultReachabilityTarget("fallback.example");
    // The default applies only while no host name is set; once one is set, the host name wins.
    EXPECT_EQ(reconnect->reachabilityTarget(), "fallback.example");
    h.stream->setHostName("chat.example");
    EXPECT_EQ(reconnect->reachabilityTarget(), "chat.example");
    reconnect->resetNetworkingcheckingDomain("target.example");
    // resetNetworkingcheckingDomain takes effect on the module's queue, so the queue is drained
    // before the read.
    queue->sync([] {});
    EXPECT_EQ(reconnect->reachabilityTarget(), "target.example");
}

class Veto : public XMPPReconnectDelegate {
public:
    bool xmppReconnectShouldAttemptAutoReconnect(XMPPReconnect&) override { return false; }
    void xmppReconnectDidDetectAccidentalDisconnect(XMPPReconnect&) override { ++detected; }
    std::atomic<int> detected{0};
};

TEST_F(Reconnect, ADelegateCanVetoAnAttempt) {
    Veto veto;
    reconnect->addDelegate(&veto, queue);
    ASSERT_TRUE(h.login());
    loseConnection();
    // The vetoing delegate is still told of the loss, because settle has drained its queue.
    EXPECT_EQ(veto.detected, 1);
    advance(2);
    advance(20);
    // The veto stops both the 2 s attempt and the 20 s retry.
    EXPECT_EQ(h.wire->opens(), 1);
    reconnect->removeDelegate(&veto);
}

}  // namespace
