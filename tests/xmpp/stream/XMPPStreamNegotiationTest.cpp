/*
 * Runs XMPPStream against a ScriptedXmppPeer on a real loopback socket, with a virtual clock and a
 * recording delegate. The Negotiation fixture points the stream at the peer, allows unencrypted
 * login and selects login type 1; open drives the connect, the header exchange and the first
 * features up to one more DidConnect, and login adds a PLAIN success and resource binding. The
 * tests trace mechanism choice by login type and offer, the DIGEST-MD5 and non-SASL exchanges,
 * retries after SASL and bind failures, the unencrypted-login policy, TLS refusal, iq replies,
 * stream errors, in-band registration and a refused connection. Looping tests reuse one stream, so
 * delegate event counts grow across passes.
 */
#include "RecordingStreamDelegate.h"
#include "WaitUntil.h"

#include "support/ScriptedXmppPeer.h"

#include "xmpp/stream/XMPPDeprecatedAuthentication.h"
#include "xmpp/stream/XMPPDigestMD5Authentication.h"
#include "xmpp/stream/XMPPPlainAuthentication.h"
#include "xmpp/stream/XMPPStream.h"

#include "base/Base64.h"
#include "base/VirtualClock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const char* kSASL = "urn:ietf:params:xml:ns:xmpp-sasl";

// The login type 0 mechanism of the layer above, as a stand-in.
class CustomMechanism : public XMPPSASLAuthentication {
public:
    explicit CustomMechanism(XMPPStream& s) : stream_(s) {}
    std::string mechanismName() const override { return "X-CUSTOM"; }
    // Sends an auth element naming X-CUSTOM with no payload and reports a start, so an auth with
    // that mechanism on the wire comes from this class.
    bool start(std::string*) override {
        auto auth = base::XmlElement::create("auth", kSASL);
        auth->setAttribute("mechanism", "X-CUSTOM");
        stream_.sendElement(auth);
        return true;
    }
    // Any reply other than success counts as a failed login.
    XMPPHandleAuthResponse handleAuth(const base::XmlElementPtr& e) override {
        return e->name() == "success" ? XMPPHandleAuthResponse::Success
                                      : XMPPHandleAuthResponse::Failed;
    }

private:
    XMPPStream& stream_;
};

class Negotiation : public ::testing::Test {
protected:
    void SetUp() override {
        // The stream is built on the shared virtual clock, so its timers move only when that clock
        // is advanced.
        stream = XMPPStream::create(clock);
        stream->addDelegate(rec.get(), rec->queue());
        stream->setMyJID(XMPPJID("alice", "localhost", "res"));
        stream->setHostName("127.0.0.1");
        stream->setHostPort(peer.port());
        // The peer speaks plain TCP, so unencrypted login is allowed by default; the policy tests
        // turn it off case by case.
        stream->setAllowUnencryptedLogin(true);
        stream->setLoginType(1);
    }

    void TearDown() override {
        stream->removeDelegate(rec.get());
        // The delegate is removed first so the final disconnect is not recorded after the test has
        // finished checking.
        stream->disconnect();
    }

    // Connects and answers the first features.
    bool open(const std::string& features) {
        // Waiting for one more DidConnect than before, rather than for the first, lets open be
        // called again on the same stream.
        const int before = rec->count("DidConnect");
        XMPPError error;
        if (!stream->connectWithTimeout(10, &error)) return false;
        if (!peer.accept()) return false;
        auto header = peer.expectStreamHeader();
        if (!header) return false;
        // The header must name the JID's domain even though the host connected to is 127.0.0.1.
        EXPECT_EQ(header->attributeValue("to"), "localhost");
        EXPECT_EQ(header->attributeValue("version"), "1.0");
        if (!peer.sendStreamHeader() || !peer.sendFeatures(features)) return false;
        return rec->waitFor("DidConnect", 10, before + 1);
    }

    bool login() {
        if (!open(ScriptedXmppPeer::mechanisms({"PLAIN"}))) return false;
        XMPPError error;
        if (!stream->authenticateWithPassword("secret", &error)) return false;
        if (!peer.expectElement("auth")) return false;
        peer.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
        if (!peer.completeBinding("alice@localhost/res")) return false;
        return rec->waitFor("DidAuthenticate");
    }

