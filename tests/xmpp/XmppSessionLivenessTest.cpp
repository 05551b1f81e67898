/*
 * Drives a logged-in stack against a scripted peer on a virtual clock, so timers fire only when a
 * test advances the clock. After an accidental loss, reconnection comes after 2 s and then every
 * 20 s. A conflict stream error disarms reconnection until the next explicit login. A ping goes
 * out after 180 s of silence, and its outstanding mark clears 10 s later. A connect that never
 * completes is retried every 8 s until logout.
 */
#include "ScriptedSessionFixture.h"

#include "xmpp/stream/XMPPTransport.h"

#include <algorithm>
#include <atomic>

namespace {

using Peer = ScriptedXmppPeer;

// Uses the fixture's login, next, settle, peer_ and clock_ unchanged.
class XmppSessionLivenessTest : public ScriptedSessionFixture {};

TEST_F(XmppSessionLivenessTest, AccidentalLossReconnectsAfterTwoSecondsThenEveryTwenty) {
    login();
    // Kept to check that the reconnected session binds the same resource.
    const std::string resource = stack_->innerStream()->myJID().resource();
    EXPECT_TRUE(stack_->reconnector()->isArmed());
    peer_.close();
    ASSERT_TRUE(delegate_->log.waitFor("onDisconnect"));
    settle();

    // Just short of 2 s nothing connects; the extra 0.1 s reaches the reconnect time exactly.
    clock_->advance(1.9);
    EXPECT_FALSE(peer_.accept(0.5));
    clock_->advance(0.1);
    ASSERT_TRUE(peer_.accept());
    // This attempt goes nowhere: the server closes at once.
    peer_.close();
    // The log already holds the first onDisconnect, so the wait is for a second one.
    ASSERT_TRUE(delegate_->log.waitFor([](const auto& l) {
        size_t n = 0;
        for (const auto& s : l) n += s == "onDisconnect";
        return n == 2;
    }));
    settle();
    // After the second loss, 19 s gives nothing and the 20th second brings the next attempt.
    clock_->advance(19);
    EXPECT_FALSE(peer_.accept(0.5));
    clock_->advance(1);
    ASSERT_TRUE(peer_.accept());
    ASSERT_TRUE(peer_.openStream(Peer::mechanisms({"PLAIN"})));
    ASSERT_TRUE(next("auth"));
    peer_.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    bindAndGoOnline();
    EXPECT_EQ(stack_->innerStream()->myJID().resource(), resource);
    // Two loginComplate lines: the first login and the reconnected one.
    EXPECT_TRUE(delegate_->log.waitFor([](const auto& l) {
        return std::count(l.begin(), l.end(), std::string("loginComplate")) == 2;
    }));
}

TEST_F(XmppSessionLivenessTest, ConflictEndsAutomaticReconnection) {
    login();
    // A conflict before the close disarms the reconnector; the 45 s that follow cover both the 2 s
    // and 20 s intervals without any attempt.
    peer_.send("<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>");
    peer_.close();
    ASSERT_TRUE(delegate_->log.waitFor("onDisconnect"));
    settle();
    EXPECT_FALSE(stack_->reconnector()->isArmed());
    clock_->advance(45);
    EXPECT_FALSE(peer_.accept(1));

    // The next explicit login arms it again.
    login();
    EXPECT_TRUE(stack_->reconnector()->isArmed());
}

TEST_F(XmppSessionLivenessTest, PingAfterThreeMinutesOfSilence) {
    login();
    // Together these make the 180 s of silence that triggers the ping.
    clock_->advance(179);
    clock_->advance(1);
    base::XmlElementPtr ping;
    // Other iq stanzas the client writes are skipped until one carries a ping child.
    for (auto iq = next("iq"); iq; iq = next("iq")) {
        if (iq->child("ping", "urn:xmpp:ping")) {
            ping = iq;
            break;
        }
    }
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->attributeValue("type"), "get");
    settle();
    EXPECT_TRUE(stack_->autoPing()->isPingOutstanding());
    // No answer within 10 s: the mark clears, nothing else happens.
    clock_->advance(10);
    settle();
    EXPECT_FALSE(stack_->autoPing()->isPingOutstanding());
    EXPECT_TRUE(stack_->innerStream()->isAuthenticated());
}

// A connection that never comes up.
class SilentTransport : public XMPPTransport {
public:
    explicit SilentTransport(std::atomic<int>& opens) : opens_(opens) {}
    // Only counts open calls and never reports events, so each connection attempt stays pending
    // until its timeout.
    void open(const std::string&, uint16_t, base::QueuePtr, Events) override { ++opens_; }
    void read() override {}
    void write(std::string, uint64_t) override {}
    void startTLS(const XMPPTLSSettings&) override {}
    void close() override {}
    bool isSecure() const override { return false; }

private:
    // Refers to the test's counter, declared before the stack so it outlives every transport.
    std::atomic<int>& opens_;
};

TEST(XmppSessionConnectTimeoutTest, TimedOutConnectIsRetriedUntilLogout) {
    auto clock = std::make_shared<base::VirtualClock>();
    std::atomic<int> opens{0};
    // The factory builds a fresh transport for each attempt, all sharing one counter.
    auto stack = XmppStack::create(clock, [&opens] { return std::make_shared<SilentTransport>(opens); });
    auto delegate = std::make_shared<RecordingStackDelegate>();
    stack->setDelegate(delegate);
    stack->setHostName("127.0.0.1");
    stack->setPort(5222);
    stack->setDomain("localhost");
    stack->setUserId("alice");
    ASSERT_TRUE(stack->connectWithTimeout(30, nullptr));
    EXPECT_EQ(opens, 1);

    clock->advance(7.9);
    // Draining the stack's queue makes sure no retry was queued before 8 s.
    stack->getXmppQueue()->sync([] {});
    EXPECT_EQ(opens, 1);
    clock->advance(0.1);  // 8 s, whatever the caller asked for
    ASSERT_TRUE(delegate->log.waitFor([](const auto& l) {
        size_t n = 0;
        for (const auto& s : l) n += s == "beginToConnect";
        return n == 2;
    }));
    EXPECT_EQ(opens, 2);
    // Another 8 s brings a third attempt.
    clock->advance(8);
    ASSERT_TRUE(delegate->log.waitFor([&](const auto&) { return opens == 3; }));

    // After logout, 30 s more passes without any new open.
    stack->logout();
    stack->getXmppQueue()->sync([] {});
    clock->advance(30);
    stack->getXmppQueue()->sync([] {});
    EXPECT_EQ(opens, 3);
}

}  // namespace
