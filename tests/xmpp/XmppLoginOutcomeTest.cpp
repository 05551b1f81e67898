// How a login ends: with a session, or with exactly one failure report
// (event 201 at the facade) that says why; and what TLS changes about i
#include "ScriptedSessionFixture.h"

#include "stream/MemoryWire.h"

#include <functional>

namespace {

using Peer = ScriptedXmppPeer;

constexpr const char* kProceed = "<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>";

// The failure reports in a delegate's log.
std::vector<std::string> failures(const EventLog& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines()) {
        if (line.rfind("loginFaild[", 0) == 0) out.push_back(line);
    }
    return out;
}

class XmppLoginOutcomeTest : public ScriptedSessionFixture {
protected:
    // Up to the restarted stream on TLS, trusting the peer's certificate.
    void startTLS(const std::string& featuresAfterTLS) {
        stack_->innerStream()->setTrustedCAFile(peer_.certificateFile());
        connect();
        ASSERT_TRUE(peer_.openStream(Peer::startTLSFeature() + Peer::compressionFeature() +
                                     Peer::mechanisms({"PLAIN"})));
        ASSERT_TRUE(next("starttls"));
        peer_.send(kProceed);
        ASSERT_TRUE(peer_.startTLS()) << peer_.lastError();
        ASSERT_TRUE(peer_.expectStreamHeader()) << peer_.lastError();
        ASSERT_TRUE(peer_.sendStreamHeader());
        ASSERT_TRUE(peer_.sendFeatures(featuresAfterTLS));
    }
};

// Compression is never asked for on a TLS stream, so negotiation is never
// left half done; credentials may cross it without the unencrypted setting.
TEST_F(XmppLoginOutcomeTest, AfterTLSCompressionIsNotRequestedAndTheLoginGoesOn) {
    stack_->setAllowUnencryptedLogin(false);
    startTLS(Peer::compressionFeature() + Peer::mechanisms({"PLAIN"}));
    auto auth = next("auth");
    ASSERT_TRUE(auth) << peer_.lastError();
    EXPECT_EQ(auth->attributeValue("mechanism"), "PLAIN");
    peer_.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    bindAndGoOnline();
    EXPECT_TRUE(stack_->innerStream()->isSecure());
    EXPECT_EQ(stack_->compression()->compressionState(), XMPPCompression::None);
    EXPECT_EQ(peer_.receivedText().find("<compress"), std::string::npos);
    EXPECT_TRUE(failures(delegate_->log).empty());
    // Nothing waits for an answer that will not come.
    clock_->advance(30);
    settle();
    EXPECT_TRUE(stack_->innerStream()->isAuthenticated());
}

