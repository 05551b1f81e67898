/*
 * Checks the hooks through which a feature object and an element handler take part in stream
 * negotiation. The Hooks fixture activates a TakeOver, registers it as an element handler,
 * connects and waits for the client's stream header before each test pushes server features;
 * TearDown undoes the registration in reverse order. TakeOver claims the first features it is
 * offered, which holds the stream in Negotiating until resumeNegotiation, and records every
 * element routed to it. Other tests show that an iq-auth offer keeps features away, that a held
 * negotiation times out, and that restartStream runs the features again.
 */
#include "StreamHarness.h"
#include "WaitUntil.h"

#include "xmpp/stream/XMPPFeature.h"

#include <gtest/gtest.h>

namespace {

// Offers two compression methods and PLAIN; the compression list is what
// supportedCompressionMethods reports once connected.
const std::string kOffer =
    "<compression xmlns='http://jabber.org/features/compress'><method>lzw</method>"
    "<method>zlib</method></compression>"
    "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism></mechanisms>";

// A feature that takes the first features it sees over and then waits for
// <done/> (consumed as an element handler).
class TakeOver : public XMPPFeature, public XMPPElementHandler {
public:
    // Counts every call, then claims the features only on the first one and only when takeOver is
    // set; a claim is what holds negotiation.
    bool handleFeatures(const base::XmlElementPtr& f) override {
        ++featuresSeen;
        if (taken || !takeOver) return false;
        taken = true;
        return true;
    }
    // Records each element's name; only done is reported as consumed.
    bool handleElement(const base::XmlElementPtr& e) override {
        handled.push_back(e->name());
        return e->name() == "done";
    }
    bool takeOver = true;
    int featuresSeen = 0;
    bool taken = false;
    std::vector<std::string> handled;
};

class Hooks : public ::testing::Test {
protected:
    void SetUp() override {
        feature = std::make_shared<TakeOver>();
        // The feature is bound to the stream before the handler is added, so it is in place when
        // the server's features arrive.
        feature->activate(h.stream);
        h.stream->addElementHandler(feature.get());
        XMPPError error;
        ASSERT_TRUE(h.stream->connectWithTimeout(10, &error));
        ASSERT_TRUE(h.wire->waitForWrittenContaining("<stream:stream"));
    }
    void TearDown() override {
        h.stream->removeElementHandler(feature.get());
        feature->deactivate();
    }
    StreamHarness h;
    std::shared_ptr<TakeOver> feature;
};

TEST_F(Hooks, AFeatureHoldsNegotiationUntilResumed) {
    h.wire->push(StreamHarness::serverHeader() + StreamHarness::features(kOffer));
    ASSERT_TRUE(waitUntil([&] { return feature->taken; }));
    h.barrier();
    EXPECT_EQ(h.rec->count("DidConnect"), 0);
    EXPECT_EQ(h.stream->state(), XMPPStreamState::Negotiating);
    EXPECT_TRUE(h.stream->supportedCompressionMethods().empty());  // still negotiating

    h.wire->push("<done/>");
    h.barrier();
    // Handlers see every element of the negotiation first, the features too.
    h.stream->runOnStreamQueue([&] {
        EXPECT_EQ(feature->handled, (std::vector<std::string>{"features", "done"}));
    });
    EXPECT_EQ(h.rec->count("DidConnect"), 0);

    // Only after resumeNegotiation does the stream report DidConnect and expose the parsed
    // compression methods.
    h.stream->resumeNegotiation();
    ASSERT_TRUE(h.rec->waitFor("DidConnect"));
    EXPECT_EQ(h.stream->supportedCompressionMethods(), (std::vector<std::string>{"lzw", "zlib"}));
    EXPECT_TRUE(h.stream->supportsCompressionMethod("zlib"));
    EXPECT_FALSE(h.stream->supportsCompressionMethod("gzip"));

    // Once connected, elements no longer reach the element handlers.
    h.wire->push("<presence/>");
    ASSERT_TRUE(h.rec->waitFor("DidReceivePresence"));
    // Still the two negotiation elements: the presence went only to the delegates.
    h.stream->runOnStreamQueue([&] { EXPECT_EQ(feature->handled.size(), 2u); });
}

TEST_F(Hooks, TheIqAuthOfferKeepsFeaturesAway) {
    h.wire->push(StreamHarness::serverHeader() +
                 StreamHarness::features(kOffer + "<auth xmlns='http://jabber.org/features/iq-auth'/>"));
    ASSERT_TRUE(h.rec->waitFor("DidConnect"));
    h.stream->runOnStreamQueue([&] { EXPECT_EQ(feature->featuresSeen, 0); });
}

TEST_F(Hooks, AStalledFeatureEndsTheConnection) {
    h.wire->push(StreamHarness::serverHeader() + StreamHarness::features(kOffer));
    ASSERT_TRUE(waitUntil([&] { return feature->taken; }));
    h.barrier();
    // The feature holds negotiation, so 10 virtual seconds without resumeNegotiation end the
    // connection.
    h.clock->advance(10);
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect"));
    EXPECT_EQ(h.rec->last("DidDisconnect").text, "Stream negotiation timed out");
}

TEST_F(Hooks, ARestartedStreamIsNegotiatedAfresh) {
    h.wire->push(StreamHarness::serverHeader() + StreamHarness::features(kOffer));
    ASSERT_TRUE(waitUntil([&] { return feature->taken; }));
    // mark keeps the wait below from matching the first stream header, which is already in the
    // written buffer.
    const size_t mark = h.wire->written().size();
    h.stream->restartStream();  // as compression does once accepted
    ASSERT_TRUE(h.wire->waitForWritten(
        [&](const std::string& w) { return w.find("<stream:stream", mark) != std::string::npos; }));
    h.wire->push(StreamHarness::serverHeader("second") + StreamHarness::features(kOffer));
    ASSERT_TRUE(h.rec->waitFor("DidConnect"));
    // Two calls: the first claimed the features, the second, after the restart, passed them on
    // because taken was already set.
    h.stream->runOnStreamQueue([&] { EXPECT_EQ(feature->featuresSeen, 2); });
    EXPECT_EQ(h.stream->streamId(), "second");
}

TEST(XMPPStreamHooksRegistry, FeatureActivationRegistersOnce) {
    StreamHarness h;
    auto feature = std::make_shared<TakeOver>();
    feature->takeOver = false;
    feature->activate(h.stream);
    EXPECT_EQ(feature->xmppStream(), h.stream);
    h.stream->addFeature(feature);  // no duplicate
    // The offer is cut before the mechanisms element, so only compression is offered and the
    // feature, not taking over, sees it once.
    ASSERT_TRUE(h.connect(kOffer.substr(0, kOffer.find("<mechanisms"))));
    EXPECT_EQ(feature->featuresSeen, 1);
    feature->deactivate();
}

}  // namespace