    void closeAndWait() {
        // Like open, waits for the disconnect count to grow by one, since earlier passes may
        // already have disconnected.
        const int before = rec->count("DidDisconnect");
        stream->disconnect();
        ASSERT_TRUE(rec->waitFor("DidDisconnect", 10, before + 1));
    }

    std::shared_ptr<base::VirtualClock> clock = std::make_shared<base::VirtualClock>();
    std::unique_ptr<RecordingStreamDelegate> rec = std::make_unique<RecordingStreamDelegate>();
    ScriptedXmppPeer peer;
    XMPPStreamPtr stream;
};

TEST_F(Negotiation, LogsInWithPlainAndBindsTheResource) {
    ASSERT_TRUE(open(ScriptedXmppPeer::mechanisms({"PLAIN"})));
    // The supported list holds exactly what the server offered.
    EXPECT_EQ(stream->supportedAuthenticationMechanisms(), std::vector<std::string>{"PLAIN"});
    XMPPError error;
    ASSERT_TRUE(stream->authenticateWithPassword("secret", &error)) << error.message;
    auto auth = peer.expectElement("auth");
    ASSERT_TRUE(auth) << peer.lastError();
    EXPECT_EQ(auth->xmlns(), kSASL);
    EXPECT_EQ(auth->attributeValue("mechanism"), "PLAIN");
    // PLAIN carries authzid, NUL, username, NUL, password; with an empty authzid that is 1 + 5 + 1
    // + 6 = 13 bytes, and the explicit length keeps the leading NUL from ending the string.
    EXPECT_EQ(base::Base64::decode(auth->text()), std::string("\0alice\0secret", 13));
    // The stream stays in Authenticating until success arrives and the resource is bound.
    EXPECT_EQ(stream->state(), XMPPStreamState::Authenticating);
    peer.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    auto bind = peer.completeBinding("alice@localhost/res");
    ASSERT_TRUE(bind) << peer.lastError();
    EXPECT_EQ(bind->attributeValue("type"), "set");
    // The resource asked for in the bind request comes from the JID set in SetUp.
    EXPECT_EQ(bind->child("bind", "urn:ietf:params:xml:ns:xmpp-bind")->childText("resource"), "res");
    ASSERT_TRUE(rec->waitFor("DidAuthenticate"));
    EXPECT_TRUE(stream->isAuthenticated());
    EXPECT_EQ(stream->myJID().full(), "alice@localhost/res");
}

