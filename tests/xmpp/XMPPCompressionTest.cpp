/*
 * Tests XMPPCompression, which negotiates zlib from stream features and then inflates input and
 * deflates output for an XMPPStream. The fixture activates a fresh compressor on a fresh stream,
 * and a later activate call puts it back in state None, so the loops call activate between cases.
 * PeerDeflater and PeerInflater act as the server's zlib side. feed cuts the wire bytes at chosen
 * offsets, which shows that the output does not depend on how reads are split. Further tests cover
 * the server's answers, pass-through when compression is not active, flushing, a per-read
 * inflation bound, and what happens after a failure.
 */
#include "xmpp/engine/XMPPCompression.h"

#include "xmpp/stream/XMPPStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace {

using base::XmlElement;
using base::XmlElementPtr;

constexpr const char* kFeatures = "http://jabber.org/features/compress";
constexpr const char* kProtocol = "http://jabber.org/protocol/compress";

// The server's side of one compressed direction.
class PeerDeflater {
public:
    // Level 9, with one z_stream kept across calls, so successive outputs form one continuous
    // deflate stream, as on a single server connection.
    PeerDeflater() { deflateInit(&z_, 9); }
    ~PeerDeflater() { deflateEnd(&z_); }
    std::string operator()(const std::string& data, int flush = Z_SYNC_FLUSH) {
        // deflateBound plus 64 bytes of slack is room for one call's output including the flush;
        // the string is then trimmed to what was written.
        std::string out(deflateBound(&z_, data.size()) + 64, '\0');
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z_.avail_in = static_cast<uInt>(data.size());
        z_.next_out = reinterpret_cast<Bytef*>(out.data());
        z_.avail_out = static_cast<uInt>(out.size());
        // With Z_SYNC_FLUSH the output ends on a byte boundary, so the receiver can inflate all of
        // it at once.
        deflate(&z_, flush);
        out.resize(out.size() - z_.avail_out);
        return out;
    }

private:
    z_stream z_{};
};

class PeerInflater {
public:
    PeerInflater() { inflateInit(&z_); }
    ~PeerInflater() { inflateEnd(&z_); }
    std::string operator()(const std::string& data) {
        std::string result;
        char buffer[4096];
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z_.avail_in = static_cast<uInt>(data.size());
        do {
            z_.next_out = reinterpret_cast<Bytef*>(buffer);
            z_.avail_out = sizeof buffer;
            // Stops on an error only when this pass produced nothing; the loop repeats while the
            // buffer came back full, because more output may be pending.
            if (inflate(&z_, Z_SYNC_FLUSH) < 0 && z_.avail_out == sizeof buffer) break;
            result.append(buffer, sizeof buffer - z_.avail_out);
        } while (z_.avail_out == 0);
        return result;
    }

private:
    z_stream z_{};
};

// With withOffer false there is no compression element at all; methods are listed in the given
// order.
XmlElementPtr features(const std::vector<std::string>& methods, bool withOffer = true) {
    auto f = XmlElement::parse("<stream:features xmlns:stream='http://etherx.jabber.org/streams'/>");
    if (withOffer) {
        auto offer = f->addChild("compression", kFeatures);
        for (const auto& m : methods) offer->addChild("method")->setText(m);
    }
    return f;
}

// An element in the compress protocol namespace, with an optional empty child such as a failure
// reason.
XmlElementPtr protocol(const std::string& name, const std::string& child = {}) {
    auto e = XmlElement::create(name, kProtocol);
    if (!child.empty()) e->addChild(child);
    return e;
}

// 40 messages whose bodies have i*7%300 letters, for example 21 'd's for i=3; the total is over
// 4000 bytes, as checked in the test.
std::string stanzas() {
    std::string xml = "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>";
    for (int i = 0; i < 40; ++i) {
        xml += "<message to='bob@example.com' id='m" + std::to_string(i) + "'><body>" +
               std::string(static_cast<size_t>(i * 7 % 300), static_cast<char>('a' + i % 26)) + "</body></message>";
    }
    return xml;
}

class XMPPCompressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        stream_ = XMPPStream::create();
        compression_ = std::make_shared<XMPPCompression>();
        compression_->activate(stream_);
    }
    void TearDown() override { compression_->deactivate(); }

    // Compression on, as after the server's acceptance.
    void makeActive() {
        ASSERT_TRUE(compression_->handleFeatures(features({"zlib"})));
        ASSERT_TRUE(compression_->handleElement(protocol("compressed")));
        ASSERT_EQ(compression_->compressionState(), XMPPCompression::Active);
    }

    // Feeds the bytes cut at the given offsets; returns the joined output.
    std::string feed(const std::string& bytes, const std::vector<size_t>& cuts) {
        // Cuts are ascending offsets, and each read runs from the previous cut: for 12 bytes with
        // cuts {3,10} the reads are [0,3), [3,10) and [10,12).
        std::string out;
        size_t start = 0;
        for (size_t cut : cuts) {
            out += compression_->processInputData(bytes.substr(start, cut - start));
            start = cut;
        }
        out += compression_->processInputData(bytes.substr(start));
        return out;
    }

    XMPPStreamPtr stream_;
    std::shared_ptr<XMPPCompression> compression_;
};

TEST_F(XMPPCompressionTest, RequestsZlibOnlyWhenOffered) {
    struct Case {
        const char* what;
        XmlElementPtr features;
        bool requested;
    };
    const Case cases[] = {
        {"no offer", features({}, false), false},
        {"zlib only", features({"zlib"}), true},
        {"another method first", features({"lzw", "zlib"}), true},
        {"no zlib", features({"lzw", "exi"}), false},
    };
    for (const auto& c : cases) {
        compression_->activate(stream_);  // back to state 0
        EXPECT_EQ(compression_->handleFeatures(c.features), c.requested) << c.what;
        EXPECT_EQ(compression_->compressionState(),
                  c.requested ? XMPPCompression::Requested : XMPPCompression::None)
            << c.what;
        if (c.requested) EXPECT_EQ(compression_->compressionMethod(), "zlib") << c.what;
    }
}

TEST_F(XMPPCompressionTest, AsksOnlyOnceUntilActivatedAgain) {
    ASSERT_TRUE(compression_->handleFeatures(features({"zlib"})));
    EXPECT_FALSE(compression_->handleFeatures(features({"zlib"})));
    compression_->activate(stream_);
    EXPECT_TRUE(compression_->handleFeatures(features({"zlib"})));
}

TEST_F(XMPPCompressionTest, AnswersOfTheServer) {
    struct Case {
        const char* what;
        bool requestFirst;
        XmlElementPtr answer;
        bool consumed;
        // Compared as a raw int32_t with XMPPCompression's state constants.
        int32_t state;
    };
    const Case cases[] = {
        {"accepted", true, protocol("compressed"), true, XMPPCompression::Active},
        {"accepted unasked", false, protocol("compressed"), false, XMPPCompression::None},
        {"unsupported method", true, protocol("failure", "unsupported-method"), true, XMPPCompression::Unsupported},
        {"setup failed", true, protocol("failure", "setup-failed"), true, XMPPCompression::SetupFailed},
        {"other failure", true, protocol("failure", "processing-failed"), false, XMPPCompression::Requested},
        {"other namespace", true, XmlElement::create("compressed", "urn:other"), false, XMPPCompression::Requested},
    };
    for (const auto& c : cases) {
        compression_->activate(stream_);
        if (c.requestFirst) ASSERT_TRUE(compression_->handleFeatures(features({"zlib"})));
        EXPECT_EQ(compression_->handleElement(c.answer), c.consumed) << c.what;
        EXPECT_EQ(compression_->compressionState(), c.state) << c.what;
    }
}

TEST_F(XMPPCompressionTest, PassesDataUnchangedUnlessActive) {
    const std::string text = "<presence/>";
    // Each raw state number but 2 is set directly, and in each one both directions return the text
    // unchanged.
    for (int32_t state : {0, 1, 3, 4}) {
        compression_->setCompressionState(state);
        EXPECT_EQ(compression_->processOutputData(text), text);
        EXPECT_EQ(compression_->processInputData(text), text);
    }
}

TEST_F(XMPPCompressionTest, InflatesTheSameWhateverTheReadsAre) {
    makeActive();
    PeerDeflater peer;
    const std::string xml = stanzas();
    ASSERT_GT(xml.size(), 4000u);
    // The server flushes after each of a few writes.
    std::string wire;
    // The server writes 1500-byte chunks, each flushed, into one continuous deflate stream.
    for (size_t at = 0; at < xml.size(); at += 1500) wire += peer(xml.substr(at, 1500));
    ASSERT_GT(wire.size(), 256u);

    // No cuts means the whole wire arrives in a single read.
    EXPECT_EQ(feed(wire, {}), xml);
}

