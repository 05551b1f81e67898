/*
 * Checks how an XMPPStream starts a connection, using a StreamHarness with a wire that counts
 * opens and records written bytes, a virtual clock and a recorder that logs delegate callbacks by
 * name. The tests cover refusing to connect without a JID or while busy, choosing the host and
 * port, the fixed connect timeout, the read timeout while the server stays silent, the state
 * sequence through login and disconnect, and the form of generated identifiers. Timing tests
 * advance the virtual clock and then call barrier, so the stream's queued work has run before
 * anything is asserted.
 */
#include "StreamHarness.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace {

TEST(XMPPStreamConnect, RefusesWithoutJIDOrWhileBusy) {
    StreamHarness h;
    h.stream->setMyJID(XMPPJID());
    XMPPError error;
    // The JID is checked before any socket work, so the refusal leaves the wire's open count at
    // zero.
    EXPECT_FALSE(h.stream->connectWithTimeout(10, &error));
    EXPECT_EQ(error.code, 2);
    EXPECT_EQ(h.wire->opens(), 0);

    h.stream->setMyJID(XMPPJID("alice", "localhost", "res"));
    // Holding back the wire's connect keeps the first attempt pending, so the second call meets a
    // stream that is still connecting.
    h.wire->setConnectImmediately(false);
    ASSERT_TRUE(h.stream->connectWithTimeout(10, &error));
    EXPECT_TRUE(h.stream->isConnecting());
    // A second attempt while the first is pending fails with code 1 and opens no second socket.
    EXPECT_FALSE(h.stream->connectWithTimeout(10, &error));
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.message, "Attempting to connect while already connected or connecting.");
    EXPECT_EQ(h.wire->opens(), 1);
}

TEST(XMPPStreamConnect, GoesToTheDomainOnPort5222UnlessSet) {
    StreamHarness h;
    XMPPError error;
    ASSERT_TRUE(h.stream->connectWithTimeout(10, &error));
    // The socket is opened asynchronously, so the test polls for the first open instead of
    // checking at once.
    ASSERT_TRUE(waitUntil([&] { return h.wire->opens() == 1; }));
    EXPECT_EQ(h.wire->lastHost(), "localhost");
    EXPECT_EQ(h.wire->lastPort(), 5222);
    // The stream header names the JID's domain.
    ASSERT_TRUE(h.wire->waitForWrittenContaining("<stream:stream"));
    EXPECT_NE(h.wire->written().find("to='localhost'"), std::string::npos);
    h.stream->disconnect();
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect"));

    // An explicit host and port replace the JID's domain and the default port on the next connect.
    h.stream->setHostName("127.0.0.1");
    h.stream->setHostPort(15222);
    ASSERT_TRUE(h.stream->connectWithTimeout(10, &error));
    ASSERT_TRUE(waitUntil([&] { return h.wire->opens() == 2; }));
    EXPECT_EQ(h.wire->lastHost(), "127.0.0.1");
    EXPECT_EQ(h.wire->lastPort(), 15222);
}

TEST(XMPPStreamConnect, TimesOutAfterEightSecondsWhateverTheCallerAsks) {
    StreamHarness h;
    h.wire->setConnectImmediately(false);
    XMPPError error;
    // The 30 asked for here is not used: the connect timer fires at the 8 s mark, as the steps
    // below show.
    ASSERT_TRUE(h.stream->connectWithTimeout(30, &error));
    h.clock->advance(7.9);
    h.barrier();
    EXPECT_EQ(h.rec->count("ConnectDidTimeout"), 0);
    EXPECT_TRUE(h.stream->isConnecting());
    h.clock->advance(0.1);
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect"));
    EXPECT_EQ(h.rec->names(), (std::vector<std::string>{"WillConnect", "ConnectDidTimeout",
                                                        "DidDisconnect"}));
    EXPECT_FALSE(h.rec->last("DidDisconnect").text.empty());
    EXPECT_TRUE(h.stream->isDisconnected());
    EXPECT_FALSE(h.wire->isOpen());
    // A late connect of the abandoned socket changes nothing.
    h.wire->connectNow();
    // The barrier lets any work queued by the late connect run before the state is checked.
    h.barrier();
    EXPECT_TRUE(h.stream->isDisconnected());
}

TEST(XMPPStreamConnect, ServerThatNeverAnswersTimesOutTheRead) {
    StreamHarness h;
    XMPPError error;
    ASSERT_TRUE(h.stream->connectWithTimeout(10, &error));
    ASSERT_TRUE(h.wire->waitForWrittenContaining("<stream:stream"));
    h.barrier();
    // 9.9 s of silence after the header leaves the stream up; the next 0.1 s reaches the 10 s mark
    // and ends it.
    h.clock->advance(9.9);
    h.barrier();
    EXPECT_EQ(h.rec->count("DidDisconnect"), 0);
    h.clock->advance(0.1);
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect"));
    EXPECT_EQ(h.rec->last("DidDisconnect").text, "Read timed out");
}

TEST(XMPPStreamConnect, StatesFollowTheConnection) {
    StreamHarness h;
    EXPECT_EQ(h.stream->state(), XMPPStreamState::Disconnected);
    ASSERT_TRUE(h.connect());
    EXPECT_EQ(h.stream->state(), XMPPStreamState::Connected);
    EXPECT_TRUE(h.stream->isConnected());
    EXPECT_FALSE(h.stream->isAuthenticated());
    h.stream->disconnect();
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect"));
    EXPECT_EQ(h.rec->last("DidDisconnect").text, "");  // asked for

    ASSERT_TRUE(h.login());
    EXPECT_EQ(h.stream->state(), XMPPStreamState::Authenticated);
    EXPECT_EQ(h.stream->myJID().full(), "alice@localhost/res");
    h.wire->closeConnection("Connection reset by peer");
    // This is the test's second disconnect, so the wait is for the count to reach 2.
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect", 10, 2));
    EXPECT_EQ(h.rec->last("DidDisconnect").text, "Connection reset by peer");
    EXPECT_FALSE(h.stream->isAuthenticated());
}

TEST(XMPPStreamConnect, GeneratesUpperCaseHexIdentifiers) {
    const std::string a = XMPPStream::generateUUID();
    const std::string b = XMPPStream::generateUUID();
    // 32 characters, each an upper-case hex digit; two calls in a row must give different values.
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos) << a;
    EXPECT_NE(a, b);
}

}  // namespace
