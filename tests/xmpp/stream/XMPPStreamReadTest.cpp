/*
 * Feeds scripted server bytes to XMPPStream through StreamHarness's wire, and checks what the
 * parser produces. recordedStream builds a stream from four stanza shapes. readInPieces pushes
 * that stream split at given offsets and collects the received stanzas as strings. The first test
 * requires the same list however the bytes are split. The other tests send hostile or oversized
 * input. They check that the client writes the named stream error and the closing tag, and that no
 * stanza reaches the delegate. They also check that the bytes taken from the wire stay bounded,
 * and what the debug log shows.
 */
#include "StreamHarness.h"
#include "WaitUntil.h"

#include "base/Logger.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A recorded server stream: header, features, then stanzas of every shape
// the parser has to join across reads (entities, CDATA, multi-byte UTF-8,
// nesting, both quote styles, white space between stanzas).
std::string recordedStream(int stanzas) {
    // An empty feature list follows the server header.
    std::string s = StreamHarness::serverHeader() + StreamHarness::features("");
    for (int i = 0; i < stanzas; ++i) {
        const std::string n = std::to_string(i);
        // The shape is chosen by i % 4. For example, i = 5 gives a presence with CDATA, and i = 7
        // gives a message with a 307-character body.
        switch (i % 4) {
            case 0:
                s += "<message type='chat' from='bob@localhost/x' id='m" + n +
                     "'><body>h\xC3\xA9llo \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80 &lt;&amp;&gt; " + n +
                     "</body><x xmlns='urn:x:a'><y k=\"v&quot;" + n + "\"/></x></message>";
                break;
            case 1:
                s += "\n  <presence from='bob@localhost/x' id='p" + n +
                     "'><status><![CDATA[a <b> & c]]></status><priority>5</priority></presence>";
                break;
            case 2:
                s += "<iq type='result' id='i" + n + "'><query xmlns='jabber:iq:roster'><item jid='c" +
                     n + "@localhost' name='N\xC3\xBC" + n + "'/></query></iq>";
                break;
            default:
                s += "<message from='bob@localhost/x' id='m" + n + "'><body>" +
                     std::string(300 + i, 'z') + "</body></message> ";
        }
    }
    return s;
}

// Keeps only message, presence and IQ events, serialized in event order, so comparing two results
// checks order as well as content.
std::vector<std::string> stanzasOf(const RecordingStreamDelegate& rec) {
    std::vector<std::string> out;
    for (const auto& e : rec.events()) {
        if (e.name == "DidReceiveMessage" || e.name == "DidReceivePresence" ||
            e.name == "DidReceiveIQ")
            out.push_back(e.element->toString());
    }
    return out;
}

// Cuts are absolute, ascending offsets. For cuts {3, 7} the pieces are [0,3), [3,7) and [7,end);
// with no cuts the whole string is pushed at once.
std::vector<std::string> readInPieces(const std::string& bytes, const std::vector<size_t>& cuts,
                                      int expected) {
    StreamHarness h;
    XMPPError error;
    EXPECT_TRUE(h.stream->connectWithTimeout(10, &error));
    // Server bytes are pushed only after the client has written its stream header.
    EXPECT_TRUE(h.wire->waitForWrittenContaining("<stream:stream"));
    size_t pos = 0;
    for (size_t cut : cuts) {
        h.wire->push(bytes.substr(pos, cut - pos));
        pos = cut;
    }
    h.wire->push(bytes.substr(pos));
    // Waits for at least the expected number of stanzas, then takes the list after the harness
    // barrier.
    EXPECT_TRUE(waitUntil([&] { return static_cast<int>(stanzasOf(*h.rec).size()) >= expected; }, 30));
    h.barrier();
    return stanzasOf(*h.rec);
}

TEST(XMPPStreamRead, SameStanzasHoweverTheBytesAreCut) {
    const int count = 40;
    const std::string bytes = recordedStream(count);

    const auto whole = readInPieces(bytes, {}, count);
    ASSERT_EQ(whole.size(), static_cast<size_t>(count));
    EXPECT_NE(whole[0].find("h\xC3\xA9llo"), std::string::npos);
    // The presence's CDATA comes back serialized as escaped text.
    EXPECT_NE(whole[1].find("a &lt;b&gt; &amp; c"), std::string::npos);

    std::vector<size_t> everyByte;
    // Splitting at every offset cuts through each multi-byte character, entity and tag.
    for (size_t i = 1; i < bytes.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(readInPieces(bytes, everyByte, count), whole);

    // A fixed seed makes the random cuts the same on every run.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 3; ++round) {
        std::vector<size_t> cuts;
        size_t pos = 0;
        while (true) {
            // Each piece is 1 to 97 bytes long.
            pos += 1 + rng() % 97;
            if (pos >= bytes.size()) break;
            cuts.push_back(pos);
        }
        EXPECT_EQ(readInPieces(bytes, cuts, count), whole) << "round " << round;
    }
}

struct Hostile {
    const char* name;
    // The condition is the name of the stream error element expected in the bytes the client
    // writes.
    std::string after;  // sent after the server's header and features
    const char* condition;
};