TEST_F(XMPPCompressionTest, SingleBytesAndRandomCutsGiveTheSameOutput) {
    PeerDeflater peer;
    const std::string xml = stanzas();
    std::string wire;
    for (size_t at = 0; at < xml.size(); at += 700) wire += peer(xml.substr(at, 700));

    std::vector<size_t> everyByte;
    // A cut at every offset from 1 to size-1, so each read is a single byte.
    for (size_t i = 1; i < wire.size(); ++i) everyByte.push_back(i);
    // Fixed seed 42, so the cuts are the same on every run; each gap is 1 to 600 bytes.
    std::mt19937 random(42);
    std::vector<size_t> randomCuts;
    for (size_t at = 0;;) {
        at += 1 + random() % 600;
        if (at >= wire.size()) break;
        randomCuts.push_back(at);
    }

    for (const auto& cuts : {everyByte, randomCuts}) {
        // Both cut patterns decode the same wire from its start, so negotiation is redone to give
        // the second pass a fresh inflater.
        compression_->activate(stream_);
        makeActive();
        EXPECT_EQ(feed(wire, cuts), xml) << cuts.size() << " cuts";
    }
}

TEST_F(XMPPCompressionTest, AStanzaSplitOverTwoReadsComesOutOnceInOrder) {
    makeActive();
    PeerDeflater peer;
    const std::string stanza = "<message id='split'><body>" + std::string(900, 'z') + "</body></message>";
    const std::string wire = peer(stanza);
    // Which half holds which part of the stanza is not checked, only that together they give it
    // once and in order.
    const std::string first = compression_->processInputData(wire.substr(0, wire.size() / 2));
    const std::string second = compression_->processInputData(wire.substr(wire.size() / 2));
    EXPECT_EQ(first + second, stanza);
}

TEST_F(XMPPCompressionTest, EveryWriteIsFlushedForThePeer) {
    makeActive();
    PeerInflater peer;
    // Each write, even a single space, has to come out changed and inflate completely in one
    // PeerInflater call.
    for (const std::string text : {"<stream:stream to='example.com'>", " ", "<presence><priority>5</priority></presence>"}) {
        const std::string wire = compression_->processOutputData(text);
        EXPECT_NE(wire, text);
        EXPECT_EQ(peer(wire), text);  // readable at once, without waiting for more
    }
}

TEST_F(XMPPCompressionTest, ClearStreamErrorReachesTheParserUnchanged) {
    makeActive();
    const std::string error =
        "<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>";
    EXPECT_EQ(compression_->processInputData(error), error);
}

TEST_F(XMPPCompressionTest, BadDeflateDataEndsInflationForTheConnection) {
    makeActive();
    // After bad data even valid deflate output gives nothing: inflation stays off for the rest of
    // the connection.
    EXPECT_EQ(compression_->processInputData("this is not zlib data at all"), "");
    PeerDeflater peer;
    EXPECT_EQ(compression_->processInputData(peer("<presence/>")), "");
}

TEST_F(XMPPCompressionTest, OneReadMayNotInflateWithoutBound) {
    makeActive();
    PeerDeflater peer;
    // kMaxInflatedPerRead+1024 spaces compress to less than 64 KiB, yet the read gives an empty
    // string instead of its inflated text.
    const std::string bomb = peer(std::string(XMPPCompression::kMaxInflatedPerRead + 1024, ' '));
    ASSERT_LT(bomb.size(), 64u * 1024);
    EXPECT_EQ(compression_->processInputData(bomb), "");
}

TEST_F(XMPPCompressionTest, LargeButBoundedReadInflatesWhole) {
    makeActive();
    PeerDeflater peer;
    // A body of about 3 MiB comes through whole in one read, so the per-read bound lies above this
    // size.
    const std::string big = "<message><body>" + std::string(3 * 1024 * 1024, 'q') + "</body></message>";
    EXPECT_EQ(compression_->processInputData(peer(big)), big);
}

TEST_F(XMPPCompressionTest, AFailedDeflaterWritesNothingFurther) {
    // Active without zlib states: every deflate fails.
    compression_->setCompressionState(XMPPCompression::Active);
    EXPECT_EQ(compression_->processOutputData("<presence/>"), "");
    EXPECT_EQ(compression_->processOutputData("<presence/>"), "");
    // Input is cut off as well once the compressor has failed.
    EXPECT_EQ(compression_->processInputData("<presence/>"), "");
}

TEST_F(XMPPCompressionTest, ActivationRearmsAfterFailure) {
    compression_->setCompressionState(XMPPCompression::Active);
    EXPECT_EQ(compression_->processOutputData("<presence/>"), "");
    // activate clears the failure, so after a new negotiation deflate works and the peer can read
    // what is written.
    compression_->activate(stream_);
    makeActive();
    PeerInflater peer;
    EXPECT_EQ(peer(compression_->processOutputData("<presence/>")), "<presence/>");
}

}  // namespace
