// How a login ends: with a session, or with exactly one failure report
// (event 201 at the facade) that says why; and what TLS changes about i
#include "ScriptedSessionFixture.h"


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

}  // namespace
