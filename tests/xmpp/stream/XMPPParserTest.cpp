/*
 * Checks XMPPParser as a push parser that takes the stream in chunks and reports the header, each
 * top-level element and the closing tag through three handlers. The tests cover the normal flow, a
 * reset from inside a handler that starts a new stream, and refusal of hostile input: doctypes,
 * entity references, processing instructions, deep nesting, malformed XML, and oversized text or
 * tags. Each refusal carries a stream-error condition name, and every feed after a refusal fails.
 */
#include "xmpp/stream/XMPPParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
    "xmlns:stream='http://etherx.jabber.org/streams' id='s1' from='d' version='1.0'>";

struct Collected {
    int headers = 0;
    std::vector<std::string> elements;
    bool closed = false;
};

// The handlers capture c by reference, so c must outlive the parser's use of them.
void attach(XMPPParser& parser, Collected& c) {
    parser.setStreamOpenHandler([&](const base::XmlElementPtr&) { ++c.headers; });
    // Elements are kept as serialized text so the test can check escaping.
    parser.setElementHandler([&](const base::XmlElementPtr& e) { c.elements.push_back(e->toString()); });
    parser.setStreamCloseHandler([&] { c.closed = true; });
}

TEST(XMPPParser, HandsOutHeaderStanzasAndClose) {
    XMPPParser parser;
    Collected c;
    attach(parser, c);
    // The space between the two stanzas yields no element, so exactly two are expected.
    ASSERT_TRUE(parser.feed(kHeader + "<message to='a@d'><body>hi &amp; bye</body></message> "
                            "<presence/></stream:stream>"));
    EXPECT_EQ(c.headers, 1);
    ASSERT_EQ(c.elements.size(), 2u);
    // Serializing escapes the text again, so the parsed ampersand comes back as the entity.
    EXPECT_NE(c.elements[0].find("hi &amp; bye"), std::string::npos);
    EXPECT_TRUE(c.closed);
}

TEST(XMPPParser, ResetInsideAHandlerStartsAFreshStream) {
    XMPPParser parser;
    Collected c;
    parser.setStreamOpenHandler([&](const base::XmlElementPtr&) { ++c.headers; });
    parser.setElementHandler([&](const base::XmlElementPtr& e) {
        c.elements.push_back(e->name());
        if (e->name() == "success") parser.reset();  // as after SASL success
    });
    // What follows the element that restarts the stream in the same chunk is dropped.
    ASSERT_TRUE(parser.feed(kHeader + "<success/><dropped/>"));
    // The second header counts as the open of the new stream, and the element dropped after the
    // reset never reaches the handler.
    ASSERT_TRUE(parser.feed(kHeader + "<features/>"));
    EXPECT_EQ(c.headers, 2);
    EXPECT_EQ(c.elements, (std::vector<std::string>{"success", "features"}));
}

// Hostile input from the server is refused with the right stream error and
// without growing memory along with the input.
TEST(XMPPParser, RefusesHostileInput) {
    struct Case {
        const char* name;
        std::string input;
        const char* condition;
    };
    // Ten thousand nested elements, none of them closed, follow a valid header.
    std::string deep = kHeader;
    for (int i = 0; i < 10000; ++i) deep += "<a>";
    const Case cases[] = {
        {"doctype", "<?xml version='1.0'?><!DOCTYPE stream [<!ENTITY x 'y'>]><stream:stream>",
         "restricted-xml"},
        {"entity reference", kHeader + "<message><body>&x;</body></message>", "restricted-xml"},
        {"processing instruction", kHeader + "<?evil run='me'?><presence/>", "restricted-xml"},
        {"nesting 10,000 deep", deep, "policy-violation"},
        {"not well-formed", kHeader + "<message><body></message>", "not-well-formed"},
    };
    for (const Case& c : cases) {
        XMPPParser parser;
        Collected got;
        attach(parser, got);
        EXPECT_FALSE(parser.feed(c.input)) << c.name;
        EXPECT_EQ(parser.refusalCondition(), c.condition) << c.name << ": " << parser.error();
        // No element may reach the handler before the refusal, even where the header was accepted.
        EXPECT_TRUE(got.elements.empty()) << c.name;
        EXPECT_FALSE(parser.feed("<presence/>")) << c.name << ": stays refused";
    }
}

TEST(XMPPParser, RefusesAHugeTextNodeEarly) {
    XMPPParser parser(XMPPParser::Limits{256, 1024 * 1024});
    Collected got;
    attach(parser, got);
    ASSERT_TRUE(parser.feed(kHeader + "<message><body>"));
    const std::string block(64 * 1024, 'x');
    size_t fed = 0;
    bool accepted = true;
    // The 64 MiB cap only ends the loop for a parser that never refuses.
    while (accepted && fed < 64u * 1024 * 1024) {
        accepted = parser.feed(block);
        fed += block.size();
    }
    EXPECT_FALSE(accepted);
    // The refusal must come within 2 MiB, which is the 32nd block of 64 KiB.
    EXPECT_LE(fed, 2u * 1024 * 1024) << "refused only after " << fed << " bytes";
    EXPECT_EQ(parser.refusalCondition(), "policy-violation");
}

TEST(XMPPParser, RefusesAHugeTagEarly) {
    // An endless start tag holds libxml2's buffer, not the builder's text.
    XMPPParser parser(XMPPParser::Limits{256, 1024 * 1024});
    Collected got;
    attach(parser, got);
    // The open attribute value leaves the start tag unfinished, so every block that follows
    // extends that one tag.
    ASSERT_TRUE(parser.feed(kHeader + "<message a='"));
    const std::string block(64 * 1024, 'y');
    size_t fed = 0;
    bool accepted = true;
    while (accepted && fed < 64u * 1024 * 1024) {
        accepted = parser.feed(block);
        fed += block.size();
    }
    EXPECT_FALSE(accepted);
    EXPECT_LE(fed, 2u * 1024 * 1024);
}

}  // namespace
