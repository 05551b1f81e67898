/*
 * Checks that a builder driven by a libxml2 push parser reports a stream as one open event, one
 * detached element per stanza at the emit depth, and a close event. PushFeed wires the builder's
 * three handlers to record each event's text and the byte count fed so far, then feeds chunks
 * through the parser. The tests compare these records across chunkings, timings, per-stanza limits
 * and refused input. A final test uses emit depth zero, where the whole document comes back as the
 * root.
 */
#include "base/XmlTreeBuilder.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <random>
#include <string>
#include <vector>

using base::XmlElementPtr;
using base::XmlTreeBuilder;

namespace {

// The stream's opening tag is left unclosed, so each stanza after it sits at depth 1, the depth
// every stream test asks the builder to emit.
const std::string kHeader =
    "<?xml version='1.0'?>"
    "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "from='example.com' id='s1' version='1.0'>";

// Each entry is written exactly as the builder's toString is expected to print it: double quotes,
// its own namespace declaration, and entities escaped again. The first test compares events to
// these strings directly.
const std::vector<std::string> kStanzas = {
    "<stream:features xmlns:stream=\"http://etherx.jabber.org/streams\">"
    "<bind xmlns=\"urn:ietf:params:xml:ns:xmpp-bind\"/></stream:features>",
    "<message xmlns=\"jabber:client\" from=\"a@example.com\" type=\"chat\" id=\"m1\">"
    "<body>caf\xC3\xA9 &amp; &lt;tea&gt; \xF0\x9F\x8D\xB5</body></message>",
    "<iq xmlns=\"jabber:client\" type=\"result\" id=\"q1\"><query xmlns=\"jabber:iq:roster\">"
    "<item jid=\"b@example.com\" name=\"B &quot;the&quot; one\"/></query></iq>",
    "<presence xmlns=\"jabber:client\"/>",
};

// Drives a builder through a libxml2 push parser the way a stream does.
class PushFeed {
public:
    // The handlers capture this, so a PushFeed has to stay at the address where it was built.
    PushFeed(XmlTreeBuilder::Limits limits, size_t emitDepth) : builder(limits, emitDepth) {
        builder.setOpenHandler([this](XmlElementPtr e) {
            events.push_back("open " + e->openTag());
            // fed is raised in feed() before the chunk is parsed, so an offset is the total bytes
            // handed over up to and including the chunk during which the event fired.
            offsets.push_back(fed);
        });
        builder.setElementHandler([this](XmlElementPtr e) {
            // An emitted stanza must already be cut loose from the root.
            EXPECT_EQ(e->parent(), nullptr);
            events.push_back(e->toString());
            offsets.push_back(fed);
            elements.push_back(e);
        });
        builder.setCloseHandler([this] {
            events.push_back("close");
            offsets.push_back(fed);
        });
        xmlSAXHandler sax;
        XmlTreeBuilder::initHandler(sax);
        ctxt = xmlCreatePushParserCtxt(&sax, &builder, nullptr, 0, nullptr);
        // XML_PARSE_NONET keeps libxml2 from fetching anything over the network.
        xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
        // The builder is given the context; the destructor detaches it before the context is
        // freed.
        builder.attachParser(ctxt);
    }
    ~PushFeed() {
        builder.attachParser(nullptr);
        xmlFreeParserCtxt(ctxt);
    }
    void feed(const std::string& data) {
        fed += data.size();
        // Terminate is 0, so the parser always waits for more bytes; only the document test ends
        // its input.
        xmlParseChunk(ctxt, data.data(), static_cast<int>(data.size()), 0);
    }
    // Feeds `data` cut at the given sizes (cycled).
    void feedInPieces(const std::string& data, const std::vector<size_t>& cuts) {
        size_t pos = 0;
        // Stops as soon as the builder fails, so nothing after a failure is fed. With cuts {3, 5}
        // and 10 bytes the pieces are 3, 5, then 2, the last one clipped by the bytes left.
        for (size_t i = 0; pos < data.size() && !builder.failed(); ++i) {
            const size_t n = std::min(cuts[i % cuts.size()], data.size() - pos);
            feed(data.substr(pos, n));
            pos += n;
        }
    }