TEST(XMPPStreamRead, HostileInputEndsTheSessionWithAStreamError) {
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<a>";
    const Hostile cases[] = {
        {"entity reference", "<message><body>&lol9;</body></message>", "restricted-xml"},
        {"processing instruction", "<?xml-stylesheet href='x'?><presence/>", "restricted-xml"},
        {"nesting 10,000 deep", deep, "policy-violation"},
        {"broken", "<message></presence>", "not-well-formed"},
    };
    for (const Hostile& c : cases) {
        StreamHarness h;
        ASSERT_TRUE(h.connect()) << c.name;
        h.wire->push(c.after);
        ASSERT_TRUE(h.rec->waitFor("DidDisconnect")) << c.name;
        const std::string w = h.wire->written();
        // The error element is searched for by its opening tag, so any prefix or namespace written
        // after the name is accepted.
        EXPECT_NE(w.find(std::string("<") + c.condition), std::string::npos) << c.name << ": " << w;
        EXPECT_NE(w.find("</stream:stream>"), std::string::npos) << c.name;
        EXPECT_NE(h.rec->last("DidDisconnect").text.find("XML refused"), std::string::npos) << c.name;
        // Stanzas in hostile input are never delivered, not even the presence that follows the
        // processing instruction.
        EXPECT_EQ(h.rec->count("DidReceiveMessage") + h.rec->count("DidReceivePresence"), 0) << c.name;
    }
}

TEST(XMPPStreamRead, DoctypeBeforeTheStreamIsRefused) {
    StreamHarness h;
    XMPPError error;
    ASSERT_TRUE(h.stream->connectWithTimeout(10, &error));
    ASSERT_TRUE(h.wire->waitForWrittenContaining("<stream:stream"));
    // A DTD arriving before the stream header is refused with restricted-xml, and DidConnect is
    // never reported.
    h.wire->push("<?xml version='1.0'?><!DOCTYPE s [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;'>]>"
                 "<stream:stream xmlns:stream='http://etherx.jabber.org/streams'>");
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect"));
    EXPECT_NE(h.wire->written().find("<restricted-xml"), std::string::npos);
    EXPECT_EQ(h.rec->count("DidConnect"), 0);
}

TEST(XMPPStreamRead, A64MiBTextNodeIsRefusedWithBoundedMemory) {
    StreamHarness h;
    ASSERT_TRUE(h.connect());
    const uint64_t total = 64ull * 1024 * 1024;
    const std::string block(64 * 1024, 'x');
    uint64_t produced = 0;
    bool started = false;
    // The source supplies the opening tags first, then 64 KiB blocks until 64 MiB have been
    // produced; returning nullopt ends the source.
    h.wire->setSource([&]() -> std::optional<std::string> {
        if (!started) {
            started = true;
            return std::string("<message><body>");
        }
        if (produced >= total) return std::nullopt;
        produced += block.size();
        return block;
    });
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect", 60));
    // Refusal after pulling less than 16 MiB shows the stream stops reading once the text passes
    // its cap, instead of buffering the whole node.
    EXPECT_LT(h.wire->bytesPulled(), 16ull * 1024 * 1024);
    EXPECT_NE(h.wire->written().find("<policy-violation"), std::string::npos);
    EXPECT_EQ(h.rec->count("DidReceiveMessage"), 0);
}

// Whatever a preprocessor (compression) makes of the bytes read, the stream
// holds no more than its cap of it.
TEST(XMPPStreamRead, AnInflatingPreprocessorCannotBlowUpMemory) {
    StreamHarness h;
    ASSERT_TRUE(h.connect());
    struct Bomb : XMPPStreamPreprocessor {
        std::string processInputData(const std::string& d) override {
            // Each "!" expands to 1 MiB, so the cap must apply to the bytes after processing, not
            // the bytes read.
            return d == "!" ? std::string(1024 * 1024, 'x') : d;
        }
        std::string processOutputData(const std::string& d) override { return d; }
    } bomb;
    h.stream->addStreamPreprocessor(&bomb);
    h.wire->push("<message><body>");
    int pushed = 0;
    h.wire->setSource([&]() -> std::optional<std::string> {
        if (pushed >= 1024) return std::nullopt;  // would be 1 GiB
        ++pushed;
        return std::string("!");
    });
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect", 60));
    // At most 16 pulls, that is 16 MiB after inflation, may happen before the policy-violation
    // ends the stream.
    EXPECT_LE(pushed, 16);
    EXPECT_NE(h.wire->written().find("<policy-violation"), std::string::npos);
    // bomb is destroyed before h, so it is removed while it still exists.
    h.stream->removeStreamPreprocessor(&bomb);
}

TEST(XMPPStreamRead, ReceivedTextIsLoggedWithSecretsRedacted) {
    std::vector<std::string> lines;
    std::mutex m;
    // The sink is locked because log lines can be written from the stream's own queues while the
    // test thread reads them.
    base::Logger::shared().setSink([&](base::LogLevel, const std::string& line) {
        std::lock_guard<std::mutex> lock(m);
        lines.push_back(line);
    });
    const base::LogLevel before = base::Logger::shared().level();
    base::Logger::shared().setLevel(base::LogLevel::Debug);
    {
        StreamHarness h;
        ASSERT_TRUE(h.login());
        h.wire->push("<presence><x xmlns='config:xmpp:time_key'><key_value>SECRET-KEY-42</key_value>"
                     "<time_value>1700000000</time_value></x></presence>");
        ASSERT_TRUE(h.rec->waitFor("DidReceivePresence"));
    }
    base::Logger::shared().setLevel(before);
    base::Logger::shared().setSink(nullptr);
    std::lock_guard<std::mutex> lock(m);
    bool sawRecv = false, sawKeyLine = false;
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("SECRET-KEY-42"), std::string::npos) << line;
        // The PLAIN authentication payload sent during login must not appear in the log either.
        EXPECT_EQ(line.find("AGFsaWNlAHNlY3JldA=="), std::string::npos) << line;  // PLAIN message
        if (line.find("RECV: ") != std::string::npos) sawRecv = true;
        // The time value must still appear, which shows the presence was logged with only the key
        // redacted.
        if (line.find("1700000000") != std::string::npos) sawKeyLine = true;
    }
    EXPECT_TRUE(sawRecv);
    EXPECT_TRUE(sawKeyLine);
}

}  // namespace
