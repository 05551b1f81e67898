/*
 * Runs a real XmppStack against a scripted server peer and checks the stanzas it writes and the
 * callbacks it reports. The fixture supplies the stack, the peer, a virtual clock and a recording
 * delegate. Tests drive it with connect(), login() and openStream(), read what the client wrote
 * with next(name), and inject server replies with peer_.send. Observations come from
 * delegate_->log and the peer's received text. Tests that loop over cases call
 * innerStream()->disconnect() before each connect(), so every case negotiates on a fresh stream.
 */
#include "ScriptedSessionFixture.h"
#include "TestRsaKeyPair.h"

#include "xmpp/engine/RSACoder.h"
#include "xmpp/engine/XmppLdapAuthentication.h"

#include "support/TempHome.h"

#include "base/Base64.h"
#include "base/Digest.h"
#include "base/Logger.h"
#include "base/NotificationCenter.h"

#include <nlohmann/json.hpp>

namespace {

using Peer = ScriptedXmppPeer;

// Adds no state of its own; every member used below comes from ScriptedSessionFixture.
class XmppStackSessionTest : public ScriptedSessionFixture {};

TEST_F(XmppStackSessionTest, LoginGoesOnlineWithTheSessionsPresence) {
    // Records one line per connected-times notification: "number" when the notification's object
    // is numeric, "other" otherwise.
    EventLog times;
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        XmppStack::kConnectedTimesNotification, [&](const base::Notification& n) {
            times.add(n.object.is_number() ? "number" : "other");
        });
    clock_->set(clock_->now());
    login();
    // The observer is removed straight after login because its lambda captures the local log by
    // reference and the default center is shared across tests.
    base::NotificationCenter::defaultCenter().removeObserver(token);

    // Exactly one notification per login, and its payload is a number.
    EXPECT_EQ(times.lines(), std::vector<std::string>{"number"});
    EXPECT_TRUE(delegate_->log.contains("beginToConnect"));
    EXPECT_TRUE(delegate_->log.contains("connected"));
    const XMPPJID me = stack_->innerStream()->myJID();
    EXPECT_EQ(onlinePresence_->attributeValue("from"), me.full());
    EXPECT_EQ(onlinePresence_->attributeValue("to"), "alice@localhost");
    // The online presence must carry exactly two children: the caps element first, and a priority
    // whose text is 5.
    ASSERT_EQ(onlinePresence_->children().size(), 2u);
    EXPECT_EQ(onlinePresence_->children()[0]->name(), "c");
    EXPECT_EQ(onlinePresence_->children()[0]->xmlns(), "http://jabber.org/protocol/caps");
    EXPECT_EQ(onlinePresence_->childText("priority"), "5");

    // Connected and authenticated: a further connect call sends nothing.
    const size_t before = peer_.receivedText().size();
    // While connected and authenticated, the call still returns true and keeps the user part of
    // the JID.
    EXPECT_TRUE(stack_->connectWithTimeout(10, nullptr));
    EXPECT_EQ(stack_->innerStream()->myJID().user(), "alice");
    // Gives the stack time to write anything late, so the byte count below would catch it.
    settle();
    EXPECT_EQ(peer_.receivedText().size(), before);
}

TEST_F(XmppStackSessionTest, OfflineMessagesAreAskedForOnceTheLoginCompletes) {
    login();
    base::XmlElementPtr request;
    // Other client iq requests may arrive first, so up to five are read and the one with a
    // disco#info query is kept.
    for (int i = 0; i < 5 && !request; ++i) {
        auto iq = next("iq");
        ASSERT_TRUE(iq) << peer_.lastError();
        if (iq->child("query", "http://jabber.org/protocol/disco#info")) request = iq;
    }
    ASSERT_TRUE(request);
    EXPECT_TRUE(delegate_->log.contains("loginComplate"));  // reported before the request left
    EXPECT_EQ(request->attributeValue("type"), "get");
    EXPECT_EQ(request->attributeValue("to"), "localhost");
    const std::string id = request->attributeValue("id");
    // The request id is 32 characters long.
    EXPECT_EQ(id.size(), 32u);
    // The answer is consumed by the IQ manager.
    EXPECT_EQ(stack_->iqmanager()->pendingCount(), 1u);
    peer_.send("<iq type='result' id='" + id + "' from='localhost'/>");
    // Polls until the result carrying the request's id removes the pending entry, which shows the
    // answer was matched by id.
    EXPECT_TRUE(EventLog::eventually([&] { return stack_->iqmanager()->pendingCount() == 0; }));
}