    XmlTreeBuilder builder;
    xmlParserCtxtPtr ctxt = nullptr;
    std::vector<std::string> events;
    std::vector<size_t> offsets;  // bytes fed when each event fired
    std::vector<XmlElementPtr> elements;
    size_t fed = 0;
};

std::string wholeStream() {
    std::string s = kHeader;
    // The white space between stanzas must produce no event.
    for (const auto& stanza : kStanzas) s += "\n  " + stanza;  // white-space keepalives
    return s + " </stream:stream>";
}

}  // namespace

TEST(XmlTreeBuilderStream, EmitsStanzasOneByOneWhateverTheChunking) {
    const std::string stream = wholeStream();

    PushFeed whole(XmlTreeBuilder::Limits{}, 1);
    whole.feed(stream);
    ASSERT_FALSE(whole.builder.failed()) << whole.builder.error();

    // The open event lists namespace declarations before the plain attributes, in double quotes.
    std::vector<std::string> expected = {
        "open <stream:stream xmlns:stream=\"http://etherx.jabber.org/streams\" "
        "xmlns=\"jabber:client\" from=\"example.com\" id=\"s1\" version=\"1.0\">"};
    expected.insert(expected.end(), kStanzas.begin(), kStanzas.end());
    expected.push_back("close");
    EXPECT_EQ(whole.events, expected);

    PushFeed bytes(XmlTreeBuilder::Limits{}, 1);
    // One byte per chunk, the finest split possible.
    bytes.feedInPieces(stream, {1});
    ASSERT_FALSE(bytes.builder.failed()) << bytes.builder.error();
    EXPECT_EQ(bytes.events, expected);

    // A fixed seed makes the 20 rounds of 16 random cut sizes, each from 1 to 40, the same on
    // every run.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 20; ++round) {
        std::vector<size_t> cuts;
        for (int i = 0; i < 16; ++i) cuts.push_back(1 + rng() % 40);
        PushFeed pieces(XmlTreeBuilder::Limits{}, 1);
        pieces.feedInPieces(stream, cuts);
        ASSERT_FALSE(pieces.builder.failed()) << pieces.builder.error();
        EXPECT_EQ(pieces.events, expected) << "round " << round;
    }
}

TEST(XmlTreeBuilderStream, HandsOverEachStanzaAsSoonAsItCloses) {
    // A stanza must not wait for bytes of the next one.
    PushFeed feed(XmlTreeBuilder::Limits{}, 1);
    // No white space between stanzas here, so each stanza's last byte is also the end offset
    // recorded below.
    std::string stream = kHeader;
    std::vector<size_t> stanzaEnds;
    for (const auto& stanza : kStanzas) {
        stream += stanza;
        stanzaEnds.push_back(stream.size());
    }
    feed.feedInPieces(stream, {1});
    ASSERT_FALSE(feed.builder.failed()) << feed.builder.error();
    // Open plus one event per stanza; no close, since the stream tag is never closed.
    ASSERT_EQ(feed.events.size(), 1 + kStanzas.size());
    EXPECT_EQ(feed.offsets[0], kHeader.size());
    for (size_t i = 0; i < kStanzas.size(); ++i) {
        // With one-byte chunks, equal offsets mean the stanza came out on its own closing byte,
        // before any byte of the next one.
        EXPECT_EQ(feed.offsets[i + 1], stanzaEnds[i]) << kStanzas[i];
    }
}

