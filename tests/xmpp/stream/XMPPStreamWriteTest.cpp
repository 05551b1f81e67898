/*
 * Checks the sending side of XMPPStream through StreamHarness. It covers when a receipt is
 * signalled and whether it reports success, and which stanzas are held or failed in each stream
 * state. It also covers how disconnectAfterSending orders the last write and the closing tag, and
 * how output preprocessors are chained and counted. Holding and releasing the wire's writes lets a
 * test see a stanza that has been handed to the socket layer but whose write has not finished.
 * chat builds each message; its id locates it in the written bytes and in delegate events.
 */
#include "StreamHarness.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace {

base::XmlElementPtr chat(const std::string& id, const std::string& text = "hello") {
    auto m = base::XmlElement::create("message");
    m->setAttribute("type", "chat").setAttribute("to", "bob@localhost").setAttribute("id", id);
    m->addChild("body")->setText(text);
    return m;
}

TEST(XMPPStreamWrite, ReceiptIsSignalledOnceTheBytesAreWritten) {
    StreamHarness h;
    ASSERT_TRUE(h.login());
    h.wire->setHoldWrites(true);
    auto receipt = h.stream->sendElementWithReceipt(chat("m1"));
    ASSERT_TRUE(h.wire->waitForWrittenContaining("id=\"m1\""));
    h.barrier();
    // While writes are held, the bytes are visible but the write has not completed, so neither the
    // receipt nor DidSendMessage has fired.
    EXPECT_FALSE(receipt->isSignalled());  // queued, not yet on the socket
    EXPECT_EQ(h.rec->count("DidSendMessage"), 0);
    h.wire->releaseWrites();
    EXPECT_TRUE(receipt->wait(3000, h.clock));
    ASSERT_TRUE(h.rec->waitFor("DidSendMessage"));
    EXPECT_EQ(h.rec->last("DidSendMessage").element->attributeValue("id"), "m1");
}

TEST(XMPPStreamWrite, NothingIsWrittenWhenNotConnected) {
    StreamHarness h;
    auto receipt = h.stream->sendElementWithReceipt(chat("m1"));
    // Being signalled only means the receipt is finished; wait then returns false because nothing
    // was sent.
    EXPECT_TRUE(receipt->isSignalled());  // at once
    EXPECT_FALSE(receipt->wait(3000, h.clock));
    ASSERT_TRUE(h.rec->waitFor("DidFailToSendMessage"));
    EXPECT_EQ(h.rec->last("DidFailToSendMessage").element->attributeValue("id"), "m1");

    auto presence = base::XmlElement::create("presence");
    EXPECT_FALSE(h.stream->sendElementWithReceipt(presence)->wait(30, h.clock));
    ASSERT_TRUE(h.rec->waitFor("DidFailToSendPresence"));
    // Sending while disconnected never opens a connection.
    EXPECT_EQ(h.wire->opens(), 0);
}