TEST_F(XmppStackSessionTest, ShowPresencesAndLogout) {
    login();
    // Each show change writes a presence with show and status children, and the caps element comes
    // last.
    stack_->goAway();
    auto away = next("presence");
    ASSERT_TRUE(away);
    EXPECT_EQ(away->childText("show"), "away");
    EXPECT_EQ(away->childText("status"), "我目前不在");
    EXPECT_EQ(away->children().back()->name(), "c");
    stack_->goChat();
    auto chat = next("presence");
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->childText("show"), "chat");
    EXPECT_EQ(chat->childText("status"), "可以聊天");

    // Logout writes an unavailable presence, closes the stream, reports onDisconnect and leaves
    // the reconnector unarmed.
    stack_->logout();
    auto bye = next("presence");
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->attributeValue("type"), "unavailable");
    EXPECT_EQ(bye->childText("status"), "Logged out");
    EXPECT_TRUE(peer_.waitForStreamClose());
    EXPECT_TRUE(delegate_->log.waitFor("onDisconnect"));
    EXPECT_FALSE(stack_->reconnector()->isArmed());
    // Nothing reconnects after a logout.
    clock_->advance(60);
    // Only a one-unit wait is allowed: no connection attempt should reach the peer after the clock
    // moved 60 seconds.
    EXPECT_FALSE(peer_.accept(1));
}

TEST_F(XmppStackSessionTest, MechanismChoiceFollowsTheLoginType) {
    // A throwaway RSA key pair is written to a temporary home, and its public half becomes
    // RSACoder's default key file for the type-0 case.
    TempHome home;
    TestRsaKeyPair keys(1024);
    keys.writePublicPem(home.path() + "/pub_key.pem");
    RSACoder::setDefaultPublicKeyFile(home.path() + "/pub_key.pem");

    struct Case {
        int loginType;
        std::initializer_list<const char*> offered;
        const char* mechanism;  // nullptr: nothing is written
    };
    // Type 1 prefers DIGEST-MD5, falls back to PLAIN, and writes nothing when only SCRAM-SHA-1 is
    // offered. Type 0 always sends PLAIN carrying the RSA credential. Type 2 needs DIGEST-MD5 and
    // stays silent with PLAIN alone.
    const Case cases[] = {
        {1, {"PLAIN", "DIGEST-MD5"}, "DIGEST-MD5"},
        {1, {"PLAIN"}, "PLAIN"},
        {1, {"SCRAM-SHA-1"}, nullptr},
        {0, {"SCRAM-SHA-1"}, "PLAIN"},  // the RSA credential
        {2, {"PLAIN"}, nullptr},
        {2, {"PLAIN", "DIGEST-MD5"}, "DIGEST-MD5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.loginType) + " " + std::to_string(c.offered.size()));
        stack_->innerStream()->disconnect();
        stack_->setLoginType(c.loginType);
        connect();
        ASSERT_TRUE(peer_.openStream(Peer::mechanisms(c.offered)));
        // Cases that expect an auth element wait up to 10; cases that expect silence wait only 1,
        // which keeps the negative cases short.
        auto auth = peer_.nextElement(c.mechanism ? 10 : 1);
        if (!c.mechanism) {
            EXPECT_FALSE(auth);
            continue;
        }
        ASSERT_TRUE(auth);
        EXPECT_EQ(auth->name(), "auth");
        EXPECT_EQ(auth->attributeValue("mechanism"), c.mechanism);
        // For type 0 the PLAIN text decodes to a NUL, the user, a NUL, and then base64 RSA
        // ciphertext. Decrypting that gives JSON whose "p" field is the password.
        if (c.loginType == 0) {
            const std::string message = base::Base64::decode(auth->text()).value_or("");
            // The length 7 must be given because the literal starts with a NUL; building it from a
            // plain C string would give an empty prefix.
            const std::string prefix("\0alice\0", 7);
            ASSERT_EQ(message.substr(0, prefix.size()), prefix);
            auto plain = keys.decrypt(base::Base64::decode(message.substr(prefix.size())).value_or(""));
            ASSERT_TRUE(plain);
            EXPECT_EQ(nlohmann::json::parse(*plain).at("p"), "secret");
        }
    }
    // Clearing the default key file keeps this test's temporary key from leaking into later tests.
    RSACoder::setDefaultPublicKeyFile("");
}

TEST_F(XmppStackSessionTest, DigestMd5LoginAgainstTheServer) {
    connect();
    ASSERT_TRUE(peer_.openStream(Peer::mechanisms({"PLAIN", "DIGEST-MD5"})));
    // The fixture helpers answer the DIGEST-MD5 challenge, then bind and expect the online
    // presence.
    answerDigestMd5();
    bindAndGoOnline();
}

TEST_F(XmppStackSessionTest, FailureElementBecomesCodeAndMessage) {
    struct Case {
        const char* failure;
        const char* report;
    };
    // The code attribute fills the first bracket and is empty when absent. The message comes from
    // whichever of text or out_of_date appears last; with neither, a fixed fallback text is
    // reported.
    const Case cases[] = {
        {"<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl' code='1001'><text>locked</text><out_of_date/></failure>",
         "loginFaild[1001][out_of_date]"},
        {"<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl' code='7'><out_of_date/><text>locked</text></failure>",
         "loginFaild[7][locked]"},
        {"<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><not-authorized/></failure>",
         "loginFaild[][帐号或密码错误！]"},
    };
    for (const auto& c : cases) {
        stack_->innerStream()->disconnect();
        connect();
        ASSERT_TRUE(peer_.openStream(Peer::mechanisms({"PLAIN"})));
        ASSERT_TRUE(next("auth"));
        peer_.send(c.failure);
        EXPECT_TRUE(delegate_->log.waitFor(c.report)) << c.report;
    }
    // Still connected and not authenticated: another connect call logs in
    // again on the same connection.
    EXPECT_TRUE(stack_->innerStream()->isConnected());
    EXPECT_TRUE(stack_->connectWithTimeout(10, nullptr));
    // The repeated connect call writes a fresh auth element on the existing stream.
    EXPECT_TRUE(next("auth"));
}

TEST_F(XmppStackSessionTest, SecretsStayOutOfTheLog) {
    std::vector<std::string> lines;
    std::mutex mutex;
    // The Debug level makes the stack log as much as it can, so any leak of the secret would be
    // captured.
    base::Logger::shared().setLevel(base::LogLevel::Debug);
    base::Logger::shared().setSink([&](base::LogLevel, const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    });
    stack_->setPassword("pw-9f8e7d");
    login();
    stack_->logout();
    peer_.waitForStreamClose();
    settle();
    // The sink and level are restored before checking, because the sink captures locals by
    // reference and the logger is shared.
    base::Logger::shared().setSink(nullptr);
    base::Logger::shared().setLevel(base::LogLevel::Info);
    // The mutex guards against log lines written from the stack's own queue while the lines are
    // read.
    std::lock_guard<std::mutex> lock(mutex);
    // This is the PLAIN form of the credential: NUL, "alice", NUL, password, which is 1 + 5 + 1 +
    // 9 = 16 bytes. The length is explicit because of the embedded NULs.
    const std::string plain = base::Base64::encode(std::string("\0alice\0pw-9f8e7d", 16));
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("pw-9f8e7d"), std::string::npos) << line;
        EXPECT_EQ(line.find(plain), std::string::npos) << line;
    }
}