TEST_F(Negotiation, ChoosesTheMechanismByLoginTypeAndOffer) {
    struct Case {
        int loginType;
        std::string features;
        bool factory;
        std::string expected;  // "auth:<mechanism>", "iq" or "error:<code>"
    };
    const std::string iqAuth = ScriptedXmppPeer::iqAuthFeature();
    // Type 1 prefers DIGEST-MD5 to PLAIN and falls back to iq-auth; type 2 refuses PLAIN alone;
    // type 0 uses the factory's mechanism and fails without a factory; an offer of only
    // SCRAM-SHA-1 fails with code 4.
    const Case cases[] = {
        {1, ScriptedXmppPeer::mechanisms({"PLAIN", "DIGEST-MD5"}), true, "auth:DIGEST-MD5"},
        {1, ScriptedXmppPeer::mechanisms({"PLAIN"}), true, "auth:PLAIN"},
        {1, ScriptedXmppPeer::mechanisms({"SCRAM-SHA-1"}) + iqAuth, true, "iq"},
        {1, ScriptedXmppPeer::mechanisms({"SCRAM-SHA-1"}), true, "error:4"},
        {2, ScriptedXmppPeer::mechanisms({"PLAIN"}), true, "error:4"},
        {2, ScriptedXmppPeer::mechanisms({"PLAIN", "DIGEST-MD5"}), true, "auth:DIGEST-MD5"},
        {0, ScriptedXmppPeer::mechanisms({"PLAIN", "DIGEST-MD5"}), true, "auth:X-CUSTOM"},
        {0, ScriptedXmppPeer::mechanisms({"PLAIN"}), false, "error:4"},
    };
    // Refusals accumulate on the reused stream, so each refusing case waits for the next count.
    int refusals = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected + " for login type " + std::to_string(c.loginType) + " and " +
                     c.features);
        stream->setLoginType(c.loginType);
        if (c.factory) {
            // The factory ignores the mechanism name it is given and always builds a
            // CustomMechanism.
            stream->setCustomMechanismFactory([](XMPPStream& s, const std::string&) {
                return std::make_unique<CustomMechanism>(s);
            });
        } else {
            stream->setCustomMechanismFactory(nullptr);
        }
        // This follows the login type alone: it is true for type 0 even in the case without a
        // factory.
        EXPECT_EQ(stream->supportsVelkoLdapAuthentication(), c.loginType == 0);
        ASSERT_TRUE(open(c.features));
        XMPPError error;
        const bool started = stream->authenticateWithPassword("secret", &error);
        // rfind at position 0 is a prefix test for the error cases.
        if (c.expected.rfind("error:", 0) == 0) {
            EXPECT_FALSE(started);
            EXPECT_EQ("error:" + std::to_string(error.code), c.expected);
            EXPECT_EQ(error.message, "No suitable authentication method found");
            // The delegates learn it too: nothing will come of this login.
            ASSERT_TRUE(rec->waitFor("DidNotAuthenticate", 10, ++refusals));
            // The failure element the delegates receive carries an invalid-mechanism condition and
            // the same text as the returned error.
            auto failure = rec->last("DidNotAuthenticate").element;
            EXPECT_TRUE(failure->child("invalid-mechanism"));
            EXPECT_EQ(failure->childText("text"), "No suitable authentication method found");
        } else {
            ASSERT_TRUE(started) << error.message;
            // The first element after the start shows which login path was chosen.
            auto first = peer.nextElement();
            ASSERT_TRUE(first) << peer.lastError();
            if (c.expected == "iq") {
                EXPECT_EQ(first->name(), "iq");
                EXPECT_TRUE(first->child("query", "jabber:iq:auth"));
            } else {
                EXPECT_EQ("auth:" + first->attributeValue("mechanism"), c.expected);
            }
        }
        // Each case ends with a disconnect so the next case begins from a fresh connect.
        closeAndWait();
    }
}

TEST_F(Negotiation, AuthenticateNeedsAConnectedStream) {
    XMPPError error;
    EXPECT_FALSE(stream->authenticateWithPassword("secret", &error));
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.message, "Please wait until the stream is connected.");
}

TEST_F(Negotiation, DigestMD5AnswersTheChallengeAndChecksTheServer) {
    ASSERT_TRUE(open(ScriptedXmppPeer::mechanisms({"DIGEST-MD5"})));
    XMPPError error;
    ASSERT_TRUE(stream->authenticateWithPassword("secret", &error));
    auto auth = peer.expectElement("auth");
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->attributeValue("mechanism"), "DIGEST-MD5");
    // DIGEST-MD5 starts with an empty auth and waits for the server's challenge.
    EXPECT_TRUE(auth->text().empty());

    const std::string nonce = "OA6MG9tEQGm2hh";
    // The challenge names realm, nonce, qop, charset and algorithm; the response must echo realm
    // and nonce.
    peer.send("<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" +
              base::Base64::encode("realm=\"localhost\",nonce=\"" + nonce +
                                   "\",qop=\"auth\",charset=utf-8,algorithm=md5-sess") +
              "</challenge>");
    auto response = peer.expectElement("response");
    ASSERT_TRUE(response) << peer.lastError();
    const auto text = base::Base64::decode(response->text());
    ASSERT_TRUE(text);
    // The cnonce is chosen by the client, so it is read back from the response to recompute the
    // expected digest.
    const auto d = XMPPDigestMD5Authentication::parseDirectives(*text);
    const std::string cnonce = d.at("cnonce");
    // The response must begin with username, realm and nonce in that order, followed by the
    // cnonce.
    EXPECT_EQ(text->rfind("username=\"alice\",realm=\"localhost\",nonce=\"" + nonce + "\",cnonce=\"", 0), 0u)
        << *text;
    // nc is 00000001 for this first response, and the digest-uri is built from the JID's domain.
    EXPECT_NE(text->find(",nc=00000001,qop=auth,digest-uri=\"xmpp/localhost\",response="),
              std::string::npos);
    // ",charset=utf-8" is 14 characters, so the response must end with exactly that directive.
    EXPECT_EQ(text->substr(text->size() - 14), ",charset=utf-8");
    EXPECT_EQ(d.at("response"), XMPPDigestMD5Authentication::digest("alice", "localhost", "secret",
                                                                     nonce, cnonce, "xmpp/localhost"));

    // With the extra empty last argument, digest gives the rspauth value the stream accepts as
    // proof that the server knows the password.
    const std::string rspauth = XMPPDigestMD5Authentication::digest(
        "alice", "localhost", "secret", nonce, cnonce, "xmpp/localhost", "");
    peer.send("<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" +
              base::Base64::encode("rspauth=" + rspauth) + "</challenge>");
    // A matching rspauth is acknowledged with an empty response before the server sends success.
    auto empty = peer.expectElement("response");
    ASSERT_TRUE(empty) << peer.lastError();
    EXPECT_TRUE(empty->text().empty());
    peer.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    ASSERT_TRUE(peer.completeBinding("alice@localhost/res"));
    ASSERT_TRUE(rec->waitFor("DidAuthenticate"));
}

