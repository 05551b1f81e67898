/*
 * Runs XMPPStream against a real prosody server, and skips every test when prosody is not
 * installed. The Prosody fixture shares one server across its tests. SetUpTestSuite adds two users
 * and starts the server once, and keeps any failure so each test's SetUp fails with the server
 * log. SetUp also restarts the server if an earlier test left it stopped. StreamClient connects a
 * stream to a RecordingStreamDelegate and points it at the server's loopback port and CA file. Its
 * connect and login wait for an event counted from before the call, so a second call on one client
 * waits for a new event, not an old one.
 */
#include "RecordingStreamDelegate.h"
#include "WaitUntil.h"

#include "support/ProsodyServer.h"

#include "xmpp/stream/XMPPReconnect.h"
#include "xmpp/stream/XMPPStream.h"

#include "base/SerialQueue.h"
#include "base/VirtualClock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One client of the real server.
struct StreamClient {
    StreamClient(const ProsodyServer& server, const std::string& user, std::shared_ptr<base::Clock> clock) {
        stream = XMPPStream::create(clock);
        stream->addDelegate(rec.get(), rec->queue());
        stream->setMyJID(XMPPJID(user, server.domain(), "test"));
        stream->setHostName("127.0.0.1");
        stream->setHostPort(server.port());
        stream->setTrustedCAFile(server.caFile());
        stream->setLoginType(1);
    }
    // The delegate is removed before disconnecting, so the disconnect's reports are not sent to
    // rec, which is destroyed right after this body.
    ~StreamClient() {
        stream->removeDelegate(rec.get());
        stream->disconnect();
    }

    bool connect() {
        // waitFor's last argument is the count to reach. For example, a second connect on one
        // client waits for the second DidConnect.
        const int before = rec->count("DidConnect");
        XMPPError error;
        // connectWithTimeout returning true only means the attempt started; the untrusted-server
        // test shows it can still end in DidDisconnect. So success is the DidConnect that arrives
        // later.
        return stream->connectWithTimeout(10, &error) && rec->waitFor("DidConnect", 20, before + 1);
    }

    bool login(const std::string& password) {
        const int before = rec->count("DidAuthenticate");
        // Connects only when not already connected, so a test that called connect() can still call
        // login.
        if (!stream->isConnected() && !connect()) return false;
        XMPPError error;
        if (!stream->authenticateWithPassword(password, &error)) return false;
        return rec->waitFor("DidAuthenticate", 20, before + 1);
    }

    // Declared before stream, so it is constructed first and destroyed after the stream member.
    std::unique_ptr<RecordingStreamDelegate> rec = std::make_unique<RecordingStreamDelegate>();
    XMPPStreamPtr stream;
};

class Prosody : public ::testing::Test {
protected:
    // Without prosody, no server is created; SetUp then skips before it dereferences the null
    // pointer.
    static void SetUpTestSuite() {
        if (!ProsodyServer::isAvailable()) return;
        server = new ProsodyServer();
        if (!server->addUser("alice", "alice-pw") || !server->addUser("bob", "bob-pw") ||
            !server->start()) {
            // Kept rather than asserted here, so every test in the suite reports the same start-up
            // error and log tail.
            failure = server->error() + "\n" + server->logTail();
        }
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!ProsodyServer::isAvailable()) GTEST_SKIP() << "prosody is not installed";
        ASSERT_TRUE(failure.empty()) << failure;
        // A test such as the reconnect one stops and restarts the server. This starts it again if
        // that restart did not leave it running.
        ASSERT_TRUE(server->isRunning() || server->start()) << server->error();
    }

    static ProsodyServer* server;
    static std::string failure;
    std::shared_ptr<base::Clock> clock = base::Clock::shared();
};

ProsodyServer* Prosody::server = nullptr;
std::string Prosody::failure;