TEST_F(XmppStackSessionTest, RefusedBindingIsRetriedWithoutResource) {
    connect();
    ASSERT_TRUE(peer_.openStream(Peer::mechanisms({"PLAIN"})));
    ASSERT_TRUE(next("auth"));
    peer_.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    ASSERT_TRUE(peer_.openStream(Peer::bindFeature()));
    auto bind = next("iq");
    ASSERT_TRUE(bind);
    // The first bind carries the client's own resource text; the server then refuses it with a
    // conflict error.
    EXPECT_FALSE(bind->stringValue().empty());  // asks for its resource
    peer_.send("<iq type='error' id='" + bind->attributeValue("id") +
               "'><error type='cancel'><conflict xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
    auto again = next("iq");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->stringValue(), "");  // lets the server choose
    // The server assigns its own resource. The client then goes online and reports loginComplate.
    peer_.send("<iq type='result' id='" + again->attributeValue("id") +
               "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>alice@localhost/server-made</jid></bind></iq>");
    ASSERT_TRUE(next("presence"));
    EXPECT_TRUE(delegate_->log.waitFor("loginComplate"));
}

}  // namespace

TEST_F(XmppStackSessionTest, ServerRequestsAreAlwaysAnswered) {
    login();
    // The client's own requests (archive preferences and the like) may come
    // first; look for the answer by its id.
    auto answerTo = [&](const std::string& id) -> base::XmlElementPtr {
        // Reads up to ten iq elements and returns the first whose id matches, or null if the peer
        // stops delivering or none match.
        for (int i = 0; i < 10; ++i) {
            auto iq = next("iq");
            if (!iq) return nullptr;
            if (iq->attributeValue("id") == id) return iq;
        }
        return nullptr;
    };
    // A ping gets a result; any other request nothing handles gets
    // service-unavailable, so the server never waits on us.
    peer_.send("<iq type='get' id='p1' from='localhost'><ping xmlns='urn:xmpp:ping'/></iq>");
    auto pong = answerTo("p1");
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->attributeValue("type"), "result");

    peer_.send("<iq type='get' id='v1' from='localhost'><query xmlns='jabber:iq:version'/></iq>");
    auto refusal = answerTo("v1");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->attributeValue("type"), "error");
    auto error = refusal->child("error");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->child("service-unavailable"));
}