TEST_F(Negotiation, DigestMD5RefusesAServerThatDoesNotKnowThePassword) {
    ASSERT_TRUE(open(ScriptedXmppPeer::mechanisms({"DIGEST-MD5"})));
    XMPPError error;
    ASSERT_TRUE(stream->authenticateWithPassword("secret", &error));
    ASSERT_TRUE(peer.expectElement("auth"));
    peer.send("<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" +
              base::Base64::encode("nonce=\"abc\",qop=\"auth\"") + "</challenge>");
    ASSERT_TRUE(peer.expectElement("response"));
    // This rspauth does not match the value computed from the password, so the stream gives up the
    // login.
    peer.send("<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" +
              base::Base64::encode("rspauth=00000000000000000000000000000000") + "</challenge>");
    ASSERT_TRUE(rec->waitFor("DidNotAuthenticate"));
    // A failed server check drops the stream back to Connected rather than disconnecting it.
    EXPECT_EQ(stream->state(), XMPPStreamState::Connected);
}

TEST_F(Negotiation, ASaslFailureKeepsTheConnectionForAnotherTry) {
    ASSERT_TRUE(open(ScriptedXmppPeer::mechanisms({"PLAIN"})));
    XMPPError error;
    ASSERT_TRUE(stream->authenticateWithPassword("wrong", &error));
    ASSERT_TRUE(peer.expectElement("auth"));
    peer.send("<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl' code='401'><not-authorized/>"
              "<text>bad password</text></failure>");
    ASSERT_TRUE(rec->waitFor("DidNotAuthenticate"));
    auto failure = rec->last("DidNotAuthenticate").element;
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->attributeValue("code"), "401");
    EXPECT_EQ(failure->childText("text"), "bad password");
    // A SASL failure leaves the connection up, so the next authenticateWithPassword can use it
    // without reconnecting.
    EXPECT_TRUE(stream->isConnected());
    EXPECT_FALSE(stream->isAuthenticated());

    ASSERT_TRUE(stream->authenticateWithPassword("secret", &error)) << error.message;
    ASSERT_TRUE(peer.expectElement("auth"));
    peer.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    ASSERT_TRUE(peer.completeBinding("alice@localhost/res"));
    ASSERT_TRUE(rec->waitFor("DidAuthenticate"));
}