TEST_F(Prosody, LogsInWithPlainAfterStartTLSAndExchangesMessages) {
    StreamClient alice(*server, "alice", clock);
    ASSERT_TRUE(alice.connect()) << server->logTail();
    // prosody has no DIGEST-MD5: PLAIN it is, and only once the stream is secure.
    const auto mechanisms = alice.stream->supportedAuthenticationMechanisms();
    EXPECT_NE(std::find(mechanisms.begin(), mechanisms.end(), "PLAIN"), mechanisms.end());
    EXPECT_EQ(std::find(mechanisms.begin(), mechanisms.end(), "DIGEST-MD5"), mechanisms.end());
    // The stream is already secure right after connect, so STARTTLS is done before DidConnect is
    // reported.
    EXPECT_TRUE(alice.stream->isSecure());
    ASSERT_TRUE(alice.login("alice-pw")) << server->logTail();
    // Exactly one DidSecure shows that logging in did not negotiate TLS a second time.
    EXPECT_EQ(alice.rec->count("DidSecure"), 1);
    // The certificate was checked against the host we dialled.
    EXPECT_NE(alice.rec->last("WillSecureWithSettings").text.find("\"peerName\":\"127.0.0.1\""),
              std::string::npos);
    EXPECT_EQ(alice.stream->myJID().bare(), "alice@localhost");
    EXPECT_EQ(alice.stream->myJID().resource(), "test");

    StreamClient bob(*server, "bob", clock);
    ASSERT_TRUE(bob.login("bob-pw"));
    // Both clients send presence with a priority before the message is sent, and each waits for
    // its write receipt.
    for (StreamClient* c : {&alice, &bob}) {
        auto presence = base::XmlElement::create("presence");
        presence->addChild("priority")->setText("5");
        EXPECT_TRUE(c->stream->sendElementWithReceipt(presence)->wait(30, clock));
    }

    auto message = base::XmlElement::create("message");
    message->setAttribute("type", "chat").setAttribute("to", "bob@localhost/test").setAttribute("id", "m1");
    message->addChild("body")->setText("hello bob \xE2\x9C\x93");
    auto receipt = alice.stream->sendElementWithReceipt(message);
    EXPECT_TRUE(receipt->wait(30, clock));
    // waitUntil polls the predicate for up to 20; the message is matched by its id, so other
    // events from bob are ignored.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& e : bob.rec->events())
                if (e.name == "DidReceiveMessage" && e.element->attributeValue("id") == "m1") return true;
            return false;
        },
        20));
    for (const auto& e : bob.rec->events()) {
        if (e.name == "DidReceiveMessage" && e.element->attributeValue("id") == "m1") {
            EXPECT_EQ(e.element->childText("body"), "hello bob \xE2\x9C\x93");
            EXPECT_EQ(e.element->attributeValue("from"), "alice@localhost/test");
        }
    }
    // DidSendMessage comes from the sender's own delegate, separate from the receipt checked
    // above.
    EXPECT_TRUE(alice.rec->waitFor("DidSendMessage"));
}

// The reply is matched by id. A reply of type error makes the predicate return false on every
// poll, so the wait times out instead of passing.
TEST_F(Prosody, PingsTheServer) {
    StreamClient alice(*server, "alice", clock);
    ASSERT_TRUE(alice.login("alice-pw"));
    auto ping = base::XmlElement::create("iq");
    ping->setAttribute("type", "get").setAttribute("id", "ping-1").setAttribute("to", "localhost");
    ping->addChild("ping", "urn:xmpp:ping");
    alice.stream->sendElement(ping);
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& e : alice.rec->events())
                if (e.name == "DidReceiveIQ" && e.element->attributeValue("id") == "ping-1")
                    return e.element->attributeValue("type") == "result";
            return false;
        },
        20));
}

TEST_F(Prosody, AWrongPasswordIsRefused) {
    StreamClient alice(*server, "alice", clock);
    ASSERT_TRUE(alice.connect());
    XMPPError error;
    // The call only starts the SASL exchange, so it returns true even with a wrong password. The
    // refusal arrives later as DidNotAuthenticate, carrying the failure element.
    ASSERT_TRUE(alice.stream->authenticateWithPassword("not-the-password", &error));
    ASSERT_TRUE(alice.rec->waitFor("DidNotAuthenticate", 20));
    auto failure = alice.rec->last("DidNotAuthenticate").element;
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->child("not-authorized"));
    // A refused login leaves the stream connected, so the client could try again on the same
    // connection.
    EXPECT_TRUE(alice.stream->isConnected());
}