TEST(XmlTreeBuilderStream, KeepsTheRootSmallOverALongStream) {
    PushFeed feed(XmlTreeBuilder::Limits{}, 1);
    feed.feed(kHeader);
    for (int i = 0; i < 2000; ++i) feed.feed(" <presence id='p" + std::to_string(i) + "'/>\n");
    ASSERT_FALSE(feed.builder.failed()) << feed.builder.error();
    EXPECT_EQ(feed.elements.size(), 2000u);
    ASSERT_NE(feed.builder.root(), nullptr);
    // After 2000 stanzas with white space between them, the root holds no children and no text, so
    // nothing emitted is kept under it.
    EXPECT_TRUE(feed.builder.root()->children().empty());
    EXPECT_TRUE(feed.builder.root()->text().empty());
    EXPECT_EQ(feed.elements.back()->attributeValue("id"), "p1999");
}

TEST(XmlTreeBuilderStream, TextCapCountsPerStanza) {
    XmlTreeBuilder::Limits limits;
    limits.maxTextBytes = 200;
    PushFeed feed(limits, 1);
    feed.feed(kHeader);
    const std::string body(120, 'b');
    // Ten bodies of 120 bytes make 1200 bytes in all, far over 200, so passing shows the count
    // restarts with each stanza.
    for (int i = 0; i < 10; ++i) feed.feed("<message><body>" + body + "</body></message>");
    EXPECT_FALSE(feed.builder.failed()) << feed.builder.error();
    EXPECT_EQ(feed.elements.size(), 10u);

    // One body of 240 bytes exceeds the 200-byte cap; the message after it in the same chunk must
    // never reach the handler.
    feed.feed("<message><body>" + body + body + "</body></message><message/>");
    EXPECT_TRUE(feed.builder.failed());
    EXPECT_EQ(feed.elements.size(), 10u);
}

TEST(XmlTreeBuilderStream, RefusesHostileContentAndStopsAtOnce) {
    struct Case {
        const char* label;
        std::string before;  // what precedes the first stanza
        std::string bad;
    };
    const std::vector<Case> cases = {
        {"DOCTYPE before the header",
         "<!DOCTYPE stream:stream [<!ENTITY e 'x'>]>" + kHeader, ""},
        {"processing instruction", kHeader, "<?evil?>"},
        {"entity reference", kHeader, "<message><body>&e;</body></message>"},
        {"unbound prefix", kHeader, "<x:message/>"},
        {"too deep", kHeader, "<a><a><a><a><a></a></a></a></a></a>"},
        {"too many attributes", kHeader, "<a b='1' c='2' d='3' e='4' f='5' g='6'/>"},
    };
    for (const auto& c : cases) {
        XmlTreeBuilder::Limits limits;
        limits.maxDepth = 5;
        limits.maxAttributes = 5;  // the header has five
        PushFeed feed(limits, 1);
        // Each case is fed in one chunk; the presence with id 'after' must never be emitted.
        feed.feed(c.before + "<presence/>" + c.bad + "<presence id='after'/>");
        EXPECT_TRUE(feed.builder.failed()) << c.label;
        for (const auto& e : feed.elements) {
            EXPECT_NE(e->attributeValue("id"), "after") << c.label;
        }
        // Nothing more comes out once it failed.
        const size_t seen = feed.events.size();
        // A feed after the failure must add no event at all.
        feed.feed("<presence/>");
        EXPECT_EQ(feed.events.size(), seen) << c.label;
    }
}

TEST(XmlTreeBuilderDocument, EmitsTheRootAtDepthZero) {
    // Emit depth 0 makes the root itself the emitted element.
    PushFeed feed(XmlTreeBuilder::Limits{}, 0);
    feed.feed("<r xmlns='urn:r'>\n  <a>1</a>\n  <b/>\n</r>");
    // Terminate set to 1 ends the document, so the root's end tag is processed and the close event
    // follows.
    xmlParseChunk(feed.ctxt, nullptr, 0, 1);
    ASSERT_FALSE(feed.builder.failed()) << feed.builder.error();
    ASSERT_EQ(feed.elements.size(), 1u);
    EXPECT_EQ(feed.elements[0], feed.builder.root());
    EXPECT_EQ(feed.builder.root()->children().size(), 2u);
    // Layout white space between children is not text.
    EXPECT_EQ(feed.builder.root()->text(), "");
    EXPECT_EQ(feed.events.back(), "close");
}