TEST_F(Negotiation, NonSaslLoginUsesTheDigestWhenOfferedElseThePassword) {
    for (bool digestOffered : {true, false}) {
        SCOPED_TRACE(digestOffered ? "digest" : "password");
        // Only the iq-auth feature is offered, so the non-SASL login is used.
        ASSERT_TRUE(open(ScriptedXmppPeer::iqAuthFeature()));
        XMPPError error;
        ASSERT_TRUE(stream->authenticateWithPassword("secret", &error)) << error.message;
        auto get = peer.expectElement("iq");
        ASSERT_TRUE(get);
        EXPECT_EQ(get->attributeValue("type"), "get");
        EXPECT_EQ(get->child("query", "jabber:iq:auth")->childText("username"), "alice");
        // The server's field list decides the credential: a digest element selects the hashed
        // form, otherwise the password is sent as is.
        peer.send("<iq type='result' id='" + get->attributeValue("id") +
                  "'><query xmlns='jabber:iq:auth'><username/>" +
                  (digestOffered ? "<digest/>" : "<password/>") + "<resource/></query></iq>");
        auto set = peer.expectElement("iq");
        ASSERT_TRUE(set) << peer.lastError();
        auto query = set->child("query", "jabber:iq:auth");
        ASSERT_TRUE(query);
        EXPECT_EQ(query->childText("resource"), "res");
        if (digestOffered) {
            // The digest combines the stream id the peer announced with the password, and no plain
            // password goes with it.
            EXPECT_EQ(query->childText("digest"),
                      XMPPDeprecatedAuthentication::digest("scripted-stream", "secret"));
            EXPECT_FALSE(query->child("password"));
        } else {
            EXPECT_EQ(query->childText("password"), "secret");
        }
        peer.send("<iq type='result' id='" + set->attributeValue("id") + "'/>");
        // DidAuthenticate accumulates over the loop: one after the digest pass, two after the
        // password pass.
        ASSERT_TRUE(rec->waitFor("DidAuthenticate", 10, digestOffered ? 1 : 2));
        // No stream restart: the next thing written is a stanza.
        stream->sendElement(base::XmlElement::create("presence"));
        auto next = peer.nextUnit();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->kind, ScriptedXmppPeer::Unit::Element);
        EXPECT_EQ(next->element->name(), "presence");
        closeAndWait();
    }
    EXPECT_EQ(XMPPDeprecatedAuthentication::digest("3EE948B0", "Calli0pe"),
              "48fc78be9ec8f86d8ce1c39c320c97c21d62334d");  // XEP-0078 example
}

TEST_F(Negotiation, ARefusedResourceIsBoundAgainWithoutOne) {
    ASSERT_TRUE(open(ScriptedXmppPeer::mechanisms({"PLAIN"})));
    XMPPError error;
    ASSERT_TRUE(stream->authenticateWithPassword("secret", &error));
    ASSERT_TRUE(peer.expectElement("auth"));
    peer.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    // After SASL success the stream restarts, and the new stream offers binding and a session.
    ASSERT_TRUE(peer.openStream(ScriptedXmppPeer::bindFeature() +
                                "<session xmlns='urn:ietf:params:xml:ns:xmpp-session'/>"));
    auto first = peer.expectElement("iq");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->child("bind", "urn:ietf:params:xml:ns:xmpp-bind")->childText("resource"), "res");
    // The server refuses the resource taken from the JID with a conflict.
    peer.send("<iq type='error' id='" + first->attributeValue("id") +
              "'><error type='cancel'><conflict xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
    auto second = peer.expectElement("iq");
    ASSERT_TRUE(second) << peer.lastError();
    // The retry leaves out the resource element so that the server chooses one.
    EXPECT_FALSE(second->child("bind", "urn:ietf:params:xml:ns:xmpp-bind")->child("resource"));
    peer.send("<iq type='result' id='" + second->attributeValue("id") +
              "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>alice@localhost/server-made</jid>"
              "</bind></iq>");
    // A session the server asks for (no <optional/>) is established too.
    auto session = peer.expectElement("iq");
    ASSERT_TRUE(session) << peer.lastError();
    EXPECT_TRUE(session->child("session", "urn:ietf:params:xml:ns:xmpp-session"));
    peer.send("<iq type='result' id='" + session->attributeValue("id") + "'/>");
    ASSERT_TRUE(rec->waitFor("DidAuthenticate"));
    // The JID's resource is taken from the server's bind result, not from the one first asked for.
    EXPECT_EQ(stream->myJID().resource(), "server-made");
}