TEST_F(XmppLoginOutcomeTest, EveryLoginWithoutASessionIsReportedOnceWithItsReason) {
    struct Case {
        const char* name;
        // Plays the server from the accepted connection to the failure.
        std::function<void()> play;
        const char* reason;  // a piece of the reported message
    };
    const Case cases[] = {
        {"the TLS handshake fails",
         [this] {
             // The client does not trust the peer's certificate.
             ASSERT_TRUE(peer_.openStream(Peer::startTLSFeature() + Peer::mechanisms({"PLAIN"})));
             ASSERT_TRUE(next("starttls"));
             peer_.send(kProceed);
             EXPECT_FALSE(peer_.startTLS());
         },
         "TLS handshake failed"},
        {"no usable mechanism",
         [this] {
             ASSERT_TRUE(peer_.openStream(Peer::mechanisms({"SCRAM-SHA-1"})));
         },
         "No suitable authentication method found"},
        {"PLAIN without TLS and without the setting",
         [this] {
             stack_->setAllowUnencryptedLogin(false);
             ASSERT_TRUE(peer_.openStream(Peer::mechanisms({"PLAIN"})));
         },
         "Refusing to send credentials over an unencrypted stream."},
        {"the features never come",
         [this] {
             ASSERT_TRUE(peer_.expectStreamHeader());
             ASSERT_TRUE(peer_.sendStreamHeader());
             ASSERT_TRUE(EventLog::eventually(
                 [&] { return stack_->innerStream()->state() == XMPPStreamState::Negotiating; }));
             stack_->innerStream()->runOnStreamQueue([] {});
             clock_->advance(10);
         },
         "Stream negotiation timed out"},
        {"the compression request is never answered",
         [this] {
             ASSERT_TRUE(peer_.openStream(Peer::compressionFeature() + Peer::mechanisms({"PLAIN"})));
             ASSERT_TRUE(next("compress"));
             stack_->innerStream()->runOnStreamQueue([] {});
             clock_->advance(10);
         },
         "Stream negotiation timed out"},
        {"the server hangs up during negotiation",
         [this] {
             ASSERT_TRUE(peer_.expectStreamHeader());
             peer_.close();
         },
         "closed"},
        {"a SASL refusal",
         [this] {
             ASSERT_TRUE(peer_.openStream(Peer::mechanisms({"PLAIN"})));
             ASSERT_TRUE(next("auth"));
             peer_.send("<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><not-authorized/></failure>");
         },
         "帐号或密码错误！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stack_->innerStream()->disconnect();
        settle();
        auto delegate = std::make_shared<RecordingStackDelegate>();
        stack_->setDelegate(delegate);
        stack_->setAllowUnencryptedLogin(true);
        connect();
        c.play();
        ASSERT_TRUE(delegate->log.waitFor([](const std::vector<std::string>& lines) {
            for (const auto& l : lines) {
                if (l.rfind("loginFaild[", 0) == 0) return true;
            }
            return false;
        }));
        // Whatever follows (the disconnect, more time) says nothing more.
        stack_->innerStream()->disconnect();
        clock_->advance(30);
        settle();
        const auto reported = failures(delegate->log);
        ASSERT_EQ(reported.size(), 1u) << ::testing::PrintToString(delegate->log.lines());
        EXPECT_NE(reported[0].find(c.reason), std::string::npos) << reported[0];
        EXPECT_FALSE(delegate->log.contains("loginComplate"));
    }
}

TEST_F(XmppLoginOutcomeTest, ALoginWithoutHostOrPortFailsAtOnce) {
    stack_->setPort(0);
    EXPECT_FALSE(stack_->connectWithTimeout(10, nullptr));
    EXPECT_EQ(failures(delegate_->log), std::vector<std::string>{"loginFaild[][No server host or port to connect to.]"});
}

TEST_F(XmppLoginOutcomeTest, ALogoutDuringTheLoginIsNoFailure) {
    connect();
    ASSERT_TRUE(peer_.expectStreamHeader());
    stack_->logout();
    ASSERT_TRUE(delegate_->log.waitFor("onDisconnect"));
    settle();
    EXPECT_TRUE(failures(delegate_->log).empty());
}

// A connection that never comes: the login ends with the time-out, once,
// while the engine goes on trying by itself.
TEST(XmppLoginTimeoutTest, AConnectTimeOutEndsTheLoginOnceAndTheEngineKeepsTrying) {
    auto clock = std::make_shared<base::VirtualClock>();
    auto wire = MemoryWire::create();
    wire->setConnectImmediately(false);
    auto stack = XmppStack::create(clock, wire->factory());
    auto delegate = std::make_shared<RecordingStackDelegate>();
    stack->setDelegate(delegate);
    stack->setHostName("xmpp.example.com");
    stack->setPort(5222);
    stack->setDomain("example.com");
    stack->setUserId("alice");
    stack->setPassword("secret");

    ASSERT_TRUE(stack->connectWithTimeout(10, nullptr));
    ASSERT_TRUE(EventLog::eventually([&] { return wire->opens() == 1; }));
    // A second login while the first is under way joins i
    XMPPError error;
    EXPECT_FALSE(stack->connectWithTimeout(10, &error));
    EXPECT_EQ(error.code, 1);
    EXPECT_TRUE(failures(delegate->log).empty());

    for (int attempt = 2; attempt <= 4; ++attempt) {
        clock->advance(8);
        ASSERT_TRUE(EventLog::eventually([&] { return wire->opens() == attempt; })) << attempt;
    }
    stack->getXmppQueue()->sync([] {});
    EXPECT_EQ(failures(delegate->log), std::vector<std::string>{"loginFaild[][Connect timed out]"});
    stack->logout();
    stack->getXmppQueue()->sync([] {});
    EXPECT_EQ(failures(delegate->log).size(), 1u);
}

}  // namespace