TEST_F(Prosody, AServerWeDoNotTrustFailsTheHandshake) {
    StreamClient alice(*server, "alice", clock);
    alice.stream->setTrustedCAFile("/nonexistent/ca.pem");
    XMPPError error;
    // As with a trusted server, the attempt starts successfully. The handshake then fails, giving
    // DidDisconnect with a TLS reason and no DidConnect.
    ASSERT_TRUE(alice.stream->connectWithTimeout(10, &error));
    ASSERT_TRUE(alice.rec->waitFor("DidDisconnect", 20));
    EXPECT_EQ(alice.rec->count("DidConnect"), 0);
    EXPECT_NE(alice.rec->last("DidDisconnect").text.find("TLS"), std::string::npos)
        << alice.rec->last("DidDisconnect").text;

    // The system roots do not know our test CA either.
    alice.stream->setTrustedCAFile("");
    ASSERT_TRUE(alice.stream->connectWithTimeout(10, &error));
    // The count of 2 waits for this second attempt's disconnect, not the one already recorded.
    ASSERT_TRUE(alice.rec->waitFor("DidDisconnect", 20, 2));
    EXPECT_EQ(alice.rec->count("DidConnect"), 0);
}

TEST_F(Prosody, ReconnectsAfterAServerRestart) {
    // With a VirtualClock, the reconnect delay passes only when the test advances it, not in real
    // time.
    auto virtualClock = std::make_shared<base::VirtualClock>();
    auto queue = base::SerialQueue::create("xmppRunningQueue");
    StreamClient alice(*server, "alice", virtualClock);
    auto reconnect = std::make_shared<XMPPReconnect>(queue, virtualClock);
    ASSERT_TRUE(reconnect->activate(alice.stream));
    ASSERT_TRUE(alice.login("alice-pw"));
    // Draining the stream queue and then the module's queue ensures XMPPReconnect has processed
    // the authenticated report before isArmed is checked.
    alice.stream->runOnStreamQueue([] {});  // the report is queued for the module too
    queue->sync([] {});
    ASSERT_TRUE(reconnect->isArmed());

    server->stop();
    ASSERT_TRUE(alice.rec->waitFor("DidDisconnect", 20));
    ASSERT_TRUE(server->start()) << server->error() << server->logTail();
    // The disconnect report reaches the module on its own queue, so the test polls for the timer
    // instead of checking it once.
    ASSERT_TRUE(waitUntil([&] { return reconnect->isTimerRunning(); }));
    // Moves virtual time forward so the pending reconnect timer fires at once.
    virtualClock->advance(2);
    // The second DidConnect is the one made by XMPPReconnect.
    ASSERT_TRUE(alice.rec->waitFor("DidConnect", 20, 2)) << server->logTail();
    // As the session does on every connected report.
    XMPPError error;
    ASSERT_TRUE(alice.stream->authenticateWithPassword("alice-pw", &error)) << error.message;
    ASSERT_TRUE(alice.rec->waitFor("DidAuthenticate", 20, 2));
    EXPECT_TRUE(alice.stream->isSecure());
    alice.stream->runOnStreamQueue([] {});
    queue->sync([] {});
    // After a successful login the module has stopped its timer; the same two-queue drain as above
    // makes this check reliable.
    EXPECT_FALSE(reconnect->isTimerRunning());
    // Deactivated here, while alice's stream still exists.
    reconnect->deactivate();
}

// Tests run side by side, each with its own server. A program that holds
// the port the server was given (binding it as prosody does, before the
// server starts) moves the server to a port of its own, where the client
// meets this very server; stopped, its port refuses connections.
TEST(ProsodyServerPort, AnotherProgramOnTheGivenPortMovesTheServerToItsOwn) {
    if (!ProsodyServer::isAvailable()) GTEST_SKIP() << "prosody is not installed";
    ProsodyServer own;
    ASSERT_TRUE(own.addUser("alice", "alice-pw")) << own.error();
    // This is the port the server was assigned before starting; the socket below takes it first.
    const uint16_t given = own.port();
    // Binds and listens on that loopback port, which keeps prosody from binding it when the server
    // starts.
    const int other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(given);
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(::listen(other, 4), 0);

    ASSERT_TRUE(own.start()) << own.error() << own.logTail();
    // Starting moved the server to another port, and the login below reaches it there.
    EXPECT_NE(own.port(), given);
    StreamClient alice(own, "alice", base::Clock::shared());
    EXPECT_TRUE(alice.login("alice-pw")) << own.logTail();
    ::close(other);

    own.stop();
    XMPPError error;
    ASSERT_TRUE(alice.stream->connectWithTimeout(10, &error));
    // The first DidDisconnect came from stopping the server. The second, from the new attempt,
    // must report a refused connection on the server's own port.
    ASSERT_TRUE(alice.rec->waitFor("DidDisconnect", 20, 2));
    EXPECT_NE(alice.rec->last("DidDisconnect").text.find("refused"), std::string::npos)
        << alice.rec->last("DidDisconnect").text;
}

}  // namespace