TEST_F(Negotiation, BindingRefusedTwiceFailsTheLogin) {
    ASSERT_TRUE(open(ScriptedXmppPeer::mechanisms({"PLAIN"})));
    XMPPError error;
    ASSERT_TRUE(stream->authenticateWithPassword("secret", &error));
    ASSERT_TRUE(peer.expectElement("auth"));
    peer.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    ASSERT_TRUE(peer.openStream(ScriptedXmppPeer::bindFeature()));
    // Both bind requests are refused: first the one naming the resource, then the retry without
    // one.
    for (int i = 0; i < 2; ++i) {
        auto iq = peer.expectElement("iq");
        ASSERT_TRUE(iq);
        peer.send("<iq type='error' id='" + iq->attributeValue("id") +
                  "'><error type='cancel'><not-allowed xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
                  "</error></iq>");
    }
    // After the second refusal the login fails and the stream is closed rather than trying a third
    // time.
    ASSERT_TRUE(rec->waitFor("DidNotAuthenticate"));
    ASSERT_TRUE(rec->waitFor("DidDisconnect"));
    EXPECT_EQ(rec->count("DidAuthenticate"), 0);
}

TEST_F(Negotiation, WithoutTLSOnlyDigestMD5LogsInUnlessUnencryptedLoginIsAllowed) {
    struct Case {
        bool allowed;
        int loginType;
        std::string features;
        std::string expected;  // "auth:<mechanism>", "iq" or "refused"
    };
    const std::string iqAuth = ScriptedXmppPeer::iqAuthFeature();
    const Case cases[] = {
        // The password never crosses the wire: runs whatever the setting.
        {false, 1, ScriptedXmppPeer::mechanisms({"PLAIN", "DIGEST-MD5"}), "auth:DIGEST-MD5"},
        {false, 1, ScriptedXmppPeer::mechanisms({"DIGEST-MD5"}), "auth:DIGEST-MD5"},
        // PLAIN, the RSA credential and the non-SASL login need the setting.
        {false, 1, ScriptedXmppPeer::mechanisms({"PLAIN"}), "refused"},
        {false, 0, ScriptedXmppPeer::mechanisms({"PLAIN", "DIGEST-MD5"}), "refused"},
        {false, 1, ScriptedXmppPeer::mechanisms({"SCRAM-SHA-1"}) + iqAuth, "refused"},
        {true, 1, ScriptedXmppPeer::mechanisms({"PLAIN"}), "auth:PLAIN"},
        {true, 0, ScriptedXmppPeer::mechanisms({"PLAIN", "DIGEST-MD5"}), "auth:X-CUSTOM"},
        {true, 1, ScriptedXmppPeer::mechanisms({"SCRAM-SHA-1"}) + iqAuth, "iq"},
    };
    // The factory is set once, so the login type 0 cases have a mechanism to start.
    stream->setCustomMechanismFactory(
        [](XMPPStream& s, const std::string&) { return std::make_unique<CustomMechanism>(s); });
    int refusals = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected + (c.allowed ? " (allowed) " : " ") + "for login type " +
                     std::to_string(c.loginType) + " and " + c.features);
        // The policy changes between cases on the same stream and must read back as set.
        stream->setAllowUnencryptedLogin(c.allowed);
        EXPECT_EQ(stream->allowUnencryptedLogin(), c.allowed);
        stream->setLoginType(c.loginType);
        ASSERT_TRUE(open(c.features));
        XMPPError error;
        const bool started = stream->authenticateWithPassword("secret", &error);
        if (c.expected == "refused") {
            EXPECT_FALSE(started);
            // Code 5 marks the encryption refusal, distinct from code 4 for no usable mechanism.
            EXPECT_EQ(error.code, 5);
            ASSERT_TRUE(rec->waitFor("DidNotAuthenticate", 10, ++refusals));
            auto failure = rec->last("DidNotAuthenticate").element;
            EXPECT_TRUE(failure->child("encryption-required"));
            EXPECT_EQ(failure->childText("text"), "Refusing to send credentials over an unencrypted stream.");
            const int disconnects = rec->count("DidDisconnect");
            // The peer must see a stream close with no auth element or iq-auth query before it.
            stream->disconnectAfterSending();
            EXPECT_TRUE(peer.waitForStreamClose());
            EXPECT_EQ(peer.receivedText().find("<auth"), std::string::npos);
            EXPECT_EQ(peer.receivedText().find("jabber:iq:auth"), std::string::npos);
            ASSERT_TRUE(rec->waitFor("DidDisconnect", 10, disconnects + 1));
            // The stream is already disconnected, so closeAndWait is skipped for this case.
            continue;
        } else {
            ASSERT_TRUE(started) << error.message;
            auto first = peer.nextElement();
            ASSERT_TRUE(first) << peer.lastError();
            EXPECT_EQ(first->name() == "iq" ? "iq" : "auth:" + first->attributeValue("mechanism"), c.expected);
        }
        closeAndWait();
    }
}