TEST(XMPPStreamWrite, StanzasWaitForAuthenticationToFinish) {
    StreamHarness h;
    // Only DIGEST-MD5 is offered, and the stream is left in Authenticating for the send below.
    ASSERT_TRUE(h.connect("<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                          "<mechanism>DIGEST-MD5</mechanism></mechanisms>"));
    XMPPError error;
    ASSERT_TRUE(h.stream->authenticateWithPassword("secret", &error));
    ASSERT_EQ(h.stream->state(), XMPPStreamState::Authenticating);
    // A stanza in the middle of SASL would make the server drop the stream.
    auto receipt = h.stream->sendElementWithReceipt(chat("early"));
    EXPECT_FALSE(receipt->wait(30, h.clock));
    h.barrier();
    // After the barrier, the held stanza is still absent from the written bytes.
    EXPECT_EQ(h.wire->written().find("early"), std::string::npos);
}

TEST(XMPPStreamWrite, PendingWritesFailWhenTheConnectionDrops) {
    StreamHarness h;
    ASSERT_TRUE(h.login());
    h.wire->setHoldWrites(true);
    auto receipt = h.stream->sendElementWithReceipt(chat("m2"));
    ASSERT_TRUE(h.wire->waitForWrittenContaining("id=\"m2\""));
    h.wire->closeConnection("Broken pipe");
    EXPECT_FALSE(receipt->wait(3000, h.clock));
    ASSERT_TRUE(h.rec->waitFor("DidFailToSendMessage"));
    // The failure event carries the connection's error text.
    EXPECT_EQ(h.rec->last("DidFailToSendMessage").text, "Broken pipe");
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect"));
}

TEST(XMPPStreamWrite, DisconnectAfterSendingWritesEverythingThenTheClosingTag) {
    StreamHarness h;
    ASSERT_TRUE(h.login());
    h.wire->clearWritten();
    h.stream->sendElement(chat("last"));
    h.stream->disconnectAfterSending();
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect"));
    const std::string w = h.wire->written();
    const size_t message = w.find("id=\"last\"");
    ASSERT_NE(message, std::string::npos) << w;
    EXPECT_NE(w.find("</stream:stream>", message), std::string::npos) << w;
    // A requested disconnect reports an empty reason.
    EXPECT_EQ(h.rec->last("DidDisconnect").text, "");
    auto names = h.rec->names();
    auto told = std::find(names.begin(), names.end(), "WasToldToDisconnect");
    auto gone = std::find(names.begin(), names.end(), "DidDisconnect");
    // WasToldToDisconnect is recorded before DidDisconnect.
    EXPECT_LT(told, gone);
    EXPECT_TRUE(h.stream->isDisconnected());
}

TEST(XMPPStreamWrite, DisconnectAfterSendingWaitsForTheWrite) {
    StreamHarness h;
    ASSERT_TRUE(h.login());
    h.wire->setHoldWrites(true);
    h.stream->disconnectAfterSending();
    ASSERT_TRUE(h.wire->waitForWrittenContaining("</stream:stream>"));
    h.barrier();
    // With the closing tag still held on the wire, the stream stays in Disconnecting and no longer
    // counts as connected until the write completes.
    EXPECT_EQ(h.stream->state(), XMPPStreamState::Disconnecting);
    EXPECT_FALSE(h.stream->isConnected());
    h.wire->releaseWrites();
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect"));
}

// Logs every call to a shared log and wraps its output in its tag, so the chain order shows in
// both the log and the written bytes.
struct Tagging : XMPPStreamPreprocessor {
    Tagging(std::string tag, std::vector<std::string>& log) : tag(std::move(tag)), log(log) {}
    std::string processInputData(const std::string& d) override {
        log.push_back(tag + " in");
        return d;
    }
    std::string processOutputData(const std::string& d) override {
        log.push_back(tag + " out");
        return tag + "(" + d + ")";
    }
    std::string tag;
    std::vector<std::string>& log;
};

TEST(XMPPStreamWrite, PreprocessorsChainInRegistrationOrder) {
    StreamHarness h;
    ASSERT_TRUE(h.connect());
    std::vector<std::string> log;
    Tagging a("A", log), b("B", log);
    h.stream->addStreamPreprocessor(&a);
    h.stream->addStreamPreprocessor(&b);
    h.stream->addStreamPreprocessor(&a);  // no duplicates
    h.wire->clearWritten();
    const uint64_t sentBefore = h.stream->numberOfBytesSent();
    h.stream->sendRawString("x");
    // The duplicate add was ignored, giving B(A(x)) rather than A(B(A(x))).
    ASSERT_TRUE(h.wire->waitForWrittenContaining("B(A(x))"));
    // The byte count is taken after processing: 7 bytes for B(A(x)), not 1 for x.
    EXPECT_EQ(h.stream->numberOfBytesSent() - sentBefore, std::string("B(A(x))").size());
    h.wire->push("<presence/>");
    ASSERT_TRUE(h.rec->waitFor("DidReceivePresence"));
    // The check runs on the stream queue, where the log is written. Input also runs in
    // registration order, A then B.
    h.stream->runOnStreamQueue([&] {
        EXPECT_EQ(log, (std::vector<std::string>{"A out", "B out", "A in", "B in"}));
    });
    h.stream->removeStreamPreprocessor(&a);
    h.stream->removeStreamPreprocessor(&b);
}

TEST(XMPPStreamWrite, OutputThatCannotBeProcessedClosesTheConnection) {
    StreamHarness h;
    ASSERT_TRUE(h.login());
    struct Broken : XMPPStreamPreprocessor {
        std::string processInputData(const std::string& d) override { return d; }
        // Returning an empty string for output is treated as a failure; it ends the connection
        // with a fixed reason and fails the pending message.
        std::string processOutputData(const std::string&) override { return {}; }
    } broken;
    h.stream->addStreamPreprocessor(&broken);
    auto receipt = h.stream->sendElementWithReceipt(chat("lost"));
    EXPECT_FALSE(receipt->wait(3000, h.clock));
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect"));
    EXPECT_EQ(h.rec->last("DidDisconnect").text, "Outgoing data could not be processed");
    ASSERT_TRUE(h.rec->waitFor("DidFailToSendMessage"));
    h.stream->removeStreamPreprocessor(&broken);
}

TEST(XMPPStreamWrite, SendingAStreamErrorEndsTheStream) {
    StreamHarness h;
    ASSERT_TRUE(h.login());
    auto error = base::XmlElement::create("error", "http://etherx.jabber.org/streams");
    error->setPrefix("stream");
    error->addChild("undefined-condition", "urn:ietf:params:xml:ns:xmpp-streams");
    h.stream->sendElement(error);
    // Sending the stream error closes the stream itself. The raw closing tag sent after it must
    // not be written a second time, and the disconnect reason names the condition.
    h.stream->sendRawString("</stream:stream>");  // what a module may add: not written twice
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect"));
    const std::string w = h.wire->written();
    EXPECT_NE(w.find("<stream:error"), std::string::npos);
    EXPECT_EQ(w.find("</stream:stream>"), w.rfind("</stream:stream>"));
    EXPECT_NE(h.rec->last("DidDisconnect").text.find("undefined-condition"), std::string::npos);
}

}  // namespace
