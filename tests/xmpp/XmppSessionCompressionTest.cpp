#include "ScriptedSessionFixture.h"

namespace {

using Peer = ScriptedXmppPeer;

constexpr const char* kCompressed = "<compressed xmlns='http://jabber.org/protocol/compress'/>";

class XmppSessionCompressionTest : public ScriptedSessionFixture {
protected:
    // Up to the server's acceptance and the restarted, compressed stream,
    // then PLAIN (or DIGEST-MD5), binding and going online.
    void compressedLogin(bool digest = false) {
        const std::string mechanisms =
            digest ? Peer::mechanisms({"PLAIN", "DIGEST-MD5"}) : Peer::mechanisms({"PLAIN"});
        connect();
        ASSERT_TRUE(peer_.openStream(Peer::compressionFeature({"lzw", "zlib"}) + mechanisms));
        auto request = next("compress");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->childText("method"), "zlib");
        peer_.send(kCompressed);
        peer_.startCompression();
        ASSERT_TRUE(peer_.expectStreamHeader());
        ASSERT_TRUE(peer_.sendStreamHeader());
        // Offered again on the compressed stream: not asked for twice.
        ASSERT_TRUE(peer_.sendFeatures(Peer::compressionFeature() + mechanisms));
        if (digest) {
            answerDigestMd5();
        } else {
            ASSERT_TRUE(next("auth"));
            peer_.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
        }
        bindAndGoOnline();
    }

    // The answer the client wrote to the request with this id.
    base::XmlElementPtr answerTo(const std::string& id) {
        for (int i = 0; i < 10; ++i) {
            auto iq = next("iq");
            if (!iq) return nullptr;
            if (iq->attributeValue("id") == id) return iq;
        }
        return nullptr;
    }
};

// What the service runs: no TLS, compression offered, DIGEST-MD5, and the
// server's "allow unencrypted login" setting left off.
TEST_F(XmppSessionCompressionTest, TheServiceLogsInWithDigestOverCompressionWithoutTLS) {
    stack_->setAllowUnencryptedLogin(false);
    compressedLogin(true);
    EXPECT_FALSE(stack_->innerStream()->isSecure());
    EXPECT_EQ(stack_->compression()->compressionState(), XMPPCompression::Active);
    // Client to server: everything after the restart arrived deflated.
    EXPECT_LT(peer_.bytesRead(), peer_.receivedText().size());
    // Server to client: a deflated request is read and answered.
    peer_.send("<iq type='get' id='p1' from='localhost'><ping xmlns='urn:xmpp:ping'/></iq>");
    auto pong = answerTo("p1");
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->attributeValue("type"), "result");
    EXPECT_EQ(peer_.receivedText().find("secret"), std::string::npos);
}

TEST_F(XmppSessionCompressionTest, AcceptedCompressionCarriesTheWholeSession) {
    compressedLogin();
    EXPECT_EQ(stack_->compression()->compressionState(), XMPPCompression::Active);
    EXPECT_LT(peer_.bytesRead(), peer_.receivedText().size());
    stack_->goAway();
    auto away = next("presence");
    ASSERT_TRUE(away);
    EXPECT_EQ(away->childText("show"), "away");
}

TEST_F(XmppSessionCompressionTest, RefusedCompressionLetsTheLoginGoOn) {
    for (const char* reason : {"setup-failed", "unsupported-method"}) {
        stack_->innerStream()->disconnect();
        connect();
        ASSERT_TRUE(peer_.openStream(Peer::compressionFeature() + Peer::mechanisms({"PLAIN"})));
        ASSERT_TRUE(next("compress"));
        peer_.send(std::string("<failure xmlns='http://jabber.org/protocol/compress'><") + reason + "/></failure>");
        auto auth = next("auth");
        ASSERT_TRUE(auth) << reason;
        EXPECT_EQ(stack_->compression()->compressionState(),
                  std::string(reason) == "setup-failed" ? XMPPCompression::SetupFailed : XMPPCompression::Unsupported);
        EXPECT_FALSE(peer_.compressionActive());
    }
}

TEST_F(XmppSessionCompressionTest, BadDeflateDataEndsTheConnectionAndReconnectionRunsPlain) {
    compressedLogin();
    const std::string resource = stack_->innerStream()->myJID().resource();
    peer_.sendRaw("\x13\x37 this is not part of any zlib stream \xff\xfe");
    auto error = next("error");
    ASSERT_TRUE(error);
    ASSERT_TRUE(error->child("undefined-condition", "urn:ietf:params:xml:ns:xmpp-streams"));
    auto failure = error->child("failure", "http://jabber.org/protocol/compress");
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->child("processing-failed"));
    EXPECT_TRUE(peer_.waitForStreamClose());
    ASSERT_TRUE(delegate_->log.waitFor("disconnectedEvent"));
    settle();

    // A lost connection: the reconnect module comes back after 2 s, with
    // the same resource and without compression.
    clock_->advance(2);
    ASSERT_TRUE(peer_.accept());
    ASSERT_TRUE(peer_.openStream(Peer::compressionFeature() + Peer::mechanisms({"PLAIN"})));
    auto auth = peer_.nextElement();
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->name(), "auth");
    peer_.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    auto bind = peer_.completeBinding("alice@localhost/" + resource);
    ASSERT_TRUE(bind);
    EXPECT_NE(bind->toString().find(resource), std::string::npos);
    EXPECT_FALSE(peer_.compressionActive());
}

}  // namespace