TEST_F(Negotiation, InBandRegistrationWithoutTLSNeedsTheSetting) {
    stream->setAllowUnencryptedLogin(false);
    ASSERT_TRUE(open("<register xmlns='http://jabber.org/features/iq-register'/>" +
                     ScriptedXmppPeer::mechanisms({"DIGEST-MD5"})));
    XMPPError error;
    // Registration is refused with code 5 even with DIGEST-MD5 offered, since the password would
    // be sent as it is.
    EXPECT_FALSE(stream->registerWithPassword("secret", &error));
    EXPECT_EQ(error.code, 5);
    ASSERT_TRUE(rec->waitFor("DidNotRegister"));
    EXPECT_TRUE(rec->last("DidNotRegister").element->child("encryption-required"));
    stream->disconnectAfterSending();
    auto next = peer.nextUnit();
    ASSERT_TRUE(next);
    // The next thing the peer reads after the features is the stream close, so nothing went out in
    // between.
    EXPECT_EQ(next->kind, ScriptedXmppPeer::Unit::Close) << next->raw;
    EXPECT_EQ(peer.receivedText().find("secret"), std::string::npos);
}

TEST_F(Negotiation, StartsTLSWheneverOfferedAndStopsWhenRefused) {
    ASSERT_TRUE(stream->connectWithTimeout(10, nullptr));
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.expectStreamHeader());
    peer.sendStreamHeader();
    // Offered, not required.
    peer.sendFeatures("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>" +
                      ScriptedXmppPeer::mechanisms({"PLAIN"}));
    // starttls is sent even though the offer does not mark it as required.
    auto starttls = peer.expectElement("starttls");
    ASSERT_TRUE(starttls) << peer.lastError();
    EXPECT_EQ(starttls->xmlns(), "urn:ietf:params:xml:ns:xmpp-tls");
    // A TLS failure followed by the server's close ends the connection before DidConnect, and no
    // credentials were sent.
    peer.send("<failure xmlns='urn:ietf:params:xml:ns:xmpp-tls'/></stream:stream>");
    ASSERT_TRUE(rec->waitFor("DidDisconnect"));
    EXPECT_FALSE(rec->last("DidDisconnect").text.empty());
    EXPECT_EQ(rec->count("DidConnect"), 0);
    EXPECT_EQ(peer.receivedText().find("<auth"), std::string::npos);
}

TEST_F(Negotiation, AnswersPingsAndUnhandledRequests) {
    ASSERT_TRUE(login());
    // The handler claims only the iq whose id is handled.
    rec->setIQHandler([](const base::XmlElementPtr& iq) { return iq->attributeValue("id") == "handled"; });
    // Four IQs: an unclaimed get, a claimed set, a result and a ping.
    peer.send("<iq type='get' id='unhandled' from='localhost'><query xmlns='jabber:iq:version'/></iq>"
              "<iq type='set' id='handled' from='localhost'><query xmlns='urn:x:y'/></iq>"
              "<iq type='result' id='answer' from='localhost'/>"
              "<iq type='get' id='ping1' from='localhost'><ping xmlns='urn:xmpp:ping'/></iq>");
    ASSERT_TRUE(rec->waitFor("DidReceiveIQ", 10, 4));
    // Every report has been answered and acted on.
    rec->queue()->sync([] {});
    stream->runOnStreamQueue([] {});
    // With the delegate queue and then the stream queue drained, the verdicts on the four earlier
    // IQs have reached the stream, so the reply to ping2 comes after every other reply and ends
    // the loop below.
    peer.send("<iq type='get' id='ping2' from='localhost'><ping xmlns='urn:xmpp:ping'/></iq>");

    std::map<std::string, base::XmlElementPtr> replies;
    while (!replies.count("ping2")) {
        auto e = peer.expectElement("iq");
        ASSERT_TRUE(e) << peer.lastError();
        replies[e->attributeValue("id")] = e;
    }
    // The result iq and the claimed set get no reply.
    EXPECT_EQ(replies.size(), 3u) << "only the unhandled request and the pings are answered";
    ASSERT_TRUE(replies.count("unhandled"));
    EXPECT_EQ(replies["unhandled"]->attributeValue("type"), "error");
    // The error reply is addressed back to the sender of the request.
    EXPECT_EQ(replies["unhandled"]->attributeValue("to"), "localhost");
    EXPECT_TRUE(replies["unhandled"]->child("error")->child("service-unavailable"));
    ASSERT_TRUE(replies.count("ping1"));
    EXPECT_EQ(replies["ping1"]->attributeValue("type"), "result");
    EXPECT_EQ(replies["ping2"]->attributeValue("type"), "result");
}

TEST_F(Negotiation, AConflictStreamErrorIsReportedAndEndsTheStream) {
    ASSERT_TRUE(login());
    peer.send("<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/>"
              "<text xmlns='urn:ietf:params:xml:ns:xmpp-streams'>Replaced by new connection</text>"
              "</stream:error></stream:stream>");
    ASSERT_TRUE(rec->waitFor("DidDisconnect"));
    // The stream:error element is reported to the delegates, and the disconnect text names its
    // condition.
    auto error = rec->last("DidReceiveError").element;
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->child("conflict", "urn:ietf:params:xml:ns:xmpp-streams"));
    EXPECT_EQ(rec->last("DidDisconnect").text, "Stream error: conflict");
    // The stream also closes its own socket after the error.
    EXPECT_TRUE(peer.waitForDisconnect());
}

TEST_F(Negotiation, RegistersInBand) {
    const std::string features = "<register xmlns='http://jabber.org/features/iq-register'/>" +
                                 ScriptedXmppPeer::mechanisms({"PLAIN"});
    // The rejected case runs on the same stream after a disconnect, so the waits see the count
    // reached by then.
    for (bool accepted : {true, false}) {
        ASSERT_TRUE(open(features));
        XMPPError error;
        ASSERT_TRUE(stream->registerWithPassword("pw", &error)) << error.message;
        auto iq = peer.expectElement("iq");
        ASSERT_TRUE(iq);
        auto query = iq->child("query", "jabber:iq:register");
        ASSERT_TRUE(query);
        // The username comes from the JID, the password from the call.
        EXPECT_EQ(query->childText("username"), "alice");
        EXPECT_EQ(query->childText("password"), "pw");
        if (accepted) {
            peer.send("<iq type='result' id='" + iq->attributeValue("id") + "'/>");
            ASSERT_TRUE(rec->waitFor("DidRegister"));
        } else {
            peer.send("<iq type='error' id='" + iq->attributeValue("id") +
                      "'><error type='cancel'><conflict xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
                      "</error></iq>");
            ASSERT_TRUE(rec->waitFor("DidNotRegister"));
        }
        closeAndWait();
    }
}

TEST_F(Negotiation, ARefusedConnectionIsReportedAsADisconnect) {
    // A port nobody listens on.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 lets the system pick a free loopback port; closing the socket right after
    // leaves that port with no listener, so the connect is refused.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // getsockname returns the port in network order, hence ntohs.
    stream->setHostPort(ntohs(addr.sin_port));
    ASSERT_TRUE(stream->connectWithTimeout(10, nullptr));
    ASSERT_TRUE(rec->waitFor("DidDisconnect"));
    EXPECT_FALSE(rec->last("DidDisconnect").text.empty());
    // A refused connect ends in DidDisconnect with a reason, not in ConnectDidTimeout.
    EXPECT_EQ(rec->count("ConnectDidTimeout"), 0);
}

}  // namespace
